#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GPair.h"
#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "pdf/content/GOObject.h"
#include "pdf/content/GQuad.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"

class GOAnnotPopup;
class GOAnnotationAppearance;
class GOColor;
class GOPage;
class GOVisitor;

// What an annotation edit announces: the annotation's dictionary, the index
// of its page (-1 without a page) and the key that changes.
struct GOAnnotChangeMessage {
    GADict dict;
    int32_t pageIndex = -1;
    GName key;
};

// Signal ids of annotation edits (GSignal<GOAnnotChangeMessage>), sent before
// and after each edit; and the id of the message (GSignal<GPair<GADoc,
// GADict>>) that tells annotations other code changed a dictionary.
namespace GOAnnotSignal {
constexpr int32_t kWillChange = 312;
constexpr int32_t kDidChange = 313;
constexpr int32_t kDictChanged = GADocSignal::kAnnotDictChanged;
}  // namespace GOAnnotSignal

// One bit per Subtype, for testing sets of subtypes with masks.
namespace GOAnnotFlag {
constexpr uint32_t kText = 0x1;
constexpr uint32_t kLink = 0x2;
constexpr uint32_t kMovie = 0x4;
constexpr uint32_t kSound = 0x8;
constexpr uint32_t kFreeText = 0x10;
constexpr uint32_t kStamp = 0x20;
constexpr uint32_t kLine = 0x40;
constexpr uint32_t kSquare = 0x80;
constexpr uint32_t kCircle = 0x100;
constexpr uint32_t kStrikeOut = 0x200;
constexpr uint32_t kHighlight = 0x400;
constexpr uint32_t kUnderline = 0x800;
constexpr uint32_t kInk = 0x1000;
constexpr uint32_t kFileAttachment = 0x2000;
constexpr uint32_t kPopup = 0x4000;
constexpr uint32_t kTrapNet = 0x8000;
constexpr uint32_t kSquiggly = 0x10000;
constexpr uint32_t kPrinterMark = 0x20000;
constexpr uint32_t kWidget = 0x40000;
constexpr uint32_t kPolygon = 0x80000;
constexpr uint32_t kPolyLine = 0x100000;
constexpr uint32_t kCaret = 0x200000;
constexpr uint32_t kScreen = 0x400000;
constexpr uint32_t kWatermark = 0x800000;
constexpr uint32_t k3D = 0x1000000;
constexpr uint32_t kRedact = 0x2000000;
constexpr uint32_t kProjection = 0x4000000;
constexpr uint32_t kRichMedia = 0x8000000;
// Any name not above.
constexpr uint32_t kCustom = 0x40000000;
// The subtypes a popup may hang from.
constexpr uint32_t kPopupParents = 0x6393FF9;
}  // namespace GOAnnotFlag

// Bits of F.
namespace GOAnnotFlags {
constexpr int32_t kInvisible = 0x1;
constexpr int32_t kHidden = 0x2;
constexpr int32_t kPrint = 0x4;
constexpr int32_t kNoZoom = 0x8;
constexpr int32_t kNoRotate = 0x10;
}  // namespace GOAnnotFlags

// The appearance kinds, as the AP keys' letters.
namespace GOAppearanceKind {
constexpr int32_t kNormal = 'N';
constexpr int32_t kRollover = 'R';
constexpr int32_t kDown = 'D';
}  // namespace GOAppearanceKind

// One annotation of a page, over its dictionary, and the base of the subtype
// classes. Every value is read from the dictionary when asked and written at
// once, new values as direct objects. Each setter announces its edit: 312,
// the edit, then 313 (also when the edit fails), with the key and the page
// index. Getters and the page's listing send nothing and write nothing.
//
// View mode: while "VQTR:ViewModeSupport" holds "UsingAltFlags", the real
// flags live in its F and the annotation's own F carries them with Hidden
// (0x2) set; SetFlags keeps such an annotation in that mode.
//
// The appearance streams under N, R and D (each a stream, or a dictionary of
// states) are cached as appearance objects on the first walk, parsed when a
// walk enters them, and written back by SaveAppearances when their content
// changed and was parsed completely. Message 711 for the annotation's own
// dictionary drops the cache.
//
// Errors of the object layer pass unless an operation says otherwise.
class GOAnnotation : public GOObject, public GReceiver<GPair<GADoc, GADict>> {
public:
    // Wraps an existing dictionary; nothing is read or written.
    explicit GOAnnotation(const GADict& dict);
    // A new indirect dictionary in doc: Type Annot, Subtype, Rect.
    GOAnnotation(const GBuffer& subtype, const GRect& rect, const GADoc& doc);
    ~GOAnnotation() override;
    GOAnnotation(const GOAnnotation&) = delete;
    GOAnnotation& operator=(const GOAnnotation&) = delete;

    // {object, annotation}.
    const GOObjectKindSet& GetKindSet() const override;
    // A new object of the copy's subtype class over the dictionary as the
    // strategy copies it (forced: a shallow copy without a target document).
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Pushes the annotation on the traversal context, loads the appearances,
    // processes each (N states, R, D), then the visitor's annotation
    // operation (its GExceptions to the visitor's handler).
    void Accept(GOVisitor* visitor) override;
    // 711 for the own dictionary drops the appearance cache.
    void Receive(int32_t id, const GPair<GADoc, GADict>& message) override;

    const GADict& GetDict() const { return dict; }

    // Subtype as bytes, and as its flag (kCustom for a name not in the
    // table); the wrong-type error when Subtype is missing or no name.
    void GetSubtype(GBuffer& subtype) const;
    uint32_t GetSubtypeFlag() const;
    // The flag of a Subtype name, compared byte for byte.
    static uint32_t GetSubtypeFlag(const GBuffer& subtype);
    // The display-name id of a Subtype name (1130000 to 1130028; 1130019
    // for any other name) and its text in the current language.
    static int32_t GetSubtypeDisplayNameID(const GBuffer& subtype);
    static GString GetSubtypeDisplayName(const GBuffer& subtype);

    // Rect, normalised.
    GRect GetRect() const;
    void SetRect(const GRect& rect);
    // Appends n/8 quadrilaterals when QuadPoints is an array of a multiple of
    // 8 numbers (0 too) and answers true; otherwise false, nothing appended.
    bool GetQuadPoints(GArray<GQuad>& quads) const;
    // An empty list removes QuadPoints.
    void SetQuadPoints(const GArray<GQuad>& quads);
    // M as raw string bytes; false when absent.
    bool GetModDate(GBuffer& date) const;
    void SetModDate(const GBuffer& date);
    // An annotation's object flags are its F (the real flags in view mode);
    // 0 without F. ClearFlags clears bits of F.
    int32_t GetFlags() const override;
    void SetFlags(int32_t flags) override;
    void ClearFlags(int32_t mask) override;
    // "VQTR:ViewModeSupport" when it is a dictionary, else an empty handle;
    // with create, a missing one is made (indirect).
    GADict GetViewModeDict(bool create = false);
    // Moves the annotation into view mode (Hidden shown, real flags kept) or
    // back out of it.
    void ApplyAltFlags();
    bool RemoveAltFlags();
    bool IsUsingAltFlags() const;
    // Border: radii, width and dash; 0, 0, 1 and no dash without Border.
    void GetBorder(double& hRadius, double& vRadius, double& width, GArray<double>& dash) const;
    // An empty dash removes element 3.
    void SetBorder(double hRadius, double vRadius, double width, const GArray<double>& dash);
    // AP; false when absent. A null handle removes AP.
    bool GetAppearanceDict(GADict& ap) const;
    void SetAppearanceDict(const GADict& ap);
    // AS as name bytes; false when absent.
    bool GetAppearanceState(GBuffer& state) const;
    void SetAppearanceState(const GBuffer& state);
    // C, in the page's Default space of its count or the device space;
    // false when C is no array or holds other than 1, 3 or 4 numbers.
    bool GetColor(GOColor& color) const;
    // A colour without an array form removes C.
    void SetColor(const GOColor& color);
    // T as a text string and as raw bytes; false when absent.
    bool GetTitle(GString& title) const;
    void SetTitle(const GString& title);
    bool GetTitleBytes(GBuffer& title) const;
    void SetTitleBytes(const GBuffer& title);
    // NM; false when absent.
    bool GetName(GString& name) const;
    void SetName(const GString& name);
    // Whether StructParent existed; it is removed.
    bool RemoveStructParent();
    // A and AA; false when absent. A null handle removes the key.
    bool GetAction(GADict& action) const;
    void SetAction(const GADict& action);
    bool GetAdditionalActions(GADict& actions) const;
    void SetAdditionalActions(const GADict& actions);
    // CA (1 when no number) and ca (CA when no number).
    double GetStrokeOpacity() const;
    double GetFillOpacity() const;
    // CA is removed when stroke is 1, ca when fill equals stroke.
    void SetOpacities(double stroke, double fill);
    void SetStrokeOpacity(double stroke);
    void SetFillOpacity(double fill);
    // The popup of Popup when it is a popup annotation, kept; else null.
    GOAnnotPopup* GetPopup();
    // Links the popup back, stores it as Popup and keeps it; null removes
    // Popup. Passing the popup already held changes nothing.
    void SetPopup(std::unique_ptr<GOAnnotPopup> popup);
    // The page that holds the annotation; a new annotation gets P once.
    GOPage* GetPage() const { return page; }
    void SetPage(GOPage* holder);
    bool IsNew() const { return isNew; }

    // Appearances.
    // Fills the cache once (N, R, D; each state of a sub-dictionary).
    void LoadAppearances();
    // The state names of kind's sub-dictionary; empty for a stream.
    void GetAppearanceStateNames(GArray<GBuffer>& states, int32_t kind) const;
    // The stream of a state and kind; false when there is none.
    bool GetAppearanceStream(GAStream& stream, const GBuffer& state, int32_t kind) const;
    // Regenerates each changed, fully parsed appearance and stores it; the
    // document's annotation right is asked first (1122101).
    void SaveAppearances();
    void StoreAppearanceStream(const GAStream& stream, const GBuffer& state, int32_t kind);
    void AcceptAppearances(GOVisitor* visitor);
    // The cached appearances (after LoadAppearances).
    int32_t GetAppearanceCount() const { return appearances.GetCount(); }
    GOAnnotationAppearance* GetAppearance(int32_t index) const { return appearances[index].get(); }
    bool AreAppearancesLoaded() const { return appearancesLoaded; }

    // The flag the page's permission test uses.
    static constexpr uint32_t kTextFlag = GOAnnotFlag::kText;

protected:
    // A widget merged into its field works on the field's dictionary.
    void ReplaceDict(const GADict& replacement) { dict = replacement; }
    // 4 numbers CMYK, 3 RGB, 1 grey; false for another count.
    bool ReadColorArray(const GAArray& array, GOColor& color) const;
    // False when the colour has no space, no value, no uniform space or
    // other than 1, 3 or 4 components.
    bool MakeColorArray(const GOColor& color, GAArray& array) const;

    // A colour entry (C, IC) through the two conversions: false when it is
    // no array or the count fits no space; a colour without an array form
    // removes the entry. The write is announced.
    bool ReadColorEntry(const GName& key, GOColor& color) const;
    void WriteColorEntry(const GName& key, const GOColor& color);
    // Puts value under key inside a change scope; an empty handle removes
    // the key.
    void SetEntry(const GName& key, const GAObject& value);

    // The Contents getters of the three forms: form 1 answers false on any
    // object-layer error; form 2 leaves the text empty on one; form 3
    // answers false only when absent, other errors pass.
    bool ReadContentsLenient(GString& text) const;
    void ReadContentsOrEmpty(GString& text) const;
    bool ReadContentsIfPresent(GString& text) const;
    void WriteContents(const GString& text);

    // A wrapped Text annotation gets NoRotate and NoZoom at its first edit.
    void NormalizeFlagsOnFirstEdit() { normalizeFlags = true; }

private:
    friend class GOAnnotChangeScope;

    // Inside a change scope: the normalisation waiting for the first edit.
    void OnEdit();

    GADict dict;
    std::unique_ptr<GOAnnotPopup> popup;
    GOPage* page = nullptr;
    bool isNew = false;
    bool normalizeFlags = false;
    GArray<std::unique_ptr<GOAnnotationAppearance>> appearances;
    bool appearancesLoaded = false;
};

// Announces one edit of an annotation: 312 when made, 313 when it ends.
class GOAnnotChangeScope {
public:
    GOAnnotChangeScope(GOAnnotation& annotation, const GName& key);
    ~GOAnnotChangeScope();
    GOAnnotChangeScope(const GOAnnotChangeScope&) = delete;
    GOAnnotChangeScope& operator=(const GOAnnotChangeScope&) = delete;

    // The page index of an annotation, -1 without a page.
    static int32_t PageIndexOf(const GOAnnotation& annotation);

private:
    GOAnnotChangeMessage message;
};
