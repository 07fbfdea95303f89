#pragma once

// The page access fuzz entry: fuzzed bytes opened as a graphics document,
// then every page got (until the first that cannot be), with its five boxes
// as stored and in page space, clipped and not, its rotation, user unit,
// default matrix and annotations (the kept reads checked against fresh
// ones, the lookups by index against walks of the tree), and the pages of
// the outline's destinations. The engine must run; the walk runs on a small stack.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectKey.h"

namespace vandrelfuzz {

// The most pages and outline items one input visits.
constexpr int32_t kMaxFuzzedPages = 4096;
constexpr int32_t kMaxFuzzedOutlineItems = 4096;

template <class F>
void PageTolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

inline void FuzzPage(GOPage& page) {
    for (int32_t type = GOPage::kMediaBox; type <= GOPage::kBleedBox; ++type) {
        for (bool clip : {false, true}) {
            PageTolerant([&] { (void)page.GetPageBox(type, clip, GOPage::kStoredSpace); });
            PageTolerant([&] { (void)page.GetPageBox(type, clip, GOPage::kPageSpace); });
        }
        PageTolerant([&] { (void)page.HasPageBox(type); });
    }
    PageTolerant([&] { (void)page.GetRotate(); });
    PageTolerant([&] { (void)page.GetUserUnit(); });
    PageTolerant([&] { (void)page.GetDefaultMatrix(); });
    PageTolerant([&] { (void)page.IsIsolatedGroup(); });
    PageTolerant([&] { (void)page.GetGroupColorSpace(); });
    PageTolerant(
        [&] { (void)page.ClassifyBoxSize(GOPage::kCropBox, [](double w, double h) { return w < h; }); });
    PageTolerant([&] {
        for (int32_t i = 0; i < page.GetAnnotCount(); ++i) (void)page.GetAnnot(i)->GetSubtypeFlag();
    });
    PageTolerant([&] { (void)page.GetResourceManager(); });
}

// The pages of the outline items' Dest entries (or their GoTo actions' D),
// First and Next followed with a visited set.
inline void FuzzOutline(GODocument& doc) {
    const GName kOutlines("Outlines");
    const GName kFirst("First");
    const GName kNext("Next");
    const GName kDest("Dest");
    const GName kA("A");
    const GName kDKey("D");
    GAObject outlines;
    PageTolerant([&] { outlines = doc.GetGADoc().GetRoot().Get(kOutlines); });
    if (!outlines.IsValid() || outlines.GetType() != kGADictType) return;
    std::set<uint32_t> seenNumbers;
    // Items to visit; children before the next sibling.
    GArray<GAObject> pending;
    PageTolerant([&] { pending.Append(GADict(outlines).Get(kFirst)); });
    int32_t visited = 0;
    while (!pending.IsEmpty() && visited < kMaxFuzzedOutlineItems) {
        const GAObject item = pending[pending.GetCount() - 1];
        pending.RemoveLast();
        if (!item.IsValid() || item.GetType() != kGADictType) continue;
        if (item.IsIndirect() && !seenNumbers.insert(static_cast<uint32_t>(item.GetObjectNumber())).second)
            continue;
        if (!item.IsIndirect()) continue;
        ++visited;
        const GADict dict(item);
        PageTolerant([&] {
            GAObject dest = dict.Get(kDest);
            if (dest.GetType() == kGANullType) {
                const GAObject action = dict.Get(kA);
                if (action.GetType() == kGADictType) dest = GADict(action).Get(kDKey);
            }
            if (dest.IsValid() && dest.GetType() != kGANullType) {
                if (GRef<GOPage> page = doc.GetPageForDestination(dest)) (void)page->GetStoredIndex();
            }
        });
        PageTolerant([&] { pending.Append(dict.Get(kNext)); });
        PageTolerant([&] { pending.Append(dict.Get(kFirst)); });
    }
}

// What a read gives: the rectangle's bytes, or the failure's code.
inline std::string BoxOutcome(const GOPage& page, int32_t type, bool clip, int32_t space) {
    try {
        const GRect box = page.GetPageBox(type, clip, space);
        return std::string(reinterpret_cast<const char*>(&box), sizeof box);
    } catch (const GException& e) {
        return "failed " + std::to_string(e.GetCode());
    }
}

inline std::string MatrixOutcome(const GOPage& page) {
    try {
        const GMatrix m = page.GetDefaultMatrix();
        return std::string(reinterpret_cast<const char*>(&m), sizeof m);
    } catch (const GException& e) {
        return "failed " + std::to_string(e.GetCode());
    }
}

// The page's kept reads (and the document's kept Parent walk) answer as a
// page object of no document reads afresh.
inline void CheckKeptReads(const GOPage& page) {
    const GRef<GOPage> fresh(new GOPage(nullptr, page.GetDict(), page.GetStoredIndex()));
    for (int32_t type = GOPage::kMediaBox; type <= GOPage::kBleedBox; ++type) {
        for (bool clip : {false, true}) {
            for (int32_t space : {GOPage::kStoredSpace, GOPage::kPageSpace}) {
                if (BoxOutcome(page, type, clip, space) != BoxOutcome(*fresh, type, clip, space))
                    __builtin_trap();
            }
        }
    }
    if (MatrixOutcome(page) != MatrixOutcome(*fresh)) __builtin_trap();
}

// The document's lookups by index (from its page order once they repeat)
// answer as a walk of the tree by counts; where the root's Count is not the
// count the document gives, it counted the tree, and they answer as the
// pages the tree holds, in order.
inline void CheckLookups(GODocument& doc, int32_t count) {
    GADict root;
    PageTolerant([&] { root = doc.GetGADoc().GetRoot().GetDict(GName("Pages")); });
    if (!root.IsValid()) return;
    std::vector<GADict> held;
    bool counted = false;
    PageTolerant([&] {
        const GAObject stated = root.Get(GName("Count"));
        const bool standing = stated.GetType() == kGANumberType && GANumber(stated).GetValue() == count;
        if (!standing) counted = GOPageTree::CollectPages(root, held, nullptr, false);
    });
    auto outcome = [](auto&& find) {
        try {
            const GADict page = find();
            if (!page.IsValid()) return std::string("none");
            const GAObjectKey key(page);
            return std::to_string(key.number) + " " + std::to_string(key.generation) + " " +
                   std::to_string(reinterpret_cast<uintptr_t>(key.object));
        } catch (const GException& e) {
            return "failed " + std::to_string(e.GetCode());
        }
    };
    for (int32_t i = 0; i <= count && i < kMaxFuzzedPages; ++i) {
        const std::string listed = outcome([&] { return doc.Pages().FindPageDict(i); });
        const std::string walked = outcome([&] {
            if (!counted) return GOPageTree::FindPage(root, count, i, nullptr);
            return static_cast<size_t>(i) < held.size() ? held[static_cast<size_t>(i)] : GADict();
        });
        if (listed != walked) __builtin_trap();
    }
}

struct PageAccessRun {
    std::string path;
};

inline void* RunPageAccess(void* argument) {
    const auto* run = static_cast<const PageAccessRun*>(argument);
    try {
        GODocument doc{GPathName(run->path.c_str())};
        int32_t count = 0;
        PageTolerant([&] { count = doc.GetPageCount(); });
        for (int32_t i = 0; i < count && i < kMaxFuzzedPages; ++i) {
            GRef<GOPage> page;
            try {
                page = doc.GetPage(i);
            } catch (const GException&) {
                break;
            }
            FuzzPage(*page);
            CheckKeptReads(*page);
        }
        CheckLookups(doc, count < 0 ? 0 : count);
        FuzzOutline(doc);
        PageTolerant([&] { doc.Pages().PurgeUnusedPages(); });
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzPageAccess(const uint8_t* data, size_t size) {
    const FuzzInputFile input("gopagefuzz", data, size);
    if (input.Path().empty()) return true;
    PageAccessRun run{input.Path()};
    return RunOnSmallStack(RunPageAccess, &run);
}

}  // namespace vandrelfuzz
