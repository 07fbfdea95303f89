#pragma once

#include <cstdint>
#include <vector>

#include "pdf/objects/GADict.h"

// The page dictionaries of a page tree in page order, as GOPageTree::FindPage
// finds them one by one: made once lookups repeat while no change can move
// what a walk of the tree finds (GAChangeCount::GetTreeShape; a page's
// content written back is no such change), and dropped when one does. It is
// made only from a tree on which FindPage answers every index alike: counts
// that agree with the pages below them, no node met twice, no leaf that is no
// page, no node deeper than the depth limit, nothing failing to read, and no
// Type or Count that names a free number (a new object could fill it); on
// another tree the lookups keep walking. An order dropped before it answered a sixteenth
// as many lookups as it holds pages, or one that could not be made, doubles the lookups the next one waits
// for, so that edits between a few lookups never make each lookup cost a
// whole tree.
class GOPageOrder {
public:
    // True when the order answers for root: page := the page of index, or
    // invalid at or past total or the last page.
    bool Find(const GADict& root, int64_t total, int64_t index, GADict& page);
    // Find without the root, answered only by an order made while no PDF
    // object has changed since: the root it was made for is still the
    // document's (a new catalog, Pages entry or trailer moves the count).
    bool FindKept(int64_t total, int64_t index, GADict& page);
    void Clear();

    // Lookups at one count before the first order is made.
    static constexpr int32_t kWalksBeforeOrder = 8;
    // The lookups the next order waits for.
    int32_t GetWalksBeforeOrder() const { return threshold; }

private:
    // The kept order's answer for index.
    bool Serve(int64_t total, int64_t index, GADict& page);
    // The order below root; false where FindPage could answer an index
    // otherwise.
    static bool Collect(const GADict& root, std::vector<GADict>& out, std::vector<GADict>& nodes);
    // False for an intermediate node whose Type or Count is there but reads
    // as nothing a walk takes.
    static bool ReadsNoFreeNumber(const GADict& node);

    std::vector<GADict> pages;
    // The intermediate nodes, held with the pages: the pages' Parent walks
    // find them loaded.
    std::vector<GADict> nodes;
    GADict root;
    uint64_t stamp = 0;
    int32_t walks = 0;
    int32_t threshold = kWalksBeforeOrder;
    int64_t served = 0;
    bool tried = false;
    bool usable = false;
};
