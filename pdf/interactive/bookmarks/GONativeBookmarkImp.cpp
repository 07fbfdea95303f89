#include "pdf/interactive/bookmarks/GONativeBookmarkImp.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "base/core/GName.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/interactive/bookmarks/GOBookmark.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

namespace {

const GName kParent("Parent");
const GName kPrev("Prev");
const GName kNext("Next");
const GName kFirst("First");
const GName kLast("Last");
const GName kCount("Count");
const GName kF("F");
const GName kC("C");

GANumber Number(const GADict& dict, double value) { return GANumber(dict.GetDoc(), kGADirect, value); }

// The last child: Last, or, when Last is missing, the end of the chain from
// First (up to its first repeat).
GOBookmark* LastChild(GOBookmark* parent) {
    if (GOBookmark* last = parent->GetLast()) return last;
    std::unordered_set<const GOBookmark*> seen;
    GOBookmark* child = parent->GetFirst();
    while (child != nullptr && seen.insert(child).second) {
        GOBookmark* next = child->GetNext();
        if (next == nullptr || seen.count(next)) return child;
        child = next;
    }
    return child;
}

// The item under key of item's dictionary.
GOBookmark* Neighbour(GOBookmark* item, const GName& key) { return GOBookmark::Of(item->GetDict().Get(key)); }

// A neighbour that is the item itself counts as none.
GOBookmark* Other(GOBookmark* item, GOBookmark* neighbour) { return neighbour == item ? nullptr : neighbour; }

void Unlink(GOBookmark* item) {
    GADict dict = item->GetDict();
    dict.Remove(kParent);
    dict.Remove(kPrev);
    dict.Remove(kNext);
}

}  // namespace

GONativeBookmarkImp::~GONativeBookmarkImp() = default;

void GONativeBookmarkImp::Recount(GOBookmark* from) {
    std::unordered_set<const GOBookmark*> ancestors{from};
    for (GOBookmark* parent = from->GetParent(); parent != nullptr; parent = parent->GetParent()) {
        if (!ancestors.insert(parent).second) throw GAExWrongObjectType();
        const bool open = parent->IsOpen();
        // Sums in 64 bits: each child adds 1 and, when open, its own Count.
        int64_t visible = 0;
        std::unordered_set<const GOBookmark*> children;
        for (GOBookmark* child = parent->GetFirst(); child != nullptr && children.insert(child).second;
             child = child->GetNext()) {
            visible += 1;
            const int32_t count = child->GetCount();
            if (count > 0) visible += count;
        }
        if (visible > INT32_MAX) visible = INT32_MAX;
        GADict dict = parent->GetDict();
        if (visible == 0) {
            dict.Remove(kCount);
            if (!open) return;
        } else if (open) {
            dict.Put(kCount, Number(dict, static_cast<double>(visible)));
        } else {
            dict.Put(kCount, Number(dict, -static_cast<double>(visible)));
            return;
        }
    }
}

void GONativeBookmarkImp::AppendChild(GOBookmark* child) {
    GOBookmark* self = GetItem();
    if (GOBookmark* last = LastChild(self)) {
        last->GetImp()->InsertAfter(child);
        return;
    }
    GADict dict = self->GetDict();
    child->GetDict().Put(kParent, dict);
    dict.Put(kLast, child->GetDict());
    dict.Put(kFirst, child->GetDict());
    Recount(child);
}

void GONativeBookmarkImp::InsertBefore(GOBookmark* sibling) { Insert(sibling, kPrev, kNext, kFirst); }
void GONativeBookmarkImp::InsertAfter(GOBookmark* sibling) { Insert(sibling, kNext, kPrev, kLast); }
GOBookmark* GONativeBookmarkImp::RemoveNext() { return Remove(kNext, kPrev, kLast); }
GOBookmark* GONativeBookmarkImp::RemovePrevious() { return Remove(kPrev, kNext, kFirst); }
GOBookmark* GONativeBookmarkImp::RemoveFirstChild() { return RemoveEndChild(kFirst, kNext, kPrev); }
GOBookmark* GONativeBookmarkImp::RemoveLastChild() { return RemoveEndChild(kLast, kPrev, kNext); }

// toward is Prev (before) or Next (after), back the other, end the parent's
// First or Last.
void GONativeBookmarkImp::Insert(GOBookmark* sibling, const GName& toward, const GName& back,
                                 const GName& end) {
    GOBookmark* self = GetItem();
    GADict parent = self->GetDict().GetDict(kParent);
    GADict item = sibling->GetDict();
    if (GOBookmark* beside = Other(self, Neighbour(self, toward))) {
        beside->GetDict().Put(back, item);
        item.Put(toward, beside->GetDict());
    } else {
        parent.Put(end, item);
    }
    self->GetDict().Put(toward, item);
    item.Put(back, self->GetDict());
    item.Put(kParent, parent);
    Recount(sibling);
}

GOBookmark* GONativeBookmarkImp::Remove(const GName& toward, const GName& back, const GName& end) {
    GOBookmark* self = GetItem();
    GOBookmark* unlinked = Other(self, Neighbour(self, toward));
    if (unlinked == nullptr) return nullptr;
    GADict dict = self->GetDict();
    GOBookmark* beyond = Other(unlinked, Neighbour(unlinked, toward));
    if (beyond != nullptr && beyond != self) {
        beyond->GetDict().Put(back, dict);
        dict.Put(toward, beyond->GetDict());
    } else {
        if (GOBookmark* parent = self->GetParent()) parent->GetDict().Put(end, dict);
        dict.Remove(toward);
    }
    Recount(unlinked);
    Unlink(unlinked);
    return unlinked;
}

// end is First (inward Next, back Prev) or Last (inward Prev, back Next).
GOBookmark* GONativeBookmarkImp::RemoveEndChild(const GName& end, const GName& inward, const GName& back) {
    GOBookmark* self = GetItem();
    GOBookmark* child = end == kLast ? LastChild(self) : self->GetFirst();
    if (child == nullptr) return nullptr;
    if (GOBookmark* beside = Other(child, Neighbour(child, inward))) {
        // Through the sibling beside it, which must name the child back; one
        // that names another is mended first.
        if (Neighbour(beside, back) != child) beside->GetDict().Put(back, child->GetDict());
        return end == kLast ? beside->GetImp()->RemoveNext() : beside->GetImp()->RemovePrevious();
    }
    GADict dict = self->GetDict();
    dict.Remove(kFirst);
    dict.Remove(kLast);
    Recount(child);
    Unlink(child);
    return child;
}

void GONativeBookmarkImp::SetOpen(bool open) {
    GOBookmark* self = GetItem();
    const int32_t count = self->GetCount();
    if ((open && count < 0) || (!open && count > 0)) {
        GADict dict = self->GetDict();
        dict.Put(kCount, Number(dict, -static_cast<double>(count)));
        Recount(self);
    }
}

void GONativeBookmarkImp::SetFlags(int32_t flags) {
    GADict dict = GetItem()->GetDict();
    dict.Put(kF, Number(dict, flags));
}

void GONativeBookmarkImp::SetColor(const GORGBValue& color) {
    GADict dict = GetItem()->GetDict();
    double r = 0, g = 0, b = 0;
    color.GetRGB(r, g, b);
    GAArray c(dict.GetDoc(), kGAIndirect);
    for (double part : {r, g, b}) c.Append(Number(dict, part));
    dict.Put(kC, c);
}
