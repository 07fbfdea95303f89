#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "pdf/content/GOKeptObject.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GODocument;
class GODPartTree;
class GOPage;
struct GRect;

// One node of a document-part tree, over its DPart dictionary. The object
// factory keeps one node per dictionary; a parent holds its children. A node
// a host keeps in a GRef across a save (which drops the tree) has no parent
// and no siblings from then on, unless it holds them itself.
class GODPartNode : public GOKeptObject {
public:
    // A node over a stored dictionary; LoadChildren reads its children.
    GODPartNode(GODocument& document, const GADict& dict);
    // A node over a new DPart dictionary under parent (the root without one).
    GODPartNode(GODocument& document, const GADict& rootDict, GODPartNode* parent);
    ~GODPartNode() override;

    const GADict& GetDict() const { return dict; }
    int32_t GetDepth() const { return depth; }
    // The level name at the node's depth; empty past the level names.
    GString GetName() const;
    GRef<GODPartNode> GetParent() const { return GRef<GODPartNode>(parent); }
    int32_t GetChildCount() const { return static_cast<int32_t>(children.size()); }
    GRef<GODPartNode> GetChild(int32_t index) const;
    GODPartNode* GetNextSibling() const { return next; }
    GODPartNode* GetPreviousSibling() const { return previous; }
    bool IsLeaf() const { return children.empty(); }
    bool IsRecordNode() const;

    // Structure edits keep DParts in blocks of kBlockSize; the first edit of
    // a node whose DParts is laid out otherwise rewrites it so.
    GRef<GODPartNode> InsertChild(int32_t index);
    GRef<GODPartNode> AppendChild() { return InsertChild(GetChildCount()); }
    void RemoveChild(int32_t index, bool deletePages);
    // Drops the node's pages (deleted, or only unlinked) and every child.
    void Clear(bool deletePages);
    // Rebuilds the children from DParts. An element that is no child of this
    // node (its Parent names another, or it is listed twice) is left out.
    void LoadChildren();

    // The document page indexes of Start and End; false (both -1) without a
    // Start page in the document.
    bool GetPageRange(int32_t& first, int32_t& last) const;
    int32_t GetPageCount() const;
    int32_t GetPageIndex(int32_t offset) const;
    GRef<GOPage> GetPage(int32_t offset) const;
    void InsertPage(int32_t offset, const GRect& mediaBox);
    void SetPageRange(int32_t first, int32_t last);
    // The page at offset from Start is about to leave the document.
    void OnPageRemoved(int32_t offset);
    bool IsLastWithPages() const;

    // Metadata: every key of a given dictionary, and of all it reaches, must
    // be an XML NMTOKEN (1122401 with the key as context otherwise).
    bool HasMetadata() const;
    GADict GetMetadata() const;
    void SetMetadata(const GADict& metadata);
    void RemoveMetadata();
    bool HasManagedMetadata() const;
    GADict GetManagedMetadata() const;
    void SetManagedMetadata(const GADict& metadata);
    void RemoveManagedMetadata();
    bool HasSuspectMetadata() const;
    GADict GetSuspectMetadata() const;
    void SetSuspectMetadata(const GADict& metadata);
    void RemoveSuspectMetadata();
    // Moves every managed entry into the suspect dictionary.
    void DemoteManagedMetadata();
    bool IsManagedMetadataConfirmed() const { return confirmed; }
    void SetManagedMetadataConfirmed(bool value) { confirmed = value; }

    // Replaces the node's pages and content by a copy of source's, which may
    // be of another document: the pages of source's leaf-level nodes are
    // copied in order to the node's place (their inherited Resources,
    // MediaBox, CropBox and Rotate made their own), and source's dictionary
    // is copied over the node's, keeping the node's Parent. Copying a node
    // into itself or into its own subtree gives the wrong-type error before
    // anything changes.
    void CopyFrom(const GODPartNode& source);

    // Pre-order walk of a subtree, optionally only the nodes of one level
    // name.
    class Iterator {
    public:
        Iterator() = default;
        Iterator(const GRef<GODPartNode>& start, const GString& filter = GString());
        Iterator(const GRef<GODPartNode>& start, const GRef<GODPartNode>& at, const GString& filter);
        Iterator& operator++();
        Iterator& operator--();
        bool operator==(const Iterator& other) const { return current.Get() == other.current.Get(); }
        bool operator!=(const Iterator& other) const { return !(*this == other); }
        GRef<GODPartNode> operator*() const { return current; }
        GODPartNode* Get() const { return current.Get(); }

    private:
        bool Passes() const;
        void Forward();
        void Back();

        GRef<GODPartNode> start;
        GString filter;
        GRef<GODPartNode> current;
    };

    static constexpr int32_t kBlockSize = 8192;
    // The deepest tree read.
    static constexpr int32_t kMaxDepth = 128;

private:
    friend class GODPartTree;
    friend class GODPartLoad;
    GODPartTree* GetTree() const;
    void InsertIntoDParts(int32_t index, const GADict& child);
    void ReblockIfNeeded();
    void DetachPages();
    int32_t GetPrecedingLastPageIndex() const;
    void CheckMetadataKeys(const GADict& metadata) const;
    GADict GetOrCreateDPM();

    GODocument* document;
    GADict dict;
    int32_t depth = 0;
    GODPartNode* parent = nullptr;
    std::vector<GRef<GODPartNode>> children;
    GODPartNode* next = nullptr;
    GODPartNode* previous = nullptr;
    bool confirmed = false;
    // The node's own Parent lookup is under way (a Parent cycle meets it).
    bool resolving = false;
    // Listed among a parent's children.
    bool listed = false;
    // DParts is known to be in full blocks, in step with the children.
    bool blocked = false;
};

// The document-part tree of a document: the catalog's DPartRoot.
class GODPartTree : public GRefCount {
public:
    // Reads the catalog's DPartRoot; without one, and with create, a new
    // root dictionary (indirect) with a root node that is not yet in the
    // catalog. A Parent cycle or a too deep tree reads as no root node.
    GODPartTree(GODocument& document, bool create);
    ~GODPartTree() override;

    GODocument& GetDocument() const { return *document; }
    // Invalid when there is no root.
    const GADict& GetRootDict() const { return root; }
    const GADict& GetDPartRoot() const { return root; }
    GRef<GODPartNode> GetRootNode() const { return rootNode; }
    // The node of a DPart dictionary of this tree; null for another.
    GRef<GODPartNode> FindNode(const GADict& dict) const;

    const GArray<GString>& GetNodeNameList() const { return levelNames; }
    // Every name is checked first (1122400); nothing changes on a bad one.
    void SetNodeNameList(const GArray<GString>& names);
    bool HasRecordLevel() const;
    int32_t GetRecordLevel() const;
    void SetRecordLevel(uint32_t level);
    // Empty when RecordLevel is absent or outside the level names.
    GString GetRecordLevelName() const;
    // Empty without level names.
    GString GetLeafLevelName() const;
    // An XML NMTOKEN without leading or trailing blanks.
    static bool IsValidNodeName(const GString& name);

    // Every node whose metadata is not confirmed, in pre-order.
    void DemoteUnconfirmedMetadata();

private:
    GODocument* document;
    GRef<GODPartNode> rootNode;
    GADict root;
    GArray<GString> levelNames;
};
