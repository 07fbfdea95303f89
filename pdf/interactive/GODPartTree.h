#pragma once

#include <cstdint>

#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

// One node of a document-part tree, over its DPart dictionary.
class GODPartNode : public GRefCount {
public:
    GODPartNode(const GADoc& doc, const GADict& dict) : doc(doc), dict(dict) {}

    const GADict& GetDict() const { return dict; }

    // Takes the node apart and leaves the pages: every page of the node's
    // range below pageCount loses its DPart, the node its Start and End, and
    // the children, dissolved the same way last first, leave its DParts.
    // A cyclic or too deep tree gives the wrong-type error.
    void DissolveKeepingPages(int32_t pageCount);

    // The page indexes of the node's own Start and End (End defaults to
    // Start); false for a node without a Start page in the tree.
    bool GetPageRange(int32_t& first, int32_t& last) const;
    // Takes the page at offset from the range's start out of the range: the
    // range's ends move inwards, and a one-page range goes. Nothing for an
    // offset outside the range.
    void DropPage(int32_t offset);

    // The deepest tree DissolveKeepingPages walks.
    static constexpr int32_t kMaxDepth = 256;

private:
    GADoc doc;
    GADict dict;
};

// The document-part tree of a document: the catalog's DPartRoot.
class GODPartTree : public GRefCount {
public:
    // Reads the catalog's DPartRoot; without one, and with create, a new
    // empty root dictionary (indirect) that is not yet in the catalog.
    GODPartTree(const GADoc& doc, bool create);

    // Invalid when there is no root.
    const GADict& GetRootDict() const { return root; }
    // The root's DPartRootNode; null when it has none.
    GRef<GODPartNode> GetRootNode() const;
    // Walks the nodes depth first; every leaf whose DPM holds GTS_Managed
    // loses that entry. A cyclic or too deep tree gives the wrong-type
    // error.
    void RefreshManagedLeaves();

private:
    GADoc doc;
    GADict root;
};
