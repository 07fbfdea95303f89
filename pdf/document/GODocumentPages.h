#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/document/GOPageBoxFallbacks.h"
#include "pdf/document/GOPageBoxMemo.h"
#include "pdf/document/GOPageOrder.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"

class GBuffer;
class GODocument;
class GOPage;
class GOPageIndexMap;

// The pages of a graphics document: the page objects it has handed out
// (cached by page index, with their pins), the cached page count, the
// lookups of page dictionaries by index, destination and Parent chain, the
// page list that runs of edits keep beside the tree, and the page-index map
// that translates a caller's page numbers. The document holds it and
// delegates to it; like the document it is used by one thread at a time.
// Page objects are shared while anybody holds them and must not outlive the
// document.
class GODocumentPages {
public:
    explicit GODocumentPages(GODocument& document);
    ~GODocumentPages();
    GODocumentPages(const GODocumentPages&) = delete;
    GODocumentPages& operator=(const GODocumentPages&) = delete;

    // The page-index map (not owned; null for none).
    void SetIndexMap(GOPageIndexMap* map) { indexMap = map; }
    GOPageIndexMap* GetIndexMap() const { return indexMap; }
    // A document page index as the caller's page number, and back; each the
    // index itself without a map.
    int32_t MapPageIndex(int32_t index) const;
    int32_t ToPageIndex(int32_t number) const;
    // Where a page inserted at number goes: past the last visible page
    // before it when the map hides number.
    int32_t InsertionIndex(int32_t number) const;

    // catalog/Pages/Count into the count; an object-layer failure leaves the
    // count as it was. A Count that is absent, no whole number, beyond 32
    // bits, negative, or 0 over Kids that hold something does not say how
    // many pages the tree holds: they are counted (with a warning in the
    // read log) and found without the Counts from then on.
    void UpdateCount();
    // The cached count; -1 when not counted.
    int32_t GetCachedCount() const { return count; }
    // The cached count, counted when it is not; the pages the map hides not
    // included.
    int32_t GetCount();
    // The tree's count, read when it is not cached; -1 when it cannot be.
    int32_t GetTreeCount() {
        if (count == -1) UpdateCount();
        return count;
    }
    // Moves the inheritable entries of the Pages nodes onto their kids, once
    // (see GODocument::NormalizePageTree).
    bool NormalizeTree();
    // The deepest Pages tree NormalizeTree walks.
    static constexpr int32_t kMaxTreeDepth = 256;

    GRef<GOPage> GetPage(int32_t number);
    GRef<GOPage> GetPageForDestination(const GAObject& destination);
    // The page dictionary of a page index; invalid when there is none. A
    // leaf that is no page, a cycle or a too deep tree gives 1000000.
    GADict FindPageDict(int32_t index);
    // The dictionary of the (mapped) page index: the cached page's, else
    // the page tree's.
    GADict GetPageDict(int32_t index);
    // The page index of a page dictionary, from its Parent chain.
    static int32_t GetPageIndexOfDict(const GADict& page);
    // The value of key in the name tree under root; null when absent.
    static GAObject LookupNameTree(const GADict& root, const GBuffer& key);
    // The page box reads' memo of the last Parent walked (above 0), or of
    // the last Parent's Parent (above 1).
    GOPageParentMemo& GetParentBoxMemo(int32_t above = 0) { return parentBoxMemos[above != 0]; }
    // The box fallbacks of pages without their own.
    const GOPageBoxFallbacks& GetBoxFallbacks() const { return boxFallbacks; }
    void SetBoxFallbacks(const GOPageBoxFallbacks& fallbacks) { boxFallbacks = fallbacks; }

    // The page cache and its pins; pinned pages stay cached, and each pin
    // needs its own unpin. The count is of the pages cached now.
    int32_t GetCachedPageObjectCount() const { return static_cast<int32_t>(cache.size()); }
    // Takes the cache entry of index out (its page released).
    void RemoveCachedPage(int32_t index);
    // The page joins the cache at index unless another is cached there.
    void AddCachedPage(int32_t index, const GRef<GOPage>& page);
    // Drops the cached pages that nobody else holds and that are not pinned
    // (each sent 314 first); nothing while a page-index map is set.
    void PurgeUnusedPages();
    void PinPage(int32_t index);
    void UnpinPage(int32_t index);
    // The pinned page indexes, one entry per pin.
    const GArray<int32_t>& GetPinnedPages() const { return pins; }
    // Drops the page object of index unless somebody else holds it, pinned
    // or not; the pins stay.
    void ReleasePage(int32_t index);
    // Gives every cached page and pin a new index: rule answers the new
    // index, or -1 to drop it.
    void RekeyPages(const std::function<int32_t(int32_t)>& rule);

    // The page dictionaries in page order while a run of edits goes on,
    // made when out of date; false when the tree's counts disagree with it.
    bool EnsurePageList();
    bool IsPageListCurrent() const;
    // After the tree lost the page at index, or moved the page at from to
    // to: a list that was current before the edit follows it.
    void AfterRemove(bool wasListed, int32_t index);
    void AfterMove(bool wasListed, int32_t to, int32_t from);

    // The page order, the page list and the box memos are dropped.
    void ForgetOrder();
    // Every page nobody else holds is purged, pinned or not, and the count
    // forgotten; the pins stay.
    void ReleaseAll();

private:
    void CountTree(const GADict& root, const GAObject& value);

    GODocument& document;
    int32_t count = -1;
    // The root's Count did not say how many pages the tree holds: they were
    // counted into pageList, which finds them.
    bool countedTree = false;
    bool treeNormalized = false;
    GOPageIndexMap* indexMap = nullptr;
    GOPageBoxFallbacks boxFallbacks;
    std::unordered_map<int32_t, GRef<GOPage>> cache;
    GArray<int32_t> pins;
    // Raised while the cache is walked.
    int32_t cacheWalks = 0;
    // Current while its generation is the implementation's.
    std::vector<GADict> pageList;
    int64_t pageListGeneration = -1;
    // The pages in order for repeated lookups while no object changes.
    GOPageOrder pageOrder;
    GOPageParentMemo parentBoxMemos[2];
};
