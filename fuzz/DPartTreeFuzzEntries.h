#pragma once

// The document-part fuzz entry: fuzzed bytes opened as a graphics document,
// its DPartRoot read and walked (each node once, every name, range and
// metadata read), edited once (a child inserted and metadata set and
// demoted), walked again and saved. Runs on a small stack.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODPartTree.h"

namespace vandrelfuzz {

template <class F>
void DPartTolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

// Walks the tree from root; false when a node came twice or the walk did
// not end within the nodes the file can hold.
inline bool WalkDParts(const GRef<GODPartNode>& root, size_t limit) {
    std::set<GODPartNode*> seen;
    for (GODPartNode::Iterator it(root); it != GODPartNode::Iterator(); ++it) {
        GODPartNode* node = it.Get();
        if (!seen.insert(node).second || seen.size() > limit) return false;
        DPartTolerant([&] { (void)node->GetName(); });
        DPartTolerant([&] { (void)node->IsRecordNode(); });
        DPartTolerant([&] { (void)node->GetPageCount(); });
        DPartTolerant([&] { (void)node->GetManagedMetadata(); });
        DPartTolerant([&] { (void)node->GetSuspectMetadata(); });
    }
    return true;
}

struct DPartRun {
    std::string path;
    std::string saved;
    size_t limit = 0;
    bool ok = true;
};

inline void* RunDParts(void* argument) {
    auto* run = static_cast<DPartRun*>(argument);
    try {
        GODocument doc{GPathName(run->path.c_str())};
        GRef<GODPartTree> tree;
        DPartTolerant([&] { tree = doc.Catalog().GetDPartTree(); });
        if (!tree) return nullptr;
        DPartTolerant([&] { (void)tree->GetRecordLevelName(); });
        DPartTolerant([&] { (void)tree->GetLeafLevelName(); });
        const GRef<GODPartNode> root = tree->GetRootNode();
        if (!root) return nullptr;
        if (!WalkDParts(root, run->limit)) run->ok = false;
        DPartTolerant([&] {
            const GRef<GODPartNode> added = root->InsertChild(root->GetChildCount() / 2);
            added->SetManagedMetadata(GADict(doc.GetGADoc(), kGADirect));
        });
        DPartTolerant([&] { root->DemoteManagedMetadata(); });
        if (!WalkDParts(root, run->limit + 1)) run->ok = false;
        DPartTolerant([&] { doc.Save(GADocSaveParams(0, GPathName(run->saved.c_str()), 0, 0)); });
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzDPartTree(const uint8_t* data, size_t size) {
    const FuzzInputFile input("godpartfuzz", data, size);
    if (input.Path().empty()) return true;
    // Every node is a dictionary of at least a few bytes of the file.
    DPartRun run{input.Path(), input.Path() + ".saved", size / 4 + 2};
    if (!RunOnSmallStack(RunDParts, &run)) return false;
    std::remove(run.saved.c_str());
    return run.ok;
}

}  // namespace vandrelfuzz
