#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "base/core/GName.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GOBookmarkImp.h"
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

// A neighbour that is the item itself counts as none.
GOBookmark* Other(GOBookmark* item, GOBookmark* neighbour) { return neighbour == item ? nullptr : neighbour; }

void Unlink(GOBookmark* item) {
    GADict dict = item->GetDict();
    dict.Remove(kParent);
    dict.Remove(kPrev);
    dict.Remove(kNext);
}

}  // namespace

GOBookmarkImp::~GOBookmarkImp() = default;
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

void GONativeBookmarkImp::InsertBefore(GOBookmark* sibling) {
    GOBookmark* self = GetItem();
    GADict parent = self->GetDict().GetDict(kParent);
    GADict item = sibling->GetDict();
    if (GOBookmark* prev = Other(self, self->GetPrev())) {
        prev->GetDict().Put(kNext, item);
        item.Put(kPrev, prev->GetDict());
    } else {
        parent.Put(kFirst, item);
    }
    self->GetDict().Put(kPrev, item);
    item.Put(kNext, self->GetDict());
    item.Put(kParent, parent);
    Recount(sibling);
}

void GONativeBookmarkImp::InsertAfter(GOBookmark* sibling) {
    GOBookmark* self = GetItem();
    GADict parent = self->GetDict().GetDict(kParent);
    GADict item = sibling->GetDict();
    if (GOBookmark* next = Other(self, self->GetNext())) {
        next->GetDict().Put(kPrev, item);
        item.Put(kNext, next->GetDict());
    } else {
        parent.Put(kLast, item);
    }
    self->GetDict().Put(kNext, item);
    item.Put(kPrev, self->GetDict());
    item.Put(kParent, parent);
    Recount(sibling);
}

GOBookmark* GONativeBookmarkImp::RemoveNext() {
    GOBookmark* self = GetItem();
    GOBookmark* unlinked = Other(self, self->GetNext());
    if (unlinked == nullptr) return nullptr;
    GADict dict = self->GetDict();
    GOBookmark* after = Other(unlinked, unlinked->GetNext());
    if (after != nullptr && after != self) {
        after->GetDict().Put(kPrev, dict);
        dict.Put(kNext, after->GetDict());
    } else {
        if (GOBookmark* parent = self->GetParent()) parent->GetDict().Put(kLast, dict);
        dict.Remove(kNext);
    }
    Recount(unlinked);
    Unlink(unlinked);
    return unlinked;
}

GOBookmark* GONativeBookmarkImp::RemovePrevious() {
    GOBookmark* self = GetItem();
    GOBookmark* unlinked = Other(self, self->GetPrev());
    if (unlinked == nullptr) return nullptr;
    GADict dict = self->GetDict();
    GOBookmark* before = Other(unlinked, unlinked->GetPrev());
    if (before != nullptr && before != self) {
        before->GetDict().Put(kNext, dict);
        dict.Put(kPrev, before->GetDict());
    } else {
        if (GOBookmark* parent = self->GetParent()) parent->GetDict().Put(kFirst, dict);
        dict.Remove(kPrev);
    }
    Recount(unlinked);
    Unlink(unlinked);
    return unlinked;
}

GOBookmark* GONativeBookmarkImp::RemoveFirstChild() {
    GOBookmark* self = GetItem();
    GOBookmark* first = self->GetFirst();
    if (first == nullptr) return nullptr;
    if (GOBookmark* next = Other(first, first->GetNext())) {
        // Through the next sibling, which must name the first child as its
        // Prev; one that names another is mended first.
        if (next->GetPrev() != first) next->GetDict().Put(kPrev, first->GetDict());
        return next->GetImp()->RemovePrevious();
    }
    GADict dict = self->GetDict();
    dict.Remove(kFirst);
    dict.Remove(kLast);
    Recount(first);
    Unlink(first);
    return first;
}

GOBookmark* GONativeBookmarkImp::RemoveLastChild() {
    GOBookmark* self = GetItem();
    GOBookmark* last = LastChild(self);
    if (last == nullptr) return nullptr;
    if (GOBookmark* prev = Other(last, last->GetPrev())) {
        if (prev->GetNext() != last) prev->GetDict().Put(kNext, last->GetDict());
        return prev->GetImp()->RemoveNext();
    }
    GADict dict = self->GetDict();
    dict.Remove(kFirst);
    dict.Remove(kLast);
    Recount(last);
    Unlink(last);
    return last;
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
