#pragma once

// The outline fuzz entry: fuzzed bytes opened as a graphics document, its
// outline walked fully (every item's entries read, each item given once),
// then edited once: a new item inserted under the root or the first item,
// and taken out again, after which the walk still ends. Runs on a small
// stack.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GODocument.h"
#include "pdf/interactive/bookmarks/GOBookmark.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

template <class F>
void OutlineTolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

// Walks the outline below root; false when an item came twice.
inline bool WalkOutline(GOBookmark* root, int32_t& items) {
    std::set<GOBookmark*> seen;
    GOBookmarkWalk walk(root);
    items = 0;
    while (true) {
        GOBookmark* item = nullptr;
        OutlineTolerant([&] { item = walk.Next(); });
        if (item == nullptr) return true;
        if (!seen.insert(item).second) return false;
        ++items;
        GString title;
        OutlineTolerant([&] { item->GetTitle(title); });
        OutlineTolerant([&] { (void)item->GetDest(); });
        OutlineTolerant([&] { (void)item->GetAction(); });
        OutlineTolerant([&] { (void)item->GetFlags(); });
        OutlineTolerant([&] { (void)item->IsOpen(); });
        OutlineTolerant([&] {
            GORGBValue color;
            item->GetColor(color);
        });
        OutlineTolerant([&] { (void)item->GetChild(1); });
    }
}

struct OutlineRun {
    std::string path;
    bool ok = true;
};

inline void* RunOutline(void* argument) {
    auto* run = static_cast<OutlineRun*>(argument);
    try {
        GODocument doc{GPathName(run->path.c_str())};
        GOBookmark* root = nullptr;
        OutlineTolerant([&] { root = doc.Viewer().GetOutlines(false); });
        if (root == nullptr) return nullptr;
        int32_t before = 0;
        if (!WalkOutline(root, before)) run->ok = false;
        // One edit: a new item under the root's first child (or the root),
        // then out again.
        GOBookmark* parent = root;
        OutlineTolerant([&] {
            if (GOBookmark* first = root->GetFirst()) parent = first;
        });
        GOBookmark* added = GOObjectFactory::GetInstance()->CreateBookmark(doc.GetGADoc(), GString("fuzz"));
        OutlineTolerant([&] { parent->AppendChild(added); });
        int32_t inserted = 0;
        if (!WalkOutline(root, inserted)) run->ok = false;
        OutlineTolerant([&] { (void)parent->DetachLastChild(); });
        OutlineTolerant([&] { (void)added->DetachPrev(); });
        int32_t after = 0;
        if (!WalkOutline(root, after)) run->ok = false;
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzOutlineTree(const uint8_t* data, size_t size) {
    const FuzzInputFile input("gooutlinefuzz", data, size);
    if (input.Path().empty()) return true;
    OutlineRun run{input.Path()};
    if (!RunOnSmallStack(RunOutline, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
