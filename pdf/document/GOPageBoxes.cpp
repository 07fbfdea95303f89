// The page's boxes and its default matrix.

#include <cmath>
#include <limits>
#include <utility>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOKeepModified.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageImp.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"

namespace {

using GODocumentKey::kParent;
using GODocumentKey::kRotate;

const GName kViewModeSupport("VQTR:ViewModeSupport");
const GName kUsingAltContents("UsingAltContents");
const GName kUsingAltCropBox("UsingAltCropBox");
const GName kUsingAltMediaBox("UsingAltMediaBox");
const GName kMediaBoxKey("MediaBox");
const GName kCropBoxKey("CropBox");
const GName kArtBoxKey("ArtBox");
const GName kTrimBoxKey("TrimBox");
const GName kBleedBoxKey("BleedBox");
const GName kAnnots("Annots");

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// How many fallbacks a read follows before it takes the MediaBox: more
// than any valid table needs.
constexpr int32_t kMaxFallbacks = 5;

bool IsArray(const GAObject& value) { return value.IsValid() && value.GetType() == kGAArrayType; }

GRect ReadRect(const GAObject& value) {
    GRect rect;
    GAGetRectangle(GAArray(value), rect);
    return rect;
}

GAArray NewRectArray(const GADoc& doc, const GRect& box) {
    GAArray array(doc, kGADirect);
    for (double v : {box.x0, box.y0, box.x1, box.y1}) array.Append(GANumber(doc, kGADirect, v));
    return array;
}

bool Inherits(int32_t type) { return type == GOPage::kMediaBox || type == GOPage::kCropBox; }

// The first array under key on the page or, for inherited boxes, its
// ancestors; a cycle or a too deep chain gives the wrong-type error, which
// the readers take as no entry.
GAObject FindBoxEntry(const GADict& page, int32_t type) {
    const GName& key = GOPage::GetBoxKey(type);
    if (!Inherits(type)) {
        const GAObject own = page.Get(key);
        return IsArray(own) ? own : GAObject();
    }
    GOPageTree::VisitedSet seen;
    GADict node = page;
    for (int32_t depth = 0;; ++depth) {
        seen.Enter(node, depth);
        const GAObject value = node.Get(key);
        if (IsArray(value)) return value;
        const GAObject parent = node.Get(kParent);
        if (parent.GetType() != kGADictType) break;
        node = GADict(parent);
    }
    return GAObject();
}

}  // namespace

// What the reads of the boxes need, each part read once and kept in the
// page's memo while no PDF object changes: the page's view-mode dictionary
// and the inherited MediaBox, CropBox and Rotate, found together by one walk
// up the Parent chain. Every key's answer is the one a walk of its own
// gives: it ends where the key is found, and a cycle, a too deep chain or an
// unreadable value ends it with no entry (Rotate 0). A walk that met a
// failure is not kept past the read.
class GOPageBoxRead {
public:
    explicit GOPageBoxRead(const GOPage& page) : page(page), memo(page.boxMemo) {
        const uint64_t now = GAChangeCount::Get();
        if (memo.stamp != now) {
            memo = GOPageBoxMemo();
            memo.stamp = now;
        } else if (memo.keptMask != 0 && !(memo.fallbacks == page.GetBoxFallbacks())) {
            memo.keptMask = 0;
        }
    }

    // What read gives, kept in slot; a read that throws keeps nothing.
    template <class Read>
    GRect Keep(int32_t slot, Read&& read) {
        const uint32_t bit = 1u << slot;
        if ((memo.keptMask & bit) != 0) return memo.kept[slot];
        const GRect rect = read();
        if (memo.keptMask == 0) memo.fallbacks = page.GetBoxFallbacks();
        memo.kept[slot] = rect;
        memo.keptMask |= bit;
        return rect;
    }

    const GOPage& Page() const { return page; }

    const GADict& View() {
        if (!memo.viewRead) {
            memo.view = page.GetViewModeDict();
            memo.viewRead = true;
        }
        return memo.view;
    }

    // The array FindBoxEntry finds, or none where it finds none or fails.
    GAObject Entry(int32_t type) {
        if (!Inherits(type)) {
            try {
                const GAObject own = page.GetDict().Get(GOPage::GetBoxKey(type));
                return IsArray(own) ? own : GAObject();
            } catch (const GAException&) {
                return GAObject();
            }
        }
        Walk();
        return type == GOPage::kMediaBox ? memo.mediaEntry : memo.cropEntry;
    }

    // The rectangle of an array Entry gave; empty where it does not read.
    GRect EntryRect(int32_t type, const GAObject& entry) {
        const bool media = type == GOPage::kMediaBox;
        if (Inherits(type) && (media ? memo.mediaRead : memo.cropRead))
            return media ? memo.mediaRect : memo.cropRect;
        const GRect rect = RectOf(entry);
        if (Inherits(type)) {
            (media ? memo.mediaRead : memo.cropRead) = true;
            (media ? memo.mediaRect : memo.cropRect) = rect;
        }
        return rect;
    }

    int32_t Rotate() {
        Walk();
        return memo.rotate;
    }

private:
    static GRect RectOf(const GAObject& entry) {
        try {
            return entry.IsValid() ? ReadRect(entry) : GRect();
        } catch (const GAException&) {
            return GRect();
        }
    }

    enum Key : uint32_t { kMediaKey = 1, kCropKey = 2, kRotateKey = 4 };
    static constexpr uint32_t kAllKeys = kMediaKey | kCropKey | kRotateKey;

    // The page first, then what the walk from its Parent finds for the keys
    // still open: a walk of its own from there, or the document's memo of
    // the last one. The page is not in that walk's visited set; where the
    // chain above comes back to the page, it comes back through the page's
    // Parent, and finds nothing more for the page's open keys.
    void Walk() {
        if (memo.walked) return;
        memo.walked = true;
        const uint64_t now = GAChangeCount::Get();
        uint32_t open = kAllKeys;
        // A value that fails to read ends its own key's walk; a failure to
        // go up ends the walk of every key still open.
        bool failed = false;
        GADict parent;
        try {
            GOPageTree::VisitedSet seen;
            const GADict& own = page.GetDict();
            seen.Enter(own, 0);
            LookAll(own, open, memo.mediaEntry, memo.cropEntry, memo.rotate, failed);
            if (open != 0) {
                const GAObject up = own.Get(kParent);
                if (up.GetType() == kGADictType) parent = GADict(up);
            }
        } catch (const GAException&) {
            failed = true;
            parent = GADict();
        }
        if (failed) memo.stamp = 0;
        if (open == 0 || !parent.IsValid()) return;
        GODocument* document = page.GetDocument();
        GOPageParentMemo* shared = document != nullptr ? &document->Pages().GetParentBoxMemo(0) : nullptr;
        GOPageParentMemo made;
        const GOPageParentMemo* above = &made;
        if (shared != nullptr && Kept(*shared, parent, now)) {
            above = shared;
        } else if (shared != nullptr) {
            if (KeepWalk(parent, made, &document->Pages().GetParentBoxMemo(1), now)) {
                *shared = made;
                above = shared;
            } else if (made.stamp == 0) {
                memo.stamp = 0;
            }
        } else if (!WalkFrom(parent, made, nullptr, now)) {
            memo.stamp = 0;
        }
        // A rectangle is the memo's only where the entry is: a page's own
        // entry is read on first use.
        const bool kept = above == shared;
        if ((open & kMediaKey) != 0) {
            memo.mediaEntry = above->mediaEntry;
            if (kept) {
                memo.mediaRect = above->mediaRect;
                memo.mediaRead = true;
            }
        }
        if ((open & kCropKey) != 0) {
            memo.cropEntry = above->cropEntry;
            if (kept) {
                memo.cropRect = above->cropRect;
                memo.cropRead = true;
            }
        }
        if ((open & kRotateKey) != 0) memo.rotate = above->rotate;
    }

    // Whether memo is the walk from node at now.
    static bool Kept(const GOPageParentMemo& memo, const GADict& node, uint64_t now) {
        return memo.stamp == now &&
               (memo.node.GetImp() == node.GetImp() || GOPageTree::IsSameObject(memo.node, node));
    }

    // WalkFrom with the rectangles read, kept as the walk from node at now:
    // false, made.stamp 0, when the walk met a failure, and false, made not
    // kept, when the count moved.
    static bool KeepWalk(const GADict& node, GOPageParentMemo& made, GOPageParentMemo* upper, uint64_t now) {
        if (!WalkFrom(node, made, upper, now)) return false;
        // The rectangles are read once for all walks sharing this one.
        if (!made.mediaRead) made.mediaRect = RectOf(made.mediaEntry);
        if (!made.cropRead) made.cropRect = RectOf(made.cropEntry);
        made.mediaRead = made.cropRead = true;
        if (GAChangeCount::Get() != now) return false;
        made.stamp = now;
        made.node = node;
        return true;
    }

    // The walk of every key from node, one below the page; false when it
    // met a failure (made.stamp stays 0 then). Given upper, the keys still
    // open past from come from the walk from its Parent kept there (made
    // and kept when upper is not for it): that walk goes over the same
    // nodes, one higher; where it met no failure and stayed a level within
    // the depth limit, the walk from from would have found the same and
    // met none either (it could meet from again only after the Parent's
    // walk had found every key).
    static bool WalkFrom(const GADict& from, GOPageParentMemo& made, GOPageParentMemo* upper, uint64_t now) {
        uint32_t open = kAllKeys;
        bool failed = false;
        try {
            GOPageTree::VisitedSet seen;
            GADict node = from;
            for (int32_t depth = 1; open != 0; ++depth) {
                seen.Enter(node, depth);
                made.depth = depth;
                LookAll(node, open, made.mediaEntry, made.cropEntry, made.rotate, failed);
                if (open == 0) break;
                const GAObject parent = node.Get(kParent);
                if (parent.GetType() != kGADictType) break;
                node = GADict(parent);
                if (depth == 1 && upper != nullptr && !failed && TakeUpper(node, open, made, *upper, now))
                    break;
            }
        } catch (const GAException&) {
            // The keys still open have no entry.
            failed = true;
        }
        made.stamp = failed ? 0 : 1;
        return !failed;
    }

    // The keys still open from the kept walk from node (one above made's).
    static bool TakeUpper(const GADict& node, uint32_t& open, GOPageParentMemo& made, GOPageParentMemo& upper,
                          uint64_t now) {
        if (!Kept(upper, node, now)) {
            GOPageParentMemo fresh;
            if (!KeepWalk(node, fresh, nullptr, now)) return false;
            upper = fresh;
        }
        if (upper.depth + 1 > GOPageTree::kMaxDepth) return false;
        if ((open & kMediaKey) != 0) {
            made.mediaEntry = upper.mediaEntry;
            made.mediaRect = upper.mediaRect;
            made.mediaRead = true;
        }
        if ((open & kCropKey) != 0) {
            made.cropEntry = upper.cropEntry;
            made.cropRect = upper.cropRect;
            made.cropRead = true;
        }
        if ((open & kRotateKey) != 0) made.rotate = upper.rotate;
        made.depth = upper.depth + 1;
        open = 0;
        return true;
    }

    static void LookAll(const GADict& node, uint32_t& open, GAObject& media, GAObject& crop, int32_t& rotate,
                        bool& failed) {
        if ((open & kMediaKey) != 0 && Look(node, kMediaBoxKey, media, failed)) open &= ~kMediaKey;
        if ((open & kCropKey) != 0 && Look(node, kCropBoxKey, crop, failed)) open &= ~kCropKey;
        if ((open & kRotateKey) != 0 && LookRotate(node, rotate, failed)) open &= ~kRotateKey;
    }

    // True when the walk for key ends at node.
    static bool Look(const GADict& node, const GName& key, GAObject& found, bool& failed) {
        try {
            const GAObject value = node.Get(key);
            if (!IsArray(value)) return false;
            found = value;
        } catch (const GAException&) {
            failed = true;
        }
        return true;
    }

    static bool LookRotate(const GADict& node, int32_t& rotate, bool& failed) {
        try {
            const GAObject value = node.Get(kRotate);
            if (value.GetType() != kGANumberType) return false;
            rotate = GANumber(value).GetInt();
        } catch (const GAException&) {
            rotate = 0;
            failed = true;
        }
        return true;
    }

    const GOPage& page;
    GOPageBoxMemo& memo;
};

namespace {

bool Inside(const GRect& box, const GRect& media) {
    return box.x0 >= media.x0 && box.x1 <= media.x1 && box.y0 >= media.y0 && box.y1 <= media.y1;
}

bool Overlaps(const GRect& box, const GRect& media) {
    return box.x1 >= media.x0 && box.x0 <= media.x1 && box.y1 >= media.y0 && box.y0 <= media.y1;
}

// std::fmax and std::fmin, with the library call left for equal values
// (signed zeros) and NaN.
double Larger(double a, double b) {
    if (a > b) return a;
    if (b > a) return b;
    return std::fmax(a, b);
}

double Smaller(double a, double b) {
    if (a < b) return a;
    if (b < a) return b;
    return std::fmin(a, b);
}

GRect Intersect(const GRect& a, const GRect& b) {
    GRect r{Larger(a.x0, b.x0), Larger(a.y0, b.y0), Smaller(a.x1, b.x1), Smaller(a.y1, b.y1)};
    if (r.x1 < r.x0 || r.y1 < r.y0) return GRect();
    return r;
}

void Grow(GRect& into, const GRect& box) {
    if (box.IsEmpty()) return;
    if (into.IsEmpty()) {
        into = box;
        return;
    }
    into.x0 = std::fmin(into.x0, box.x0);
    into.y0 = std::fmin(into.y0, box.y0);
    into.x1 = std::fmax(into.x1, box.x1);
    into.y1 = std::fmax(into.y1, box.y1);
}

const GName& FlagOf(int32_t type) { return type == GOPage::kMediaBox ? kUsingAltMediaBox : kUsingAltCropBox; }

GRect Stored(GOPageBoxRead& read, int32_t type, int32_t hops);

// The box as the page and its ancestors hold it, else by the fallbacks,
// hops of them into the read.
GRect Inherited(GOPageBoxRead& read, int32_t type, int32_t hops) {
    const GAObject entry = read.Entry(type);
    bool has = entry.IsValid();
    if (Inherits(type)) {
        const GADict& view = read.View();
        if (view.IsValid() && view.Has(FlagOf(type))) has = view.Has(GOPage::GetBoxKey(type));
    }
    if (has) return read.EntryRect(type, entry);
    if (type == GOPage::kMediaBox || type < GOPage::kMediaBox || type > GOPage::kBleedBox)
        throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
    // A fallback table with a cycle ends at the MediaBox.
    if (hops >= kMaxFallbacks) return Inherited(read, GOPage::kMediaBox, hops);
    return Stored(read, read.Page().GetBoxFallbacks().Get(type), hops + 1);
}

// The box as stored, the view-mode box in place of the real one.
GRect Stored(GOPageBoxRead& read, int32_t type, int32_t hops) {
    const GADict& view = read.View();
    if (type == GOPage::kMediaBox || type < GOPage::kMediaBox || type > GOPage::kBleedBox) {
        if (view.IsValid() && view.Has(kUsingAltMediaBox))
            return IsArray(view.Get(kMediaBoxKey)) ? ReadRect(view.Get(kMediaBoxKey)) : GRect();
        return Inherited(read, GOPage::kMediaBox, hops);
    }
    if (type == GOPage::kCropBox && view.IsValid() && view.Has(kUsingAltCropBox))
        return IsArray(view.Get(kCropBoxKey)) ? ReadRect(view.Get(kCropBoxKey))
                                              : Inherited(read, GOPage::kMediaBox, hops);
    return Inherited(read, type, hops);
}

// Stored(type, 0) and Inherited(kMediaBox, 0), kept in the page's memo.
GRect KeptStored(GOPageBoxRead& read, int32_t type) {
    const int32_t slot = type < GOPage::kMediaBox || type > GOPage::kBleedBox ? GOPage::kMediaBox : type;
    return read.Keep(slot, [&] { return Stored(read, slot, 0); });
}

GRect KeptInheritedMedia(GOPageBoxRead& read) {
    return read.Keep(6, [&] { return Inherited(read, GOPage::kMediaBox, 0); });
}

GMatrix MatrixOf(GOPageBoxRead& read, double unit) {
    GMatrix m;
    const int32_t r = read.Rotate();
    if (r % 360 != 0) {
        if (r == 90 || r == -270) {
            m = {0, -1, 1, 0, 0, 0};
        } else if (r == 180 || r == -180) {
            m = {-1, 0, 0, -1, 0, 0};
        } else if (r == 270 || r == -90) {
            m = {0, 1, -1, 0, 0, 0};
        } else {
            const double t = -static_cast<double>(r) * 0.017453292519943295;
            m = {std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0, 0};
        }
        const GRect media = KeptStored(read, GOPage::kMediaBox);
        GRect turned = media;
        turned.Transform(m);
        m.e = media.x0 - turned.x0;
        m.f = media.y0 - turned.y0;
    }
    if (unit != 1) {
        m.a *= unit;
        m.b *= unit;
        m.c *= unit;
        m.d *= unit;
        m.e *= unit;
        m.f *= unit;
    }
    return m;
}

void SendBoxChanged(GOPage* page, int32_t type) {
    GSignal<GOPageBoxSignal>::Instance(GOPage::kBoxChangedSignal)
        ->Send(GOPageBoxSignal{GRef<GOPage>(page), type});
}

}  // namespace

const GName& GOPage::GetBoxKey(int32_t type) {
    switch (type) {
        case kCropBox:
            return kCropBoxKey;
        case kArtBox:
            return kArtBoxKey;
        case kTrimBox:
            return kTrimBoxKey;
        case kBleedBox:
            return kBleedBoxKey;
        default:
            return kMediaBoxKey;
    }
}

bool GOPage::HasBoxEntry(int32_t type) const {
    try {
        return FindBoxEntry(dict, type).IsValid();
    } catch (const GAException&) {
        return false;
    }
}

bool GOPage::HasPageBox(int32_t type) const {
    if (Inherits(type)) {
        const GADict view = GetViewModeDict();
        if (view.IsValid() && view.Has(FlagOf(type))) return view.Has(GetBoxKey(type));
    }
    return HasBoxEntry(type);
}

const GOPageBoxFallbacks& GOPage::GetBoxFallbacks() const {
    if (ownFallbacks) return *ownFallbacks;
    if (document != nullptr) return document->Pages().GetBoxFallbacks();
    static const GOPageBoxFallbacks defaults;
    return defaults;
}

void GOPage::SetBoxFallbacks(const GOPageBoxFallbacks& fallbacks) {
    ownFallbacks = std::make_unique<GOPageBoxFallbacks>(fallbacks);
}

GRect GOPage::GetInheritedBox(int32_t type) const { return InheritedBox(type, 0); }

GRect GOPage::InheritedBox(int32_t type, int32_t hops) const {
    GOPageBoxRead read(*this);
    return Inherited(read, type, hops);
}

GRect GOPage::StoredBox(int32_t type, int32_t hops) const {
    GOPageBoxRead read(*this);
    return Stored(read, type, hops);
}

GRect GOPage::GetPageBox(int32_t type, bool clip, int32_t space) const {
    // The box, its clip and its matrix share one walk up the Parent chain.
    GOPageBoxRead read(*this);
    GRect box = KeptStored(read, type);
    if (clip && type >= kCropBox && type <= kBleedBox) box = Intersect(box, KeptInheritedMedia(read));
    if (space == kPageSpace) {
        const double unit = GetUserUnit();
        box.Transform(MatrixOf(read, unit));
    }
    return box;
}

void GOPage::SetPageBox(int32_t type, const GRect& box, bool adjust) {
    CheckPermissions(GOPermission::kModify);
    ResolveAltBox(kCropBox);
    ResolveAltBox(kMediaBox);
    imp->SetPageBox(type, box);
    SendBoxChanged(this, type);
    if (!adjust) return;
    // Read after the write: the new box takes part.
    const GRect media = GetPageBox(kMediaBox);
    const GRect crop = GetPageBox(kCropBox);
    const GRect bleed = GetInheritedBox(kBleedBox);
    const GRect trim = GetInheritedBox(kTrimBox);
    const GRect art = GetInheritedBox(kArtBox);
    if (type == kMediaBox || type < kMediaBox || type > kBleedBox) {
        const std::pair<int32_t, GRect> others[] = {
            {kCropBox, crop}, {kBleedBox, bleed}, {kTrimBox, trim}, {kArtBox, art}};
        for (const auto& [other, rect] : others) {
            if (other == kCropBox ? !HasPageBox(other) : !HasBoxEntry(other)) continue;
            if (Inside(rect, media)) continue;
            if (Overlaps(rect, media))
                SetPageBox(other, Intersect(rect, media), false);
            else
                RemovePageBox(other);
        }
        return;
    }
    if (Inside(crop, media) && Inside(bleed, media) && Inside(trim, media) && Inside(art, media)) return;
    // The MediaBox only grows: slug and marks outside the other boxes stay.
    GRect grown = media;
    for (const GRect& rect : {crop, bleed, trim, art}) Grow(grown, rect);
    SetPageBox(kMediaBox, grown, false);
}

void GOPage::RemovePageBox(int32_t type) {
    CheckPermissions(GOPermission::kModify);
    if (type == kCropBox) ResolveAltBox(kCropBox);
    imp->RemovePageBox(type);
    SendBoxChanged(this, type);
}

void GOPage::TransformPageBoxes(const GMatrix& m) {
    CheckPermissions(GOPermission::kModify);
    ResolveAltBox(kCropBox);
    ResolveAltBox(kMediaBox);
    for (int32_t type = kMediaBox; type <= kBleedBox; ++type) {
        if (!HasPageBox(type)) continue;
        GRect box = GetPageBox(type);
        SetPageBox(type, box.Transform(m), false);
    }
}

void GOPage::SetAltPageBox(int32_t type, const GRect& box) {
    if (!Inherits(type)) return;
    CheckPermissions(GOPermission::kModify);
    GOKeepModified keep(dict.GetDoc());
    GADict view = GetViewModeDict(true);
    if (!view.Has(FlagOf(type))) {
        if (HasPageBox(type)) view.Put(GetBoxKey(type), NewRectArray(dict.GetDoc(), GetPageBox(type)));
        view.Put(FlagOf(type), GABool(dict.GetDoc(), true, kGADirect));
    }
    imp->SetPageBox(type, box);
}

void GOPage::ResolveAltBox(int32_t type) {
    if (!Inherits(type)) return;
    GADict view = GetViewModeDict();
    if (!view.IsValid()) return;
    CheckPermissions(GOPermission::kModify);
    GOKeepModified keep(dict.GetDoc());
    const GName& key = GetBoxKey(type);
    if (view.Has(FlagOf(type))) {
        const GAObject saved = view.Get(key);
        if (IsArray(saved)) {
            imp->SetPageBox(type, ReadRect(saved));
            view.Remove(key);
        } else if (type == kCropBox) {
            dict.Remove(kCropBoxKey);
        }
        view.Remove(FlagOf(type));
    }
    if (!view.Has(kUsingAltContents) && !view.Has(kUsingAltCropBox) && !view.Has(kUsingAltMediaBox))
        dict.Remove(kViewModeSupport);
}

GMatrix GOPage::Matrix(double unit) const {
    GOPageBoxRead read(*this);
    return MatrixOf(read, unit);
}

GMatrix GOPage::GetDefaultMatrix() const { return Matrix(GetUserUnit()); }

GMatrix GOPage::GetRotationMatrix() const { return Matrix(1); }

void GOPage::BoxExtent(int32_t type, double& w, double& h) const {
    const GRect box = GetPageBox(type, type != kMediaBox);
    if (box.IsUnbounded()) {
        w = h = kInfinity;
        return;
    }
    w = box.x1 - box.x0;
    h = box.y1 - box.y0;
}

GONativePageImp::~GONativePageImp() = default;
GOPageImp::~GOPageImp() = default;

void GONativePageImp::SetPageBox(int32_t type, const GRect& box) {
    GADict dict = GetPage()->GetDict();
    dict.Put(GOPage::GetBoxKey(type), NewRectArray(dict.GetDoc(), box));
}

void GONativePageImp::RemovePageBox(int32_t type) {
    GOPage* page = GetPage();
    GADict dict = page->GetDict();
    switch (type) {
        case GOPage::kArtBox:
        case GOPage::kTrimBox:
        case GOPage::kBleedBox:
            dict.Remove(GOPage::GetBoxKey(type));
            return;
        case GOPage::kCropBox:
            if (!page->HasPageBox(type)) return;
            if (page->GetDocument() != nullptr) page->GetDocument()->NormalizePageTree();
            dict.Remove(kCropBoxKey);
            return;
        default:
            return;
    }
}

void GONativePageImp::AddAnnotation(GOAnnotation* annotation) {
    GADict dict = GetPage()->GetDict();
    GAObject annots = dict.Get(kAnnots);
    if (!IsArray(annots)) {
        annots = GAArray(dict.GetDoc(), kGAIndirect);
        dict.Put(kAnnots, annots);
    }
    GAArray(annots).Append(annotation->GetDict());
}

bool GONativePageImp::RemoveAnnotation(GOAnnotation* annotation) {
    GADict dict = GetPage()->GetDict();
    const GAObject annots = dict.Get(kAnnots);
    if (!IsArray(annots)) return false;
    GAArray array(annots);
    bool removed = false;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        if (GOPageTree::IsSameObject(array.Get(i), annotation->GetDict())) {
            array.Remove(i);
            removed = true;
            break;
        }
    }
    if (array.GetCount() == 0) dict.Remove(kAnnots);
    return removed;
}

void GONativePageImp::SetRotate(int32_t degrees) {
    int32_t r = degrees % 360;
    if (r < 0) r += 360;
    if (r == GetPage()->GetRotate()) return;
    GADict dict = GetPage()->GetDict();
    dict.Put(kRotate, GANumber(dict.GetDoc(), kGADirect, r));
}
