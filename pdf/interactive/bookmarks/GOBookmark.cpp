/*
 * Gives each outline dictionary one shared bookmark object, through which callers read, edit and
 * walk the outline. Following a link takes the dictionary entry to Of, which asks the object
 * factory for the kept item or makes and registers one; the same dictionary thus gives the same
 * pointer, and repeats in a chain are found by comparing addresses. Plain entries are read and
 * written here, while the open state, flags, color and tree links are changed by the
 * implementation in imp. GOBookmarkWalk builds on the same navigation to list a whole tree.
 */
#include "pdf/interactive/bookmarks/GOBookmark.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/interactive/bookmarks/GONativeBookmarkImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kA("A");
const GName kC("C");
const GName kF("F");
const GName kCount("Count");
const GName kDest("Dest");
const GName kFirst("First");
const GName kLast("Last");
const GName kNext("Next");
const GName kPrev("Prev");
const GName kParent("Parent");
const GName kTitle("Title");
const GName kType("Type");
const GBuffer kOutlines("Outlines");

// The item under key of a kept item.
GOBookmark* Linked(const GOBookmark& item, const GName& key) {
    item.CheckKept();
    const GAObject value = item.GetDict().Get(key);
    if (!value.IsValid() || value.GetType() != kGADictType) return nullptr;
    return GOBookmark::Of(value);
}

std::unique_ptr<GOBookmarkImp> MakeImp(GOBookmark* item) {
    // The factory may answer null, and the native implementation then steps in, so the other
    // methods use imp without testing it.
    if (std::unique_ptr<GOBookmarkImp> made = GOObjectImpFactory::GetInstance()->CreateBookmarkImp(item))
        return made;
    return std::make_unique<GONativeBookmarkImp>(item);
}

// The item the factory keeps for item's dictionary: item, unless another
// was kept there first; null outside a document.
GOBookmark* Kept(GOObjectFactory& factory, GOBookmark* item) {
    return static_cast<GOBookmark*>(factory.Keep(GOKeptKind::kBookmark, item->GetDict(), item));
}

}  // namespace

// imp is declared before dict and so is initialized first: an implementation may store the item's
// pointer while being made, but must not read the item's dictionary yet.
GOBookmark::GOBookmark(const GADict& dict) : imp(MakeImp(this)), dict(dict) {}

GOBookmark::GOBookmark(const GADoc& doc, const GString& title) : imp(MakeImp(this)), dict(doc, kGAIndirect) {
    dict.Put(kTitle, GAString(doc, title, kGADirect));
}

GOBookmark::GOBookmark(const GADoc& doc) : imp(MakeImp(this)), dict(doc, kGAIndirect) {
    dict.Put(kType, GAName(doc, kOutlines, kGADirect));
}

GOBookmark::GOBookmark(const GOBookmark& other, GOCloneStrategy* strategy)
    : GOObject(other), GOKeptObject(other), imp(MakeImp(this)), dict(other.dict) {
    GAObject copy = dict;
    strategy->CloneObject(copy, true);
    dict = GADict(copy);
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) Kept(*factory, this);
}

GOBookmark::~GOBookmark() = default;

GOBookmark* GOBookmark::Of(const GAObject& dict) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    try {
        if (!dict.IsValid() || dict.GetType() != kGADictType || !dict.GetDoc().IsValid()) return nullptr;
        if (GOKeptObject* kept = factory->FindKept(GOKeptKind::kBookmark, dict))
            return static_cast<GOBookmark*>(kept);
        // Made outside the factory's lock: the item asks for its
        // implementation.
        GRef<GOBookmark> made = GMakeRef<GOBookmark>(GADict(dict));
        // The reference in made ends on return, so the answered item lives on by the factory's
        // own. If another item was kept for the dictionary in the meantime, that one is answered
        // and this one goes away.
        return Kept(*factory, made.Get());
    } catch (const GAException&) {
        return nullptr;
    }
}

GOBookmark* GOBookmark::Create(const GADoc& doc, const GString& title) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    GRef<GOBookmark> made = GMakeRef<GOBookmark>(doc, title);
    return Kept(*factory, made.Get());
}

GOBookmark* GOBookmark::OutlinesOf(GODocument& document, bool create) {
    return Of(document.Viewer().GetOutlinesDict(create));
}

const GOObjectKindSet& GOBookmark::GetKindSet() const {
    static const GOObjectKindSet kinds = GOObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kBookmark);
    return kinds;
}

GOObject* GOBookmark::Clone(GOCloneStrategy* strategy) {
    CheckKept();
    GAObject copy = dict;
    if (strategy == nullptr || !strategy->CloneObject(copy, false) || copy.IsSame(dict)) return this;
    auto* made = new GOBookmark(GADict(copy));
    made->CopySelection(*this);
    return made;
}

void GOBookmark::Accept(GOVisitor* visitor) {
    CheckKept();
    try {
        visitor->Visit(*this);
    } catch (const GException&) {
        GExceptionHandler* handler = visitor->GetExceptionHandler();
        if (handler == nullptr) throw;
        // Handle takes no argument, but it is called inside the catch block, where the exception
        // is still the current one.
        handler->Handle();
    }
}

GOBookmark* GOBookmark::GetFirst() const { return Linked(*this, kFirst); }
GOBookmark* GOBookmark::GetLast() const { return Linked(*this, kLast); }
GOBookmark* GOBookmark::GetNext() const { return Linked(*this, kNext); }
GOBookmark* GOBookmark::GetPrev() const { return Linked(*this, kPrev); }
GOBookmark* GOBookmark::GetParent() const { return Linked(*this, kParent); }

GOBookmark* GOBookmark::GetChild(int32_t index) const {
    CheckKept();
    if (index < 0) return nullptr;
    std::unordered_set<const GOBookmark*> seen;
    GOBookmark* child = GetFirst();
    for (int32_t i = 0; child != nullptr; ++i) {
        // The repeat test comes before the index test, so a looping chain is never counted round.
        // With A, B and B's Next leading back to A, index 1 gives B, while index 2 meets A again
        // and gives null.
        if (!seen.insert(child).second) return nullptr;
        if (i == index) return child;
        child = child->GetNext();
    }
    return nullptr;
}

int32_t GOBookmark::GetCount() const {
    CheckKept();
    const GAObject count = dict.Get(kCount);
    if (!count.IsValid() || count.GetType() == kGANullType) return 0;
    return GANumber(count).GetInt();
}

// An item without Count reads as 0 and so as open; a Count of -3 means closed.
bool GOBookmark::IsOpen() const { return GetCount() >= 0; }

void GOBookmark::SetOpen(bool open) {
    CheckKept();
    imp->SetOpen(open);
}

void GOBookmark::GetTitle(GString& title) const {
    CheckKept();
    const GAObject value = dict.Get(kTitle);
    if (value.IsValid() && value.GetType() == kGAStringType)
        GAString(value).GetText(title);
    else
        title = GString();
}

GAObject GOBookmark::GetDest() const {
    CheckKept();
    return dict.Get(kDest);
}

void GOBookmark::SetDest(const GAObject& dest) {
    CheckKept();
    dict.Remove(kA);
    dict.Put(kDest, dest);
}

void GOBookmark::RemoveDest() {
    CheckKept();
    dict.Remove(kDest);
}

GAObject GOBookmark::GetAction() const {
    CheckKept();
    return dict.Get(kA);
}

void GOBookmark::SetAction(const GAObject& action) {
    CheckKept();
    dict.Remove(kDest);
    dict.Put(kA, action);
}

void GOBookmark::RemoveAction() {
    CheckKept();
    dict.Remove(kA);
}

int32_t GOBookmark::GetFlags() const {
    CheckKept();
    const GAObject flags = dict.Get(kF);
    if (!flags.IsValid() || flags.GetType() != kGANumberType) return 0;
    return GANumber(flags).GetInt();
}

void GOBookmark::SetFlags(int32_t flags) {
    CheckKept();
    imp->SetFlags(flags);
}

// GetFlags does the released check here. Flags 3 with mask 1 leave 2.
void GOBookmark::ClearFlags(int32_t mask) { imp->SetFlags(GetFlags() & ~mask); }

void GOBookmark::GetColor(GORGBValue& color) const {
    CheckKept();
    // Black is set first and the parts are gathered in rgb, so a bad third part leaves plain black
    // and not a mix.
    color.SetRGB(0, 0, 0);
    const GAObject value = dict.Get(kC);
    if (!value.IsValid() || value.GetType() != kGAArrayType) return;
    const GAArray c(value);
    if (c.GetCount() != 3) return;
    double rgb[3];
    for (int32_t i = 0; i < 3; ++i) {
        const GAObject part = c.Get(i);
        if (!part.IsValid() || part.GetType() != kGANumberType) return;
        rgb[i] = GANumber(part).GetValue();
    }
    color.SetRGB(rgb[0], rgb[1], rgb[2]);
}

void GOBookmark::SetColor(const GORGBValue& color) {
    CheckKept();
    imp->SetColor(color);
}

void GOBookmark::AppendChild(GOBookmark* item) {
    CheckKept();
    CheckKept(item);
    imp->AppendChild(item);
}

void GOBookmark::PrependChild(GOBookmark* item) {
    CheckKept(item);
    // Going before the first child makes item the new first; without children, appending comes to
    // the same. GetFirst also checks this item, which is why only the argument is checked above.
    if (GOBookmark* first = GetFirst())
        first->InsertBefore(item);
    else
        AppendChild(item);
}

void GOBookmark::InsertBefore(GOBookmark* item) {
    CheckKept();
    CheckKept(item);
    imp->InsertBefore(item);
}
void GOBookmark::InsertAfter(GOBookmark* item) {
    CheckKept();
    CheckKept(item);
    imp->InsertAfter(item);
}
GOBookmark* GOBookmark::DetachNext() {
    CheckKept();
    return imp->RemoveNext();
}
GOBookmark* GOBookmark::DetachPrev() {
    CheckKept();
    return imp->RemovePrevious();
}
GOBookmark* GOBookmark::DetachFirstChild() {
    CheckKept();
    return imp->RemoveFirstChild();
}
GOBookmark* GOBookmark::DetachLastChild() {
    CheckKept();
    return imp->RemoveLastChild();
}

bool GOBookmark::MoveChildrenTo(GOBookmark* target) {
    CheckKept(target);
    // Each child moves once; a chain that gives one back ends the move.
    std::unordered_set<const GOBookmark*> moved;
    // First is read anew on each pass, because taking a child out moves it on. The target should
    // be another item: children appended to this same one come up as first again, and the repeat
    // answers false.
    while (GOBookmark* first = GetFirst()) {
        if (!moved.insert(first).second) return false;
        GOBookmark* taken = DetachFirstChild();
        if (taken == nullptr) return false;
        target->AppendChild(taken);
        if (GetFirst() == first) return false;
    }
    return true;
}

void GOBookmark::RemoveAllChildren() {
    std::unordered_set<const GOBookmark*> removed;
    while (GOBookmark* first = GetFirst()) {
        if (!removed.insert(first).second) return;
        DetachFirstChild();
        // A first child that is still there after being taken out would keep the loop from
        // advancing.
        if (GetFirst() == first) return;
    }
}

// The size of path is the depth of current, which joins path only when its own children are
// entered. An empty path means that the walk is over or had no root.
struct GOBookmarkWalk::State {
    // The items whose children are being given, the root first; held, so
    // that a walk across a save finds them released rather than gone.
    std::vector<GRef<GOBookmark>> path;
    // The item given last; null before the first.
    GRef<GOBookmark> current;
    std::unordered_set<const GOBookmark*> seen;
    bool started = false;
};

GOBookmarkWalk::GOBookmarkWalk(GOBookmark* root) : state(std::make_unique<State>()) {
    if (root == nullptr) return;
    state->path.emplace_back(root);
    // With the root marked as seen, a link from below that leads back to it is never given as an
    // item.
    state->seen.insert(root);
}

GOBookmarkWalk::~GOBookmarkWalk() = default;

// Take a root with children A and B, where A has the child A1. The first call gives A at depth 1;
// the second enters A and gives A1 at depth 2; the third finds nothing after A1, goes up to A and
// gives its sibling B at depth 1; the fourth ends the walk.
GOBookmark* GOBookmarkWalk::Next() {
    State& s = *state;
    if (s.path.empty()) return nullptr;
    // First the current item's children, then its siblings, then those of
    // the items above it.
    GOBookmark* candidate = nullptr;
    if (!s.started) {
        s.started = true;
        candidate = s.path.back()->GetFirst();
    } else if (s.current != nullptr) {
        candidate = s.current->GetFirst();
        if (candidate != nullptr && !s.seen.count(candidate)) {
            s.path.push_back(s.current);
        } else {
            candidate = s.current->GetNext();
        }
    }
    while (candidate == nullptr || s.seen.count(candidate)) {
        // Only the root is left on the path, and its own siblings lie outside the walk. Clearing
        // the path makes later calls answer null at once.
        if (s.path.size() <= 1) {
            s.path.clear();
            s.current = nullptr;
            return nullptr;
        }
        // This is a copy and not a reference into path, since pop_back destroys the element while
        // the item is still needed for its Next.
        const GRef<GOBookmark> up = s.path.back();
        s.path.pop_back();
        candidate = up->GetNext();
    }
    s.seen.insert(candidate);
    s.current.Reset(candidate);
    return candidate;
}

// Meaningful only after Next gave an item: before the first call a walk with a root already
// answers 1, and after the end it answers 0.
int32_t GOBookmarkWalk::GetDepth() const { return static_cast<int32_t>(state->path.size()); }
