/*
 * Mirrors the document part hierarchy under the catalog's DPartRoot as linked nodes. GODPartLoad
 * reads the stored arrays into nodes, which the object factory keeps by dictionary, so that a
 * dictionary met again leads to the same node. A parent holds references to its children, while
 * the links to parent and siblings are plain pointers. Inserting and removing children changes
 * both the links and the DParts arrays, and the page methods keep Start and End up to date. The
 * iterator walks a subtree in tree order; finding neighbouring pages, copying and demoting
 * metadata are built on it.
 */
#include "pdf/interactive/GODPartTree.h"

#include <libxml/tree.h>
#include <libxml/valid.h>

#include <memory>
#include <unordered_set>

#include "base/core/GBuffer.h"
#include "base/core/GExceptionContext.h"
#include "base/core/GRect.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kDPartRootNode("DPartRootNode");
const GName kDParts("DParts");
const GName kStart("Start");
const GName kEnd("End");
const GName kType("Type");
const GName kParent("Parent");
const GName kNodeNameList("NodeNameList");
const GName kRecordLevel("RecordLevel");
const GName kDPM("DPM");
const GName kGTSManaged("GTS_Managed");
const GName kGTSSuspect("GTS_Suspect");
const GName kDPartRoot("DPartRoot");
const GBuffer kDPartName("DPart");
const GBuffer kDPartRootName("DPartRoot");

constexpr int32_t kInvalidLevelName = 1122400;
constexpr int32_t kInvalidMetadataKey = 1122401;

struct KeyHash {
    size_t operator()(const GAObjectKey& key) const { return key.Hash(); }
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// UTF-8 bytes as an XML NMTOKEN, without blanks at either end.
bool IsNMToken(const GBuffer& utf8) {
    const int32_t length = utf8.GetLength();
    if (length == 0) return false;
    const char* text = utf8.GetData();
    if (IsBlank(text[0]) || IsBlank(text[length - 1])) return false;
    // An inner NUL would end the text libxml2 sees.
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == '\0') return false;
    // libxml2 reads up to a NUL, and neither a name's text nor a converted
    // buffer has one: a copy of its own is terminated, the caller's bytes
    // (a name's may be shared between threads) stay untouched.
    const GBuffer terminated(text, length);
    // xmlValidateNMToken answers 0 for a match. The second argument 0 allows no blanks around the
    // token. A name token may begin with a digit, so "1st" passes, while "a b" fails at the blank.
    return xmlValidateNMToken(reinterpret_cast<const xmlChar*>(terminated.GetCString()), 0) == 0;
}

GBuffer ToUTF8(const GString& text) {
    GBuffer utf8;
    text.ConvertTo(utf8, GEncoding::GetUTF8());
    return utf8;
}

// Compares identity, not contents: two equal dictionaries stored separately are different, and an
// invalid object is the same as nothing, not even another invalid one.
bool SameObject(const GAObject& a, const GAObject& b) {
    return a.IsValid() && b.IsValid() && GAObjectKey(a) == GAObjectKey(b);
}

class KeyContext : public GExceptionContext {
public:
    explicit KeyContext(const GName& key) : key(key) {}
    GLocalizedString GetMessage() const override {
        const GBuffer& bytes = key.GetText();
        return GLocalizedString(GString::FromUTF8(bytes.GetData(), bytes.GetLength()));
    }

private:
    GName key;
};

GOObjectFactory& Factory() { return *GOObjectFactory::GetInstance(); }

// The node the factory keeps for a DPart dictionary; null when none is.
GODPartNode* KeptNode(const GAObject& dict) {
    return static_cast<GODPartNode*>(Factory().FindKept(GOKeptKind::kDPartNode, dict));
}

// Keeps node under its dictionary, unless one is kept there already.
void KeepNode(GODPartNode* node) {
    if (node != nullptr) Factory().Keep(GOKeptKind::kDPartNode, node->GetDict(), node);
}

}  // namespace

// Reads the stored hierarchy: each node enters the cache before its Parent
// lookup, so a Parent chain that comes back to a node under way is a cycle.
class GODPartLoad {
public:
    // lister: the node whose DParts names dict, which a node without Parent
    // takes as its parent.
    static GRef<GODPartNode> Get(GODocument& document, const GADict& rootDict, const GADict& dict,
                                 int32_t hops, GODPartNode* lister, bool& cycle) {
        // hops counts the parents climbed, or is the depth when called for a DParts entry. The
        // limit ends chains that run too deep without meeting a node under way, and these are
        // reported through cycle as well.
        if (hops > GODPartNode::kMaxDepth) {
            cycle = true;
            throw GAExWrongObjectType();
        }
        if (GODPartNode* kept = KeptNode(dict)) {
            // A Parent chain back to a node under way is a cycle; a DParts
            // entry naming one is only no child of the lister.
            if (kept->resolving && lister == nullptr) {
                cycle = true;
                throw GAExWrongObjectType();
            }
            return GRef<GODPartNode>(kept);
        }
        GRef<GODPartNode> node(new GODPartNode(document, dict));
        KeepNode(node.Get());
        node->resolving = true;
        // Clears the flag when a throw leaves early; otherwise a node that is still kept would
        // look as if it were under way.
        struct Done {
            GODPartNode* node;
            ~Done() { node->resolving = false; }
        } done{node.Get()};
        // The stored Parent goes before the lister. A Parent naming the root dictionary, or none
        // at all when there is no lister, leaves the node at depth 0 with a null parent.
        const GAObject stored = dict.Get(kParent);
        if (stored.GetType() == kGANullType && lister != nullptr) {
            node->parent = lister;
            node->depth = lister->depth + 1;
        } else if (stored.GetType() != kGANullType && !SameObject(stored, rootDict)) {
            const GRef<GODPartNode> parent =
                Get(document, rootDict, GADict(stored), hops + 1, nullptr, cycle);
            node->parent = parent.Get();
            node->depth = parent->depth + 1;
            if (node->depth > GODPartNode::kMaxDepth) {
                cycle = true;
                throw GAExWrongObjectType();
            }
        }
        // Cleared before the children are read: a child whose Parent names this node finds it in
        // the cache and would otherwise take it for a cycle.
        node->resolving = false;
        Load(document, rootDict, *node, cycle);
        return node;
    }

    static void Load(GODocument& document, const GADict& rootDict, GODPartNode& node, bool& cycle) {
        // On a reload the children may live on in other hands and come back from the cache.
        // Without resetting listed, the check further down would skip them as already taken.
        for (const GRef<GODPartNode>& child : node.children) {
            child->listed = false;
            child->next = child->previous = nullptr;
        }
        node.children.clear();
        node.blocked = false;
        const GAObject parts = node.dict.Get(kDParts);
        if (!parts.IsValid() || parts.GetType() == kGANullType) return;
        const GAArray groups(parts);
        for (int32_t g = 0; g < groups.GetCount(); ++g) {
            const GAArray group(groups.Get(g));
            for (int32_t c = 0; c < group.GetCount(); ++c) {
                const GADict element(group.Get(c));
                GRef<GODPartNode> child = Get(document, rootDict, element, node.depth + 1, &node, cycle);
                // A child belongs to one parent: an entry whose Parent names another node, or a
                // second entry for the same child, is passed over. DParts and children can
                // therefore differ until ReblockIfNeeded rewrites the array.
                if (child->parent != &node || child->listed) continue;
                child->listed = true;
                if (!node.children.empty()) {
                    child->previous = node.children.back().Get();
                    node.children.back()->next = child.Get();
                }
                node.children.push_back(std::move(child));
            }
        }
    }
};

// ---- nodes

GODPartNode::GODPartNode(GODocument& document, const GADict& dict) : document(&document), dict(dict) {}

GODPartNode::GODPartNode(GODocument& document, const GADict& rootDict, GODPartNode* parent)
    : document(&document), dict(document.GetGADoc(), kGAIndirect), parent(parent) {
    depth = parent ? parent->depth + 1 : 0;
    GADoc doc = document.GetGADoc();
    dict.Put(kType, GAName(doc, kDPartName, kGADirect));
    dict.Put(kParent, parent ? GAObject(parent->dict) : GAObject(rootDict));
}

// A node a host still holds outlives its parent and siblings when a save
// drops the tree: it loses its links to them rather than keep them dangling.
GODPartNode::~GODPartNode() {
    for (const GRef<GODPartNode>& child : children)
        if (child->parent == this) child->parent = nullptr;
    if (next != nullptr && next->previous == this) next->previous = nullptr;
    if (previous != nullptr && previous->next == this) previous->next = nullptr;
}

GODPartTree* GODPartNode::GetTree() const { return document->Catalog().GetDPartTree().Get(); }

GString GODPartNode::GetName() const {
    const GODPartTree* tree = GetTree();
    // The depth is the index into the level names: with the names Job and Record, a node at depth
    // 1 is a Record and one at depth 2 has no name.
    if (tree == nullptr || depth >= tree->GetNodeNameList().GetCount()) return GString();
    return tree->GetNodeNameList()[depth];
}

GRef<GODPartNode> GODPartNode::GetChild(int32_t index) const {
    if (index < 0 || index >= GetChildCount()) throw GAExWrongObjectType();
    return children[static_cast<size_t>(index)];
}

bool GODPartNode::IsRecordNode() const {
    const GODPartTree* tree = GetTree();
    return tree != nullptr && tree->HasRecordLevel() && tree->GetRecordLevel() == depth;
}

// InsertIntoDParts and RemoveChild find an entry by division, block index / kBlockSize and place
// index % kBlockSize. That works only when the blocks are full and hold the children in order. One
// check per load is enough, since both methods keep that layout.
void GODPartNode::ReblockIfNeeded() {
    if (blocked) return;
    blocked = true;
    const GAObject parts = dict.Get(kDParts);
    if (parts.GetType() != kGAArrayType) return;
    const GAArray groups(parts);
    // Laid out in full blocks, in step with the children: nothing to do.
    bool inBlocks = true;
    int32_t seen = 0;
    for (int32_t g = 0; g < groups.GetCount() && inBlocks; ++g) {
        const GAObject group = groups.Get(g);
        if (group.GetType() != kGAArrayType) {
            inBlocks = false;
            break;
        }
        const int32_t count = GAArray(group).GetCount();
        // A short block is accepted only when no child is left for a later one. Empty blocks at
        // the end pass, as RemoveChild can leave them.
        if (count > kBlockSize || (count < kBlockSize && seen + count < GetChildCount())) inBlocks = false;
        for (int32_t c = 0; c < count && inBlocks; ++c) {
            if (seen + c >= GetChildCount() ||
                !SameObject(GAArray(group).Get(c), children[static_cast<size_t>(seen + c)]->dict))
                inBlocks = false;
        }
        seen += count;
    }
    if (inBlocks && seen == GetChildCount()) return;
    GADoc doc = dict.GetDoc();
    // The rewrite is made from children, so entries the load passed over drop out of DParts.
    GAArray rewritten(doc, kGAIndirect);
    GAArray block;
    for (size_t i = 0; i < children.size(); ++i) {
        if (i % kBlockSize == 0) {
            block = GAArray(doc, kGAIndirect);
            rewritten.Append(block);
        }
        block.Append(children[i]->dict);
    }
    dict.Put(kDParts, rewritten);
}

void GODPartNode::InsertIntoDParts(int32_t index, const GADict& child) {
    GADoc doc = dict.GetDoc();
    if (!dict.Has(kDParts)) dict.Put(kDParts, GAArray(doc, kGAIndirect));
    GAArray groups = dict.GetArray(kDParts);
    GAObject moving = child;
    // A block that grows past kBlockSize hands its last entry to the front of the next, until one
    // has room. With blocks of three, for illustration, putting x at index 1 of [a b c][d] gives
    // [a x b c], then c moves on: [a x b][c d].
    for (int32_t b = index / kBlockSize, at = index % kBlockSize;; ++b, at = 0) {
        if (b == groups.GetCount()) groups.Append(GAArray(doc, kGAIndirect));
        GAArray group = groups.GetArray(b);
        group.Insert(at, moving);
        if (group.GetCount() <= kBlockSize) return;
        moving = group.Get(kBlockSize);
        group.Remove(kBlockSize);
    }
}

GRef<GODPartNode> GODPartNode::InsertChild(int32_t index) {
    if (index < 0 || index > GetChildCount()) throw GAExWrongObjectType();
    // Must come before children changes, because it compares the stored array with the children.
    // An index equal to the child count is allowed and appends.
    ReblockIfNeeded();
    const GODPartTree* tree = GetTree();
    GRef<GODPartNode> child(new GODPartNode(*document, tree ? tree->GetRootDict() : GADict(), this));
    KeepNode(child.Get());
    InsertIntoDParts(index, child->dict);
    if (index < GetChildCount()) {
        child->next = children[static_cast<size_t>(index)].Get();
        child->next->previous = child.Get();
    }
    if (index > 0) {
        child->previous = children[static_cast<size_t>(index - 1)].Get();
        child->previous->next = child.Get();
    }
    child->listed = true;
    children.insert(children.begin() + index, child);
    return child;
}

void GODPartNode::RemoveChild(int32_t index, bool deletePages) {
    if (index < 0 || index >= GetChildCount()) throw GAExWrongObjectType();
    ReblockIfNeeded();
    const GRef<GODPartNode> child = children[static_cast<size_t>(index)];
    child->Clear(deletePages);
    if (child->next) child->next->previous = child->previous;
    if (child->previous) child->previous->next = child->next;
    child->next = child->previous = nullptr;
    child->listed = false;
    children.erase(children.begin() + index);
    GAArray groups = dict.GetArray(kDParts);
    const int32_t b = index / kBlockSize;
    groups.GetArray(b).Remove(index % kBlockSize);
    // Closes the gap by moving the first entry of each later block to the end of the one before.
    // With blocks of three, for illustration, removing b from [a b c][d e] gives [a c][d e] and
    // then [a c d][e]. A last block that runs empty stays in the array and is filled again by a
    // later insert.
    for (int32_t g = b; g + 1 < groups.GetCount(); ++g) {
        GAArray following = groups.GetArray(g + 1);
        if (following.GetCount() == 0) continue;
        groups.GetArray(g).Append(following.Get(0));
        following.Remove(0);
    }
}

void GODPartNode::DetachPages() {
    int32_t first = 0;
    int32_t last = 0;
    // The range is worked out from Start and End, so the pages' DPart entries have to go before
    // these two are removed.
    if (GetPageRange(first, last)) {
        const int32_t count = document->GetPageCount();
        for (int32_t i = first; i <= last && i < count; ++i) {
            GADict page = document->Pages().GetPageDict(i);
            if (page.IsValid()) page.Remove(GName("DPart"));
        }
    }
    dict.Remove(kStart);
    dict.Remove(kEnd);
}

void GODPartNode::Clear(bool deletePages) {
    int32_t first = 0;
    int32_t last = 0;
    if (deletePages && GetPageRange(first, last)) {
        // Pages go from last to first: for pages 4 to 6, the indices 6, 5 and 4. The range is read
        // again each time because removing a page can change Start and End, and the loop stops
        // once no range is left.
        for (int32_t n = last - first; n >= 0; --n) {
            if (!GetPageRange(first, last)) break;
            document->RemovePage(first + n);
        }
    } else {
        DetachPages();
    }
    // Taken from the back, so the indices still to come stay valid and no later block has entries
    // to move up.
    for (int32_t n = GetChildCount(); n-- > 0;) RemoveChild(n, deletePages);
}

void GODPartNode::LoadChildren() {
    const GODPartTree* tree = GetTree();
    // The flag is not looked at here: a cyclic or too deep hierarchy lets GAExWrongObjectType pass
    // to the caller, unlike in the tree's constructor.
    bool cycle = false;
    GODPartLoad::Load(*document, tree ? tree->GetRootDict() : GADict(), *this, cycle);
}

// ---- pages

bool GODPartNode::GetPageRange(int32_t& first, int32_t& last) const {
    first = last = -1;
    const GAObject start = dict.Get(kStart);
    if (start.GetType() != kGADictType) return false;
    const int32_t from = document->Pages().GetPageIndexOfDict(GADict(start));
    if (from < 0) return false;
    const GAObject end = dict.Get(kEnd);
    // A missing End, or one naming the same page as Start, means a single page. An End with a
    // negative index or one that lies before Start is treated likewise: Start at 7 and End at 3
    // give 7 to 7.
    int32_t to = from;
    if (end.GetType() == kGADictType && !SameObject(end, start)) {
        to = document->Pages().GetPageIndexOfDict(GADict(end));
        if (to < from) to = from;
    }
    first = from;
    last = to;
    return true;
}

int32_t GODPartNode::GetPageCount() const {
    int32_t first = 0;
    int32_t last = 0;
    return GetPageRange(first, last) ? last - first + 1 : 0;
}

int32_t GODPartNode::GetPageIndex(int32_t offset) const {
    int32_t first = 0;
    int32_t last = 0;
    if (!GetPageRange(first, last)) throw GAExWrongObjectType();
    return first + offset;
}

GRef<GOPage> GODPartNode::GetPage(int32_t offset) const {
    int32_t first = 0;
    int32_t last = 0;
    if (!GetPageRange(first, last)) return nullptr;
    const int32_t index = first + offset;
    if (index < 0 || index >= document->GetPageCount()) return nullptr;
    return document->GetPage(index);
}

int32_t GODPartNode::GetPrecedingLastPageIndex() const {
    const GODPartTree* tree = GetTree();
    if (tree == nullptr || !tree->GetRootNode()) return -1;
    // Starts on this node and steps back before the first test, so the node's own pages do not
    // count. InsertPage and CopyFrom add 1 to the answer, so -1 leads to index 0.
    Iterator it(tree->GetRootNode(), GRef<GODPartNode>(const_cast<GODPartNode*>(this)),
                tree->GetLeafLevelName());
    for (--it; it != Iterator(); --it) {
        int32_t first = 0;
        int32_t last = 0;
        if (it.Get()->GetPageRange(first, last)) return last;
    }
    return -1;
}

void GODPartNode::InsertPage(int32_t offset, const GRect& mediaBox) {
    int32_t first = 0;
    int32_t last = 0;
    const bool has = GetPageRange(first, last);
    const int32_t count = has ? last - first + 1 : 0;
    if (offset < 0 || offset > count) throw GAExWrongObjectType();
    // With pages 4 to 6, offset 0 inserts at 4, offset 1 at 5 and offset 3, the page count, at 7.
    // A node without pages takes its index from the pages before it.
    const int32_t index = has ? first + offset : GetPrecedingLastPageIndex() + 1;
    document->InsertNewPage(index, mediaBox);
    const GRef<GOPage> page = document->GetPage(index);
    if (count == 0) {
        dict.Put(kStart, page->GetDict());
        dict.Put(kEnd, page->GetDict());
    } else if (offset == 0) {
        // A single page may be given by Start alone. Its dictionary must become End before Start
        // moves to the new page, or the old page would fall out of the range.
        if (!dict.Has(kEnd)) dict.Put(kEnd, dict.Get(kStart));
        dict.Put(kStart, page->GetDict());
    } else if (offset == count) {
        dict.Put(kEnd, page->GetDict());
    }
    page->SetDPartNode(*this);
}

void GODPartNode::SetPageRange(int32_t first, int32_t last) {
    if (first < 0 || last < first) throw GAExWrongObjectType();
    for (int32_t i = first; i <= last; ++i) document->GetPage(i)->SetDPartNode(*this);
    dict.Put(kStart, document->GetPage(first)->GetDict());
    dict.Put(kEnd, document->GetPage(last)->GetDict());
}

// Expects to be called while the page still stands in the document: Start and End are resolved
// through page indices, and the neighbour is read at pos + 1 or pos - 1. For pages 4 to 6, offset
// 0 moves Start to 5, offset 2 moves End to 5 and offset 1 changes nothing.
void GODPartNode::OnPageRemoved(int32_t offset) {
    int32_t first = 0;
    int32_t last = 0;
    if (!GetPageRange(first, last)) return;
    const int32_t count = last - first + 1;
    const int32_t pos = first + offset;
    if (offset == 0) {
        if (count < 2) {
            dict.Remove(kStart);
            dict.Remove(kEnd);
        } else {
            dict.Put(kStart, document->Pages().GetPageDict(pos + 1));
        }
    } else if (offset == count - 1) {
        // Two pages leave one, for which Start alone is enough.
        if (count < 3)
            dict.Remove(kEnd);
        else
            dict.Put(kEnd, document->Pages().GetPageDict(pos - 1));
    }
}

bool GODPartNode::IsLastWithPages() const {
    const GODPartTree* tree = GetTree();
    if (tree == nullptr || !tree->GetRootNode()) return true;
    Iterator it(tree->GetRootNode(), GRef<GODPartNode>(const_cast<GODPartNode*>(this)),
                tree->GetLeafLevelName());
    for (++it; it != Iterator(); ++it)
        if (it.Get()->GetPageCount() != 0) return false;
    return true;
}

// ---- metadata

void GODPartNode::CheckMetadataKeys(const GADict& metadata) const {
    // Every dictionary and array reachable, each indirect one once.
    std::unordered_set<GAObjectKey, KeyHash> seen;
    std::vector<GAObject> pending{metadata};
    while (!pending.empty()) {
        const GAObject object = pending.back();
        pending.pop_back();
        // Marking indirect objects ends the walk on references that run in a circle. Direct
        // objects stand in one place and need no mark.
        if (object.IsIndirect() && !seen.insert(GAObjectKey(object)).second) continue;
        if (object.GetType() == kGADictType) {
            GADictIterator entries{GADict(object)};
            GName key;
            GAObject value;
            while (entries.Next(key, value)) {
                if (!IsNMToken(key.GetText())) {
                    // The record is in place while the exception is made, and Pop takes it off as
                    // the throw unwinds, so later errors do not name this key.
                    GExceptionContext::PushRecord(std::make_unique<KeyContext>(key));
                    struct Pop {
                        ~Pop() { GExceptionContext::Pop(); }
                    } pop;
                    throw GOSimpleException(kInvalidMetadataKey);
                }
                pending.push_back(value);
            }
        } else if (object.GetType() == kGAArrayType) {
            const GAArray list(object);
            for (int32_t i = 0; i < list.GetCount(); ++i) pending.push_back(list.Get(i));
        }
    }
}

bool GODPartNode::HasMetadata() const { return dict.Has(kDPM); }
GADict GODPartNode::GetMetadata() const { return dict.GetDict(kDPM); }

void GODPartNode::SetMetadata(const GADict& metadata) {
    // Checked before the entry is written, so a bad key leaves the old metadata in place.
    CheckMetadataKeys(metadata);
    dict.Put(kDPM, metadata);
}

void GODPartNode::RemoveMetadata() { dict.Remove(kDPM); }

GADict GODPartNode::GetOrCreateDPM() {
    if (!dict.Has(kDPM)) dict.Put(kDPM, GADict(dict.GetDoc(), kGAIndirect));
    return dict.GetDict(kDPM);
}

bool GODPartNode::HasManagedMetadata() const { return HasMetadata() && GetMetadata().Has(kGTSManaged); }
bool GODPartNode::HasSuspectMetadata() const { return HasMetadata() && GetMetadata().Has(kGTSSuspect); }

GADict GODPartNode::GetManagedMetadata() const {
    return HasManagedMetadata() ? GetMetadata().GetDict(kGTSManaged) : GADict();
}

GADict GODPartNode::GetSuspectMetadata() const {
    return HasSuspectMetadata() ? GetMetadata().GetDict(kGTSSuspect) : GADict();
}

void GODPartNode::SetManagedMetadata(const GADict& metadata) {
    // Runs before GetOrCreateDPM, so that a refused key does not leave a new, empty DPM behind.
    CheckMetadataKeys(metadata);
    GetOrCreateDPM().Put(kGTSManaged, metadata);
}

void GODPartNode::SetSuspectMetadata(const GADict& metadata) {
    CheckMetadataKeys(metadata);
    GetOrCreateDPM().Put(kGTSSuspect, metadata);
}

void GODPartNode::RemoveManagedMetadata() {
    if (HasMetadata()) GetMetadata().Remove(kGTSManaged);
}

void GODPartNode::RemoveSuspectMetadata() {
    if (HasMetadata()) GetMetadata().Remove(kGTSSuspect);
}

void GODPartNode::DemoteManagedMetadata() {
    if (!HasManagedMetadata()) return;
    GADict managed = GetManagedMetadata();
    GADict dpm = GetMetadata();
    if (!dpm.Has(kGTSSuspect)) dpm.Put(kGTSSuspect, GADict(dict.GetDoc(), kGAIndirect));
    GADict suspect = dpm.GetDict(kGTSSuspect);
    // Keys first: the entries are removed while they move.
    std::vector<GName> keys;
    {
        GADictIterator entries(managed);
        GName key;
        while (entries.NextKey(key)) keys.push_back(key);
    }
    for (const GName& key : keys) {
        const GAObject value = managed.Get(key);
        managed.Remove(key);
        // A key already in the suspect dictionary is overwritten: managed with A and B and suspect
        // with B and C end as suspect with A, B and C, where B has the managed value.
        suspect.Put(key, value);
    }
    dpm.Remove(kGTSManaged);
}

// ---- copy

namespace {

const GName kResources("Resources");
const GName kMediaBox("MediaBox");
const GName kCropBox("CropBox");
const GName kRotate("Rotate");
const GName kDPartKey("DPart");

// The value of an inheritable page attribute, from the page or the nearest
// page-tree node above it; null when none has it.
GAObject Inherited(const GADict& page, const GName& key) {
    GADict node = page;
    // The nearest value wins, and the page itself is asked first. The step limit ends the walk on
    // a Parent chain that runs in a circle.
    for (int32_t depth = 0; depth <= GODPartNode::kMaxDepth; ++depth) {
        if (node.Has(key)) return node.Get(key);
        const GAObject up = node.Get(kParent);
        if (up.GetType() != kGADictType) break;
        node = GADict(up);
    }
    return GAObject();
}

// A deep copy that puts chosen objects, known by identity, in place of
// others: an indirect replacement is shared.
class ReplaceByIdentity : public GADeepCloneStrategy {
public:
    void Set(const GAObject& from, const GAObject& to) { replacements[GAObjectKey(from)] = to; }
    int32_t DecideElement(const GAObject& element) override {
        return element.IsValid() && replacements.count(GAObjectKey(element)) ? GACloneDecision::kReplace
                                                                             : GACloneDecision::kCopy;
    }
    int32_t DecideEntry(const GName&, const GAObject& value) override { return DecideElement(value); }
    // Meant for objects that DecideElement has marked for replacing; the index operator would add
    // an empty entry for any other.
    GAObject ReplaceElement(const GAObject& element) override { return replacements[GAObjectKey(element)]; }
    GAObject ReplaceEntry(const GName&, const GAObject& value) override { return ReplaceElement(value); }

private:
    std::unordered_map<GAObjectKey, GAObject, KeyHash> replacements;
};

}  // namespace

void GODPartNode::CopyFrom(const GODPartNode& source) {
    const bool sameDocument = dict.GetDoc().GetDocImp() == source.dict.GetDoc().GetDocImp();
    if (sameDocument) {
        // Refuses a source that is this node or one above it, before Clear drops anything, since
        // the source would then contain the target of its own copy.
        int32_t hops = 0;
        for (const GODPartNode* node = this; node != nullptr && hops <= kMaxDepth;
             node = node->parent, ++hops)
            if (node == &source || SameObject(node->dict, source.dict)) throw GAExWrongObjectType();
    }
    Clear(true);
    GADoc target = dict.GetDoc();
    int32_t at = GetPrecedingLastPageIndex() + 1;
    ReplaceByIdentity pageCopies;
    const GODPartTree* sourceTree = source.GetTree();
    const GString leafName = sourceTree ? sourceTree->GetLeafLevelName() : GString();
    const GRef<GODPartNode> start(const_cast<GODPartNode*>(&source));
    for (Iterator it(start, leafName); it != Iterator(); ++it) {
        const GODPartNode* leaf = it.Get();
        const int32_t count = leaf->GetPageCount();
        for (int32_t i = 0; i < count; ++i) {
            // GetPage works out the range anew each turn, so pages inserted ahead of the source in
            // the same document do not shift what is read.
            const GRef<GOPage> page = leaf->GetPage(i);
            if (!page) break;
            const GADict from = page->GetDict();
            document->InsertNewPage(at, page->GetPageBox(GOPage::kMediaBox));
            GADict made = document->Pages().GetPageDict(at);
            // Parent and DPart are kept out, as following them would pull the source's page tree
            // and part hierarchy into the copy.
            GAPartialCloneStrategy strategy;
            if (from.Get(kParent).IsValid()) strategy.ExcludeObject(from.Get(kParent));
            if (from.Get(kDPartKey).IsValid()) strategy.ExcludeObject(from.Get(kDPartKey));
            // References back to the page lead to its copy.
            strategy.Register(from, made);
            GADictIterator entries(from);
            GName key;
            GAObject value;
            while (entries.Next(key, value)) {
                if (key == kParent || key == kDPartKey) continue;
                value.Clone(strategy, target);
                made.Put(key, value);
            }
            // The copy has another place in the page tree, so what the source page inherits from
            // above must be written onto the copy itself. Entries the page holds directly were
            // copied in the loop before.
            for (const GName& key : {kResources, kMediaBox, kCropBox, kRotate}) {
                if (from.Has(key)) continue;
                GAObject value = Inherited(from, key);
                if (!value.IsValid() || value.GetType() == kGANullType) continue;
                value.Clone(strategy, target);
                made.Put(key, value);
            }
            pageCopies.Set(from, made);
            ++at;
        }
    }
    // The node dictionary: every entry but Parent, source pages replaced by
    // their copies, the source node's own dictionary by this one.
    pageCopies.Set(source.dict, dict);
    ReplaceByIdentity& replace = pageCopies;
    GADictIterator entries(source.dict);
    GName key;
    GAObject value;
    while (entries.Next(key, value)) {
        if (key == kParent) continue;
        // The strategy decides the members; the entries themselves here.
        if (replace.DecideEntry(key, value) == GACloneDecision::kReplace) {
            dict.Put(key, replace.ReplaceEntry(key, value));
            continue;
        }
        value.Clone(replace, target);
        dict.Put(key, value);
    }
    // So far just dictionaries were copied; the child nodes must exist before the walk below can
    // reach their pages.
    LoadChildren();
    // Back links of the copied pages.
    const GODPartTree* tree = GetTree();
    const GString ownLeaf = tree ? tree->GetLeafLevelName() : GString();
    for (Iterator it(GRef<GODPartNode>(this), ownLeaf); it != Iterator(); ++it) {
        GODPartNode* leaf = it.Get();
        for (int32_t i = 0; i < leaf->GetPageCount(); ++i)
            if (const GRef<GOPage> page = leaf->GetPage(i)) page->SetDPartNode(*leaf);
    }
}

// ---- iteration

GODPartNode::Iterator::Iterator(const GRef<GODPartNode>& start, const GString& filter)
    : start(start), filter(filter), current(start) {
    if (current && !Passes()) ++*this;
}

GODPartNode::Iterator::Iterator(const GRef<GODPartNode>& start, const GRef<GODPartNode>& at,
                                const GString& filter)
    : start(start), filter(filter), current(at) {
    // Here the position is given, so a node that fails the filter ends the iteration at once
    // instead of moving on to the next match.
    if (current && !filter.IsEmpty() && current->GetName() != filter) current = nullptr;
}

bool GODPartNode::Iterator::Passes() const { return filter.IsEmpty() || current->GetName() == filter; }

// Parents come before their children. For a root with A and B, where A has a1 and a2, the order is
// root, A, a1, a2, B: from a2 the climb reaches A, whose next is B. Reaching start on the climb
// ends the walk, so siblings of start are not visited.
void GODPartNode::Iterator::Forward() {
    GODPartNode* node = current.Get();
    if (!node->children.empty()) {
        current = node->children.front();
        return;
    }
    if (node == start.Get()) {
        current = nullptr;
        return;
    }
    while (node->next == nullptr) {
        node = node->parent;
        if (node == nullptr || node == start.Get()) {
            current = nullptr;
            return;
        }
    }
    current = GRef<GODPartNode>(node->next);
}

// The reverse of Forward: in the same example the node before B is a2, the last descendant of A,
// and the node before a1 is its parent A. start comes first in the order, so stepping back from it
// ends the walk.
void GODPartNode::Iterator::Back() {
    GODPartNode* node = current.Get();
    if (node == start.Get()) {
        current = nullptr;
        return;
    }
    if (node->previous) {
        node = node->previous;
        while (!node->children.empty()) node = node->children.back().Get();
    } else {
        node = node->parent;
    }
    current = GRef<GODPartNode>(node);
}

GODPartNode::Iterator& GODPartNode::Iterator::operator++() {
    // An ended iterator stays ended. Nodes the filter rejects are walked through, so their
    // children can still be found.
    while (current) {
        Forward();
        if (current && Passes()) break;
    }
    return *this;
}

GODPartNode::Iterator& GODPartNode::Iterator::operator--() {
    while (current) {
        Back();
        if (current && Passes()) break;
    }
    return *this;
}

// ---- tree

GODPartTree::GODPartTree(GODocument& document, bool create) : document(&document) {
    GADict catalog = document.GetGADoc().GetRoot();
    if (catalog.Has(kDPartRoot)) {
        root = catalog.GetDict(kDPartRoot);
        bool cycle = false;
        try {
            rootNode = GODPartLoad::Get(document, root, root.GetDict(kDPartRootNode), 0, nullptr, cycle);
        } catch (const GAExWrongObjectType&) {
            // A cyclic or too deep hierarchy leaves the tree without a root node, and the level
            // names are still read; any other wrong type is passed on to the caller.
            if (!cycle) throw;
            rootNode = nullptr;
        }
        const GAObject names = root.Get(kNodeNameList);
        if (names.IsValid() && names.GetType() != kGANullType) {
            const GAArray list(names);
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                const GBuffer bytes = GAName(list.Get(i)).GetBytes();
                levelNames.Append(GString::FromUTF8(bytes.GetData(), bytes.GetLength()));
            }
        }
    } else if (create) {
        root = GADict(document.GetGADoc(), kGAIndirect);
        root.Put(kType, GAName(document.GetGADoc(), kDPartRootName, kGADirect));
        // The root node has no parent node; the root dictionary is stored as its Parent instead.
        // This constructor does not enter the new root dictionary in the catalog.
        rootNode = GRef<GODPartNode>(new GODPartNode(document, root, nullptr));
        KeepNode(rootNode.Get());
        root.Put(kDPartRootNode, rootNode->GetDict());
    }
}

GODPartTree::~GODPartTree() = default;

GRef<GODPartNode> GODPartTree::FindNode(const GADict& dict) const {
    if (!rootNode) return nullptr;
    GODPartNode* node = KeptNode(dict);
    if (node == nullptr) return nullptr;
    // Only nodes that hang from this tree's root.
    const GODPartNode* top = node;
    for (int32_t hops = 0; top->parent != nullptr && hops <= GODPartNode::kMaxDepth; ++hops)
        top = top->parent;
    return top == rootNode.Get() ? GRef<GODPartNode>(node) : nullptr;
}

bool GODPartTree::IsValidNodeName(const GString& name) { return IsNMToken(ToUTF8(name)); }

void GODPartTree::SetNodeNameList(const GArray<GString>& names) {
    // All names are checked before any is written, so one bad name leaves the list as it was.
    // levelNames is set along with the dictionary because GetName reads it instead of the stored
    // array.
    for (int32_t i = 0; i < names.GetCount(); ++i)
        if (!IsValidNodeName(names[i])) throw GOSimpleException(kInvalidLevelName);
    GADoc doc = root.GetDoc();
    GAArray list(doc, kGAIndirect);
    for (int32_t i = 0; i < names.GetCount(); ++i) list.Append(GAName(doc, ToUTF8(names[i]), kGADirect));
    root.Put(kNodeNameList, list);
    levelNames = names;
}

bool GODPartTree::HasRecordLevel() const { return root.IsValid() && root.Has(kRecordLevel); }

int32_t GODPartTree::GetRecordLevel() const { return root.GetNumber(kRecordLevel).GetInt(); }

void GODPartTree::SetRecordLevel(uint32_t level) {
    root.Put(kRecordLevel, GANumber(root.GetDoc(), kGADirect, static_cast<double>(level)));
}

GString GODPartTree::GetRecordLevelName() const {
    if (!HasRecordLevel()) return GString();
    const GAObject value = root.Get(kRecordLevel);
    if (value.GetType() != kGANumberType) return GString();
    // Read as 64 bits and checked against the list before the cast, so a negative level or one
    // past the last name gives an empty name.
    const int64_t level = GANumber(value).GetInt64();
    if (level < 0 || level >= levelNames.GetCount()) return GString();
    return levelNames[static_cast<int32_t>(level)];
}

GString GODPartTree::GetLeafLevelName() const {
    // The last name stands for the leaf level. With no names the result is empty, which the
    // iterator takes as no filter, so such walks visit nodes of all levels.
    return levelNames.GetCount() == 0 ? GString() : levelNames[levelNames.GetCount() - 1];
}

void GODPartTree::DemoteUnconfirmedMetadata() {
    // Runs without a filter, so nodes at all levels are looked at; a missing root node gives an
    // ended iterator at once. Demoting changes metadata and leaves the links being walked intact.
    for (GODPartNode::Iterator it(rootNode); it != GODPartNode::Iterator(); ++it)
        if (!it.Get()->IsManagedMetadataConfirmed()) it.Get()->DemoteManagedMetadata();
}
