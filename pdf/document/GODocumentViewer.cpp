/*
 * Reads and writes the viewer-related entries of the document catalog: page mode and layout,
 * viewer preferences, reading direction, requirements, the open action and page labels; label
 * writes and outlines are passed on to the document's implementation. Values are looked up in the
 * catalog on each call and nothing is cached here. Names are translated through tables indexed by
 * the enum values, so table order and enum order must agree. Writers ask for the modify right
 * before they touch anything; SetOpenActionOnce relies on SetOpenAction having asked. Defaults are
 * mostly stored by leaving the entry out, and dictionaries that become empty are removed.
 */
#include "pdf/document/GODocumentViewer.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/core/GArray.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GANumberTree.h"

namespace K = GODocumentKey;
namespace V = GODocumentValue;

namespace {

// Indexed by GOPageMode. Slot 0 has no name: it is the mode of an absent or unknown entry, and
// setting it removes the entry.
const GBuffer* const kPageModeNames[] = {nullptr, &V::kUseOutlines, &V::kUseThumbs, &V::kUseAttachments,
                                         &V::kUseOC};
const GBuffer* const kPageLayoutNames[] = {
    nullptr,           &V::kSinglePage,    &V::kOneColumn, &V::kTwoPageLeft, &V::kTwoColumnLeft,
    &V::kTwoPageRight, &V::kTwoColumnRight};
// Indexed by GOViewerPreference, whose range the callers check first.
const GName* const kPreferenceKeys[] = {&K::kHideToolbar, &K::kHideMenubar,  &K::kHideWindowUI,
                                        &K::kFitWindow,   &K::kCenterWindow, &K::kDisplayDocTitle};
// Indexed by GORequirementType. Slot 0 is a real name here, so this table cannot go through
// Lookup, which skips that slot and uses 0 for "not found".
const GBuffer* const kRequirementNames[] = {&V::kOCInteract,
                                            &V::kOCAutoStates,
                                            &V::kAcroFormInteract,
                                            &V::kNavigation,
                                            &V::kMarkup,
                                            &V::k_3DMarkup,
                                            &V::kMultimedia,
                                            &V::kU3D,
                                            &V::kPRC,
                                            &V::kAction,
                                            &V::kEnableJavaScripts,
                                            &V::kAttachment,
                                            &V::kAttachmentEditing,
                                            &V::kCollection,
                                            &V::kCollectionEditing,
                                            &V::kDigSigValidation,
                                            &V::kDigSig,
                                            &V::kDigSigMDP,
                                            &V::kRichMedia,
                                            &V::kGeospatial2D,
                                            &V::kGeospatial3D,
                                            &V::kDPartInteract,
                                            &V::kSeparationSimulation,
                                            &V::kTransitions,
                                            &V::kEncryption};
// The destination names of the open-action kinds, and how many -32768
// follow each (the zoom of kind 1 is the last of its three).
const GBuffer* const kKindNames[] = {&V::kXYZ,  &V::kXYZ,  &V::kFit,   &V::kFitH, &V::kFitV,
                                     &V::kFitR, &V::kFitB, &V::kFitBH, &V::kFitBV};
// Kind 5 (FitR) is followed by four of them and kind 2 (Fit) by none. The 0 for kind 0 is not
// used, as that kind gets three nulls instead.
const int kKindUnchanged[] = {0, 2, 0, 1, 1, 4, 0, 1, 1};

bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }
bool IsName(const GAObject& value) { return value.IsValid() && value.GetType() == kGANameType; }

// The index of a name value in a table; 0 when absent or unknown. A value
// of another type raises the wrong-type error.
template <size_t N>
int32_t Lookup(const GAObject& value, const GBuffer* const (&names)[N]) {
    // An explicit null counts as absent, so it does not raise the wrong-type error below.
    if (!value.IsValid() || value.GetType() == kGANullType) return 0;
    const GBuffer bytes = GAName(value).GetBytes();
    for (size_t i = 1; i < N; ++i)
        if (names[i] != nullptr && bytes == *names[i]) return static_cast<int32_t>(i);
    return 0;
}

GAName Name(const GADoc& doc, const GBuffer& bytes) { return GAName(doc, bytes, kGADirect); }

}  // namespace

bool GODocumentViewer::IsFullScreen() const {
    const GAObject mode = doc.GetRoot().Get(K::kPageMode);
    return IsName(mode) && GAName(mode).GetBytes() == V::kFullScreen;
}

// In full screen PageMode is taken up by the full-screen name, so the mode comes from
// NonFullScreenPageMode in the viewer preferences. Without that dictionary value stays invalid and
// Lookup gives 0.
GOPageMode GODocumentViewer::GetPageMode() const {
    const GADict root = doc.GetRoot();
    GAObject value;
    if (IsFullScreen()) {
        const GAObject prefs = root.Get(K::kViewerPreferences);
        if (IsDict(prefs)) value = GADict(prefs).Get(K::kNonFullScreenPageMode);
    } else {
        value = root.Get(K::kPageMode);
    }
    return static_cast<GOPageMode>(Lookup(value, kPageModeNames));
}

// Writes the mode where GetPageMode will read it: in PageMode normally, or in
// NonFullScreenPageMode while the document is in full screen. The caller decides which by setting
// or removing the full-screen name first, as SetFullScreen does.
void GODocumentViewer::SetPageMode(GOPageMode mode) {
    document.CheckPermissions(GOPermission::kModify);
    if (mode < kPageModeUseNone || mode > kPageModeUseOC) return;
    GADict root = doc.GetRoot();
    GADict target = root;
    const GName* key = &K::kPageMode;
    if (IsFullScreen()) {
        key = &K::kNonFullScreenPageMode;
        GAObject prefs = root.Get(K::kViewerPreferences);
        if (!prefs.IsValid() || prefs.GetType() == kGANullType) {
            // No entry already means this mode, so no dictionary is made just to stay empty.
            if (mode == kPageModeUseNone) return;
            prefs = GADict(doc, kGAIndirect);
            root.Put(K::kViewerPreferences, prefs);
        }
        // ViewerPreferences of another type has no place for the mode.
        if (!IsDict(prefs)) return;
        target = GADict(prefs);
    }
    if (mode == kPageModeUseNone) {
        target.Remove(*key);
        // Removing the key may have emptied the preferences, and an empty dictionary is not kept.
        const GAObject prefs = root.Get(K::kViewerPreferences);
        if (IsDict(prefs) && GADict(prefs).GetCount() == 0) root.Remove(K::kViewerPreferences);
        return;
    }
    target.Put(*key, Name(doc, *kPageModeNames[mode]));
}

void GODocumentViewer::SetFullScreen(bool on) {
    document.CheckPermissions(GOPermission::kModify);
    // Read before PageMode changes, because GetPageMode looks in a different place once it does.
    const GOPageMode mode = GetPageMode();
    GADict root = doc.GetRoot();
    if (on) {
        // The name must be in place before SetPageMode, which then stores the old mode in
        // NonFullScreenPageMode. A PageMode of UseOutlines thus becomes FullScreen, with
        // UseOutlines kept in the preferences.
        root.Put(K::kPageMode, Name(doc, V::kFullScreen));
        SetPageMode(mode);
        return;
    }
    // With the full-screen name gone, SetPageMode writes the remembered mode back to PageMode; the
    // copy in the preferences is dropped after that.
    root.Remove(K::kPageMode);
    SetPageMode(mode);
    const GAObject prefs = root.Get(K::kViewerPreferences);
    if (IsDict(prefs)) {
        GADict(prefs).Remove(K::kNonFullScreenPageMode);
        if (GADict(prefs).GetCount() == 0) root.Remove(K::kViewerPreferences);
    }
}

GOPageLayout GODocumentViewer::GetPageLayout() const {
    return static_cast<GOPageLayout>(Lookup(doc.GetRoot().Get(K::kPageLayout), kPageLayoutNames));
}

void GODocumentViewer::SetPageLayout(GOPageLayout layout) {
    document.CheckPermissions(GOPermission::kModify);
    GADict root = doc.GetRoot();
    // The default layout is stored as no entry. A value outside the enum matches neither branch
    // and changes nothing.
    if (layout == kPageLayoutNone)
        root.Remove(K::kPageLayout);
    else if (layout > kPageLayoutNone && layout <= kPageLayoutTwoColumnRight)
        root.Put(K::kPageLayout, Name(doc, *kPageLayoutNames[layout]));
}

bool GODocumentViewer::GetViewerPreference(GOViewerPreference flag) const {
    // Guards the table access below; a flag outside the range reads as false.
    if (flag < kHideToolbar || flag > kDisplayDocTitle) return false;
    const GAObject prefs = doc.GetRoot().Get(K::kViewerPreferences);
    if (!IsDict(prefs) || !GADict(prefs).Has(*kPreferenceKeys[flag])) return false;
    return GADict(prefs).GetBool(*kPreferenceKeys[flag]).GetValue();
}

void GODocumentViewer::SetViewerPreference(GOViewerPreference flag, bool on) {
    document.CheckPermissions(GOPermission::kModify);
    if (flag < kHideToolbar || flag > kDisplayDocTitle) return;
    GADict root = doc.GetRoot();
    GAObject prefs = root.Get(K::kViewerPreferences);
    // Preferences are created only to switch a flag on; switching one off where there are none
    // ends at the type check below.
    if ((!prefs.IsValid() || prefs.GetType() == kGANullType) && on) {
        prefs = GADict(doc, kGAIndirect);
        root.Put(K::kViewerPreferences, prefs);
    }
    if (!IsDict(prefs)) return;
    GADict dict(prefs);
    if (on) {
        dict.Put(*kPreferenceKeys[flag], GABool(doc, true, kGADirect));
        return;
    }
    // Off is stored by removing the key, which GetViewerPreference reads as false.
    dict.Remove(*kPreferenceKeys[flag]);
    if (dict.GetCount() == 0) root.Remove(K::kViewerPreferences);
}

GOReadingDirection GODocumentViewer::GetReadingDirection() const {
    const GAObject prefs = doc.GetRoot().Get(K::kViewerPreferences);
    if (!IsDict(prefs)) return kDirectionL2R;
    GAObject direction = GADict(prefs).Get(K::kDirection);
    // PageDirection is consulted only when Direction is absent or no name; whatever is not R2L
    // reads as left to right.
    if (!IsName(direction)) direction = GADict(prefs).Get(K::kPageDirection);
    return IsName(direction) && GAName(direction).GetBytes() == V::kR2L ? kDirectionR2L : kDirectionL2R;
}

// Answers whether the catalog was written: false for a value outside the enum and when an existing
// dictionary already gives this direction.
bool GODocumentViewer::SetReadingDirection(GOReadingDirection direction) {
    // A catalog write like the others: it asks the same right.
    document.CheckPermissions(GOPermission::kModify);
    if (direction != kDirectionL2R && direction != kDirectionR2L) return false;
    GADict root = doc.GetRoot();
    const GAObject prefs = root.Get(K::kViewerPreferences);
    if (!IsDict(prefs)) {
        GADict made(doc, kGAIndirect);
        // Left to right needs no entry, since GetReadingDirection falls back to it.
        if (direction == kDirectionR2L) made.Put(K::kDirection, Name(doc, V::kR2L));
        root.Put(K::kViewerPreferences, made);
        return true;
    }
    if (GetReadingDirection() == direction) return false;
    GADict dict(prefs);
    // Both keys go before the new one is written, so no old PageDirection stays behind to
    // contradict it.
    dict.Remove(K::kDirection);
    dict.Remove(K::kPageDirection);
    dict.Put(K::kDirection, Name(doc, direction == kDirectionL2R ? V::kL2R : V::kR2L));
    return true;
}

bool GODocumentViewer::HasRequirement(GORequirementType type) const {
    if (type < 0 || type > kRequirementEncryption) return false;
    const GAObject list = doc.GetRoot().Get(K::kRequirements);
    if (!list.IsValid() || list.GetType() != kGAArrayType) return false;
    const GAArray array(list);
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        // The try sits inside the loop, so an element that is no dictionary costs only itself and
        // the search goes on.
        try {
            const GAObject s = array.GetDict(i).Get(K::kRequirementType);
            if (IsName(s) && GAName(s).GetBytes() == *kRequirementNames[type]) return true;
        } catch (const GAException&) {
            // Elements of other types are passed over.
        }
    }
    return false;
}

void GODocumentViewer::SetRequirement(GORequirementType type, bool on) {
    document.CheckPermissions(GOPermission::kModify);
    if (type < 0 || type > kRequirementEncryption) return;
    GADict root = doc.GetRoot();
    GAObject list = root.Get(K::kRequirements);
    // A missing or null list is made only when a requirement is to be added; a value of another
    // type is left alone and ends the call below.
    if ((!list.IsValid() || list.GetType() == kGANullType) && on) {
        list = GAArray(doc, kGAIndirect);
        root.Put(K::kRequirements, list);
    }
    const bool present = HasRequirement(type);
    if (!list.IsValid() || list.GetType() != kGAArrayType) return;
    GAArray array(list);
    if (on) {
        // Keeps a requirement from being listed twice.
        if (present) return;
        GADict requirement(doc, kGAIndirect);
        requirement.Put(K::kRequirementType, Name(doc, *kRequirementNames[type]));
        array.Append(requirement);
        return;
    }
    if (!present) return;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        try {
            const GAObject s = array.GetDict(i).Get(K::kRequirementType);
            if (!IsName(s) || GAName(s).GetBytes() != *kRequirementNames[type]) continue;
        } catch (const GAException&) {
            continue;
        }
        // Removal shifts the later elements down, so the loop ends here and does not go on with a
        // stale index.
        array.Remove(i);
        break;
    }
    if (array.GetCount() == 0) root.Remove(K::kRequirements);
}

// Starts from the plain decimal label, which GetPageLabel leaves as it is when no range covers the
// page: index 4 starts from number 5.
GString GODocumentViewer::LabelText(int32_t index) const {
    GOPageLabel label(GOPageLabel::kDecimal, GString(), index + 1);
    GetPageLabel(index, label);
    return label.Format();
}

// The outputs are set to the defaults first: first page, kOpenXYZ, 100 percent. True means they
// describe the document's open action, including the case of none; false means the action is of a
// form that cannot be expressed by them, such as one that is not GoTo or whose destination is not
// an array.
bool GODocumentViewer::GetOpenAction(GString& label, GOOpenActionKind& kind, double& zoom) const {
    label = LabelText(0);
    kind = kOpenXYZ;
    zoom = 100;
    const GADict root = doc.GetRoot();
    if (!root.Has(K::kOpenAction)) return true;
    const GAObject action = root.Get(K::kOpenAction);
    if (!IsDict(action)) return false;
    const GAObject s = GADict(action).Get(K::kS);
    if (!IsName(s) || GAName(s).GetBytes() != V::kGoTo) return false;
    const GAObject dest = GADict(action).Get(K::kD);
    // A GoTo without a destination keeps the defaults.
    if (!dest.IsValid() || dest.GetType() == kGANullType) return true;
    if (dest.GetType() != kGAArrayType) return false;
    GRef<GOPage> page;
    try {
        page = document.GetPageForDestination(dest);
    } catch (const GOSimpleException&) {
        return false;
    }
    if (!page) return false;
    label = LabelText(page->GetPageIndex());
    const GAArray array(dest);
    if (array.GetCount() < 2 || !IsName(array.Get(1))) return true;
    const GBuffer name = GAName(array.Get(1)).GetBytes();
    // Starts at 2 because kinds 0 and 1 share the name XYZ; the zoom element below tells those two
    // apart.
    for (int32_t i = 2; i < static_cast<int32_t>(std::size(kKindNames)); ++i)
        if (name == *kKindNames[i]) kind = static_cast<GOOpenActionKind>(i);
    if (name == V::kXYZ) {
        // An XYZ destination is page, name, left, top, zoom, so the factor is element 4. A factor
        // of 1.5 gives a zoom of 150; a null or missing one leaves kOpenXYZ and 100.
        const GAObject factor = array.GetCount() > 4 ? array.Get(4) : GAObject();
        if (factor.IsValid() && factor.GetType() == kGANumberType) {
            kind = kOpenXYZZoom;
            zoom = GANumber(factor).GetValue() * 100;
        }
    }
    return true;
}

bool GODocumentViewer::SetOpenAction(const GString& label, GOOpenActionKind kind, double zoom) {
    // A catalog write like the others: it asks the same right.
    document.CheckPermissions(GOPermission::kModify);
    return SetOpenActionOnce(label, kind, zoom, false);
}

// Resolves the label to a page and writes the action. fallback marks the second attempt made with
// the first page's label; it keeps the recursion to one step and makes the result false, so the
// caller learns that its own label was not found.
bool GODocumentViewer::SetOpenActionOnce(const GString& label, GOOpenActionKind kind, double zoom,
                                         bool fallback) {
    const int32_t count = document.GetPageCount();
    int32_t found = -1;
    // The first page with this label wins where several share it.
    for (int32_t i = 0; i < count && found < 0; ++i)
        if (LabelText(i) == label) found = i;
    // A label that no page has may still be a plain page number: "12" means index 11 if there are
    // at least 12 pages. Real labels are tried first, so a page labelled "12" takes precedence.
    if (found < 0 && !label.IsEmpty()) {
        const GBuffer digits = label.ToBuffer(GEncoding::GetUTF8());
        bool allDigits = digits.GetLength() > 0;
        for (int32_t i = 0; i < digits.GetLength(); ++i)
            if (digits.GetData()[i] < '0' || digits.GetData()[i] > '9') allDigits = false;
        // Ten digits cover the whole int32_t range and fit the 64-bit value, so the comparison
        // with count happens before any narrowing.
        if (allDigits && digits.GetLength() <= 10) {
            const int64_t n = label.ToInteger();
            if (n >= 1 && n <= count) found = static_cast<int32_t>(n - 1);
        }
    }
    GADict root = doc.GetRoot();
    // Opening the first page with no particular view is what GetOpenAction reports without an
    // entry, so it is stored by removing OpenAction. The result tells whether there was one to
    // remove.
    if ((found == 0 || count == 0) && kind == kOpenXYZ) {
        const bool present = root.Has(K::kOpenAction);
        root.Remove(K::kOpenAction);
        return present && count > 0;
    }
    if (found < 0) {
        // The first page once; a document without pages has none.
        if (!fallback && count > 0) SetOpenActionOnce(LabelText(0), kind, zoom, true);
        return false;
    }
    GAObject action = root.Get(K::kOpenAction);
    // An existing action dictionary is reused: S and D are overwritten and its other entries stay.
    if (!IsDict(action)) {
        action = GADict(doc, kGAIndirect);
        root.Put(K::kOpenAction, action);
    }
    GADict dict(action);
    dict.Put(K::kS, Name(doc, V::kGoTo));
    GAArray dest(doc, kGAIndirect);
    // The destination refers to the page by its dictionary, not by number, so it still names the
    // same page after pages are moved.
    dest.Append(document.Pages().GetPageDict(found));
    if (kind >= kOpenXYZ && kind <= kOpenFitBV) {
        dest.Append(Name(doc, *kKindNames[kind]));
        if (kind == kOpenXYZ) {
            // Three nulls for left, top and zoom.
            for (int i = 0; i < 3; ++i) dest.Append(GANull());
        } else {
            // Kind 1 with a zoom of 150 gives two unchanged values and then 1.5, the factor
            // GetOpenAction multiplies by 100 again.
            for (int i = 0; i < kKindUnchanged[kind]; ++i)
                dest.Append(GANumber(doc, kGADirect, kZoomUnchanged));
            if (kind == kOpenXYZZoom) dest.Append(GANumber(doc, kGADirect, zoom / 100));
        }
    }
    dict.Put(K::kD, dest);
    return !fallback;
}

bool GODocumentViewer::HasPageLabels() const { return IsDict(doc.GetRoot().Get(K::kPageLabels)); }

// Finds the label range holding index; each key is the first page of a range that runs up to the
// next key. With keys 0, 4 and 10, index 6 gives start 4 and end 9.
bool GODocumentViewer::FindPageLabelRange(const GANumberTree& tree, int32_t index, int32_t& start,
                                          int32_t& end) {
    GArray<int32_t> keys;
    tree.GetKeys(keys);
    if (keys.GetCount() == 0) return false;
    std::vector<int32_t> sorted;
    sorted.reserve(static_cast<size_t>(keys.GetCount()));
    for (int32_t i = 0; i < keys.GetCount(); ++i) sorted.push_back(keys[i]);
    // Sorted here, so the search does not depend on the order in which the tree returns its keys.
    std::sort(sorted.begin(), sorted.end());
    const auto greater = std::upper_bound(sorted.begin(), sorted.end(), index);
    // An index before the first key belongs to no range.
    if (greater == sorted.begin()) return false;
    start = *(greater - 1);
    // The last range has no upper bound, hence INT32_MAX.
    end = greater == sorted.end() ? INT32_MAX : *greater - 1;
    return true;
}

// Without page labels the result is the decimal index + 1. With them, label is written only when a
// range with a dictionary value covers the page, so callers should pass in the default they want
// kept.
void GODocumentViewer::GetPageLabel(int32_t index, GOPageLabel& label) const {
    if (!HasPageLabels()) {
        label = GOPageLabel(GOPageLabel::kDecimal, GString(), index + 1);
        return;
    }
    const GANumberTree tree(GADict(doc.GetRoot().Get(K::kPageLabels)), doc);
    int32_t start = 0, end = 0;
    if (!FindPageLabelRange(tree, index, start, end)) return;
    GAObject value;
    if (!tree.Get(start, value) || !IsDict(value)) return;
    // The label needs the offset within its range: index 6 in a range starting at 4 is offset 2.
    label.Read(GADict(value), index - start);
}

void GODocumentViewer::SetPageLabel(int32_t index, const GOPageLabel& label) {
    document.CheckPermissions(GOPermission::kModify);
    document.GetImp()->SetPageLabel(index, label);
}

void GODocumentViewer::RemovePageLabels() {
    document.CheckPermissions(GOPermission::kModify);
    // The right is asked even when there is nothing to remove.
    if (HasPageLabels()) document.GetImp()->RemovePageLabels();
}

GAObject GODocumentViewer::GetOutlinesDict(bool create) {
    // Only creating the outlines needs the modify right; looking them up does not.
    if (create) document.CheckPermissions(GOPermission::kModify);
    return document.GetImp()->GetOutlinesDict(create);
}

void GODocumentViewer::RemoveOutlines() {
    document.CheckPermissions(GOPermission::kModify);
    document.GetImp()->RemoveOutlines();
}
