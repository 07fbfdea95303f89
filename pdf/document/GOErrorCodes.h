#pragma once

#include <cstdint>

// The message codes of the graphics model (the document layer and the
// layers beside it), one name per code. Each code's English text is in the
// message tables (pdf/processing/GOMessageTable.cpp, GOLib.cpp); no file
// declares a code again.
namespace GOExceptionCode {
// A literal or hex string cut by the end of content; sent, never thrown.
constexpr int32_t kUnterminatedString = 1100100;
// Content parsing.
constexpr int32_t kWrongOperands = 1110000;
constexpr int32_t kBadInlineArray = 1110001;
constexpr int32_t kBadInlineDictionary = 1110002;
constexpr int32_t kBadInlineImage = 1110003;
constexpr int32_t kUnterminatedArray = 1110004;
constexpr int32_t kUnknownOperator = 1110005;
constexpr int32_t kNoPatternSpace = 1110008;
constexpr int32_t kMissingExtGState = 1111000;
constexpr int32_t kMissingPattern = 1111006;

// Calibrated, Lab, ICC-based and Indexed colour spaces: a parameter that
// cannot be read or written.
constexpr int32_t kGetGamma = 1112001;
constexpr int32_t kSetGamma = 1112002;
constexpr int32_t kGetWhitePoint = 1112003;
constexpr int32_t kSetWhitePoint = 1112004;
constexpr int32_t kGetBlackPoint = 1112005;
constexpr int32_t kSetBlackPoint = 1112006;
constexpr int32_t kGetColorSpaceMatrix = 1112007;
constexpr int32_t kSetColorSpaceMatrix = 1112008;
constexpr int32_t kGetICCComponentCount = 1112009;
constexpr int32_t kSetICCComponentCount = 1112010;
constexpr int32_t kGetColorSpaceRange = 1112015;
constexpr int32_t kSetColorSpaceRange = 1112016;
constexpr int32_t kGetICCProfileStream = 1112017;
constexpr int32_t kSetICCProfileStream = 1112018;
constexpr int32_t kGetIndexedHival = 1112019;
constexpr int32_t kSetIndexedHival = 1112020;
constexpr int32_t kICCNoAlternate = 1112022;
constexpr int32_t kGetIndexedTable = 1112026;
// An ExtGState value the object layer cannot read.
constexpr int32_t kInvalidExtGState = 1113000;
// A font dictionary without a name to read.
constexpr int32_t kFontHasNoName = 1114000;
// No font program could be loaded for a font that needs one.
constexpr int32_t kMissingFontMetrics = 1114001;
// The object layer failed while a font's embedding was asked or undone.
constexpr int32_t kNoEmbedStatus = 1114003;
constexpr int32_t kCannotUnembed = 1114005;
// A re-encoded simple font without widths to write.
constexpr int32_t kFontWidthsTable = 1114016;
// A font resource without a name.
constexpr int32_t kMissingFontName = 1114020;
// Rewriting a composite font: no CID-to-GID map for an embedded TrueType
// descendant, a writing mode other than 0 and 1, one that no CMap gives.
constexpr int32_t kCIDToGIDMapFailed = 1114015;
constexpr int32_t kUnknownWritingMode = 1114017;
constexpr int32_t kWritingModeUnchanged = 1114018;
// Form XObjects: an entry that cannot be read or written.
constexpr int32_t kGetFormBBox = 1115000;
constexpr int32_t kSetFormBBox = 1115001;
constexpr int32_t kGetFormResources = 1115002;
constexpr int32_t kGetFormMatrix = 1115003;
constexpr int32_t kGetFormLastModified = 1115005;
constexpr int32_t kSetFormGroupColorSpace = 1115006;
constexpr int32_t kSetFormMatrix = 1115007;
// Tiling and pattern colour spaces: a coloured pattern's base space or
// PaintType, the cell's Resources, the BBox and Matrix; an empty pattern's
// base space.
constexpr int32_t kTilingColored = 1118000;
constexpr int32_t kTilingResources = 1118001;
constexpr int32_t kMissingTilingBBox = 1118002;
constexpr int32_t kMissingTilingMatrix = 1118003;
constexpr int32_t kEmptyPatternBase = 1118500;

// Image XObjects: an entry that cannot be read or written, by operation.
constexpr int32_t kGetImageSize = 1116000;
constexpr int32_t kGetImageColorSpace = 1116001;
constexpr int32_t kSetImageColorSpace = 1116002;
constexpr int32_t kRemoveImageMasks = 1116003;
constexpr int32_t kGetImageMask = 1116004;
constexpr int32_t kSetImageMask = 1116005;
constexpr int32_t kHasColorKeyMask = 1116006;
constexpr int32_t kGetColorKeyMask = 1116007;
constexpr int32_t kSetColorKeyMask = 1116008;
constexpr int32_t kHasStencilMask = 1116009;
constexpr int32_t kGetStencilMask = 1116010;
constexpr int32_t kSetStencilMask = 1116011;
constexpr int32_t kHasSMask = 1116012;
constexpr int32_t kGetSMask = 1116013;
constexpr int32_t kSetSMask = 1116014;
constexpr int32_t kGetImageDecode = 1116015;
constexpr int32_t kSetImageDecode = 1116016;
constexpr int32_t kGetImageBits = 1116017;
constexpr int32_t kGetInterpolate = 1116018;
constexpr int32_t kSetInterpolate = 1116019;
constexpr int32_t kSetImageBits = 1116020;
constexpr int32_t kGetImageIntent = 1120000;
constexpr int32_t kSetImageIntent = 1120001;
constexpr int32_t kSetImageSize = 1120002;

// Pages and page edits.
constexpr int32_t kCouldNotAcquirePage = 1119000;
constexpr int32_t kCouldNotInsertPage = 1119001;
constexpr int32_t kCouldNotRemovePage = 1119003;
// A date text that is no PDF date.
constexpr int32_t kInvalidInfoString = 1119004;
constexpr int32_t kCouldNotMovePage = 1119005;

// The XMP toolkit: any other failure, also a packet that does not parse;
// its start and stop.
constexpr int32_t kXMPError = 1119500;
constexpr int32_t kXMPInitialize = 1119501;
constexpr int32_t kXMPTerminate = 1119502;
constexpr int32_t kXMPUnknownSchema = 1119503;
constexpr int32_t kXMPBadValue = 1119504;
constexpr int32_t kXMPSerialize = 1119505;

// A page's group colour space could not be set.
constexpr int32_t kGroupColorSpaceFailed = 1121000;
constexpr int32_t kCouldNotGenerateContent = 1121015;
// A calculator function that does not compile or run.
constexpr int32_t kInvalidPostScriptFunction = 1122000;
// A transfer function that is no function; a function that gives none.
constexpr int32_t kInvalidFunction = 1122001;

// Shadings: the ColorSpace entry gives no colour space, or cannot be
// written.
constexpr int32_t kShadingNoColorSpace = 1117001;
constexpr int32_t kShadingSetColorSpace = 1117003;

// The document's permissions.
constexpr int32_t kNoModifyPermission = 1122100;
constexpr int32_t kNoAnnotatePermission = 1122101;

// Signed saves: no signature field of the name; the signature, or its byte
// range, does not fit the placeholder the save wrote; the placeholder was
// not written in the clear where it could be filled in.
constexpr int32_t kSignatureNotFound = 1130600;
constexpr int32_t kSignatureTooLarge = 1130601;
constexpr int32_t kByteRangeTooLarge = 1130602;
constexpr int32_t kSignaturePlaceholderLost = 1130603;
}  // namespace GOExceptionCode
