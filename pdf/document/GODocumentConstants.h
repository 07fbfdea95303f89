/*
 * Declares the shared names and byte strings with which the graphics document finds, compares and
 * writes PDF entries. Keys are GName objects for dictionary look-ups, values are GBuffer objects
 * for the bytes of a name. The synchronisation in GODocumentInfo.cpp also walks the key list
 * declared last.
 */
#pragma once

#include "base/core/GBuffer.h"
#include "base/core/GName.h"

// The keys and name values the graphics document reads and writes, made once
// at load time and kept until unload.
namespace GODocumentKey {
// Declared extern so that tables can hold their addresses: kMappings in GODocumentInfo.cpp stores
// pointers to names, and taking an address does not depend on the name having been constructed
// yet.
extern const GName kCount;
extern const GName kKids;
extern const GName kPages;
extern const GName kParent;
extern const GName kType;
extern const GName kPageMode;
extern const GName kPageLayout;
extern const GName kResources;
extern const GName kOCProperties;
extern const GName kDests;
extern const GName kNames;
extern const GName kD;
extern const GName kLimits;
extern const GName kMediaBox;
extern const GName kCropBox;
extern const GName kRotate;
extern const GName kViewerPreferences;
extern const GName kDirection;
extern const GName kPageDirection;
extern const GName kOpenAction;
extern const GName kS;
extern const GName kCreationDate;
extern const GName kSubject;
extern const GName kAuthor;
extern const GName kCreator;
extern const GName kKeywords;
extern const GName kProducer;
extern const GName kModDate;
extern const GName kTitle;
extern const GName kCopyright;
// Its mapping row is the one stamped before the XMP object serialises, and its date is asked first
// when XMP is weighed against Info.
extern const GName kMetadataDate;
extern const GName kGTSPDFXVersion;
extern const GName kRev;
extern const GName kPDFAVersion;
extern const GName kPDFAConformance;
// Has no row in the mapping table of GODocumentInfo.cpp; the trapping state has its own readers
// and setters there and goes into Info as a name object.
extern const GName kTrapped;
// The catalog entry whose stream holds the XMP packet; GODocumentInfo compares the identity of
// this entry to tell whether its parse still fits.
extern const GName kMetadata;
extern const GName kDPartRoot;
extern const GName kOutputIntents;
extern const GName kGTSPDFVTVersion;
extern const GName kGTSPDFVTModDate;
extern const GName kISOPDFEVersion;
// Shares the XMP property name "part" with kPDFAVersion; the namespace in the mapping row tells
// the two apart.
extern const GName kPDFUAVersion;
extern const GName kHideToolbar;
extern const GName kHideMenubar;
extern const GName kHideWindowUI;
extern const GName kFitWindow;
extern const GName kCenterWindow;
extern const GName kDisplayDocTitle;
extern const GName kNonFullScreenPageMode;
extern const GName kRequirements;
extern const GName kPageLabels;
// The type key of a requirement: the same name as kS.
extern const GName kRequirementType;
}  // namespace GODocumentKey

// The bytes of the name values the document compares or writes.
namespace GODocumentValue {
extern const GBuffer kPages;
extern const GBuffer kPage;
extern const GBuffer kTrue;
extern const GBuffer kFalse;
extern const GBuffer kCatalog;
extern const GBuffer kR2L;
extern const GBuffer kL2R;
extern const GBuffer kOutputIntent;
extern const GBuffer kGoTo;
extern const GBuffer kXYZ;
extern const GBuffer kFit;
extern const GBuffer kFitH;
extern const GBuffer kFitV;
extern const GBuffer kFitR;
extern const GBuffer kFitB;
extern const GBuffer kFitBH;
extern const GBuffer kFitBV;
extern const GBuffer kUseNone;
extern const GBuffer kUseThumbs;
extern const GBuffer kUseOutlines;
extern const GBuffer kFullScreen;
extern const GBuffer kUseAttachments;
extern const GBuffer kUseOC;
extern const GBuffer kSinglePage;
extern const GBuffer kOneColumn;
extern const GBuffer kTwoPageLeft;
extern const GBuffer kTwoColumnLeft;
extern const GBuffer kTwoPageRight;
extern const GBuffer kTwoColumnRight;
extern const GBuffer kOCInteract;
extern const GBuffer kOCAutoStates;
extern const GBuffer kAcroFormInteract;
extern const GBuffer kNavigation;
extern const GBuffer kMarkup;
extern const GBuffer k_3DMarkup;
extern const GBuffer kMultimedia;
extern const GBuffer kU3D;
extern const GBuffer kPRC;
extern const GBuffer kAction;
extern const GBuffer kEnableJavaScripts;
extern const GBuffer kAttachment;
extern const GBuffer kAttachmentEditing;
extern const GBuffer kCollection;
extern const GBuffer kCollectionEditing;
extern const GBuffer kDigSigValidation;
extern const GBuffer kDigSig;
extern const GBuffer kDigSigMDP;
extern const GBuffer kRichMedia;
extern const GBuffer kGeospatial2D;
extern const GBuffer kGeospatial3D;
extern const GBuffer kDPartInteract;
extern const GBuffer kSeparationSimulation;
extern const GBuffer kTransitions;
extern const GBuffer kEncryption;
}  // namespace GODocumentValue

// The document-information keys kept in step with XMP ("Author" is handled
// on its own), in this order.
constexpr int kGODocumentInfoKeyCount = 8;
// Points to the first of kGODocumentInfoKeyCount names. DoSynchronizeInfoAndXMP indexes it from 0
// to 7 and looks for no terminator, so the count and the array must change together.
const GName* GODocumentInfoKeys();
