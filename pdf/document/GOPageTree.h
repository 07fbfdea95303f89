#pragma once

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"

// One intermediate node on the way to a page, and the position in its Kids
// of the next node on the way (for the last step: of the page itself).
struct GOPageTreeStep {
    GADict node;
    int32_t kid = -1;
};
using GOPageTreePath = GArray<GOPageTreeStep>;

// The rules every walk over a page tree follows.
namespace GOPageTree {

// The deepest tree any walk follows; deeper trees fail like a cycle, with
// the object layer's wrong-type error.
constexpr int32_t kMaxDepth = 256;
// The longest bead chain a walk follows.
constexpr int32_t kMaxBeads = 1000000;

// Type Pages, or no Type and a Kids array: an intermediate node. Anything
// else is a leaf.
bool IsInnerNode(const GADict& node);
// A leaf whose Type is the name Page.
bool IsPage(const GADict& node);
// The same object (by number, or by implementation for direct ones).
bool IsSameObject(const GAObject& a, const GAObject& b);

// The leaves below an intermediate node as its Count says (0 when absent or
// negative, at most 2^31 - 1), or 1 for a leaf.
int64_t LeafCount(const GADict& node);

// The identities a walk has met; a second visit or a walk deeper than
// kMaxDepth throws the object layer's wrong-type error.
class VisitedSet {
public:
    void Enter(const GAObject& node, int32_t depth);
    // False where Enter would throw.
    bool TryEnter(const GAObject& node, int32_t depth);

private:
    using Identity = std::pair<int64_t, const void*>;
    struct IdentityHash {
        size_t operator()(const Identity& id) const noexcept {
            return std::hash<int64_t>()(id.first) ^ std::hash<const void*>()(id.second);
        }
    };
    // Most walks are short: the first identities are searched in place.
    // Past them, indirect objects of generation 0 whose numbers are dense
    // enough take a bit each by number, and the hash set takes the rest.
    static constexpr int32_t kInPlace = 32;
    // The bits may span 64 numbers per identity entered past the first,
    // plus this many: linear in the walk, whatever the numbers are.
    static constexpr int64_t kBitsAhead = 65536;
    // Left unset: only the first used are read.
    int64_t firstNumbers[kInPlace];
    const void* firstImps[kInPlace];
    int32_t used = 0;
    int64_t entered = 0;
    std::vector<uint64_t> numbers;
    std::unordered_set<Identity, IdentityHash> more;
};

// The page with index k below root, skipping whole subtrees by their Count,
// bounded by total pages. The page's path is filled when path is not null.
// Invalid when there is none; a leaf that is no page, a cycle or a too deep
// tree throws the wrong-type error.
GADict FindPage(const GADict& root, int64_t total, int64_t k, GOPageTreePath* path);

// The pages below root in page order, as FindPage numbers them; false, with
// pages emptied, when a Count disagrees with the pages below it. A leaf that
// is no page, a cycle or a too deep tree throws the wrong-type error. Given
// nodes, the intermediate nodes below root go there too, and a page met
// twice fails as a cycle does.
// Without checkCounts the Counts are not looked at: the pages are what the
// tree holds.
bool CollectPages(const GADict& root, std::vector<GADict>& pages, std::vector<GADict>* nodes = nullptr,
                  bool checkCounts = true);

// The index of a page dictionary from its Parent chain.
int64_t IndexOfPage(const GADict& page);

}  // namespace GOPageTree
