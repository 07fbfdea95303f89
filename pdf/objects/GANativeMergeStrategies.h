#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/core/GName.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectID.h"

class GADict;
class GADictIteratorImp;

// How merging reads the objects it compares. The defaults serve objects
// whose containers hand out the indirect objects themselves (a file-backed
// document); a reader whose containers hold bare references, or whose
// streams keep their data beside the dictionary, answers for itself.
class GAMergeObjectAccess {
public:
    virtual ~GAMergeObjectAccess();
    // The object a value stands for.
    virtual GAObject Resolve(const GAObject& value);
    // The number and generation of an indirect object; false for a direct one.
    virtual bool GetIdentity(const GAObject& object, GAObjectID& id);
    virtual GAObjectType GetKind(const GAObject& object);
    virtual GAObjectStorage GetStorage(const GAObject& object);
    // The raw, undecoded data of two streams are the same bytes.
    virtual bool SameData(const GAObject& first, const GAObject& second);
    // The entries of a dictionary (or of a stream's dictionary).
    virtual std::unique_ptr<GADictIteratorImp> NewDictIterator(const GAObject& dict);
    // The value under key, resolved; the empty handle when absent.
    GAObject Get(const GAObject& dict, const GName& key);
};

// Strict equivalence for merging the objects of one file: the same storage,
// numbers written the same way, stream data the same stored bytes. Verdicts
// on pairs of indirect objects stay, by number and generation, for the
// strategy's life, so a pair is compared once across a whole save; a pair
// under comparison counts as equivalent, which ends cycles.
class GANativeMergeEquivStrategy : public GAEquivalenceStrategy {
public:
    // Deeper nesting answers "different": never merging is always safe.
    // The comparison recurses; this depth fits a 512 KB stack even in
    // sanitizer builds.
    static constexpr int32_t kMaxDepth = 256;

    // The access is not owned; none means the defaults.
    explicit GANativeMergeEquivStrategy(GAMergeObjectAccess* access = nullptr);
    ~GANativeMergeEquivStrategy() override;
    GANativeMergeEquivStrategy(const GANativeMergeEquivStrategy&) = delete;
    GANativeMergeEquivStrategy& operator=(const GANativeMergeEquivStrategy&) = delete;

    // Both objects are resolved first.
    bool Compare(const GAObject& first, const GAObject& second);

    bool IsEquivalentArray(const GAArray& first, const GAObject& second) override;
    bool IsEquivalentBool(const GABool& first, const GAObject& second) override;
    bool IsEquivalentDict(const GADict& first, const GAObject& second) override;
    bool IsEquivalentDoc(const GADoc& first, const GAObject& second) override;
    bool IsEquivalentName(const GAName& first, const GAObject& second) override;
    bool IsEquivalentNull(const GANull& first, const GAObject& second) override;
    bool IsEquivalentNumber(const GANumber& first, const GAObject& second) override;
    bool IsEquivalentStream(const GAStream& first, const GAObject& second) override;
    bool IsEquivalentString(const GAString& first, const GAObject& second) override;

    // The pair of two identities, the smaller number (then generation) first.
    using PairKey = std::pair<GAObjectID, GAObjectID>;
    // 0 different, 2 equivalent, 1 to be compared; key is set for two indirect objects.
    int32_t Precheck(const GAObject& first, const GAObject& second, PairKey& key, bool& hasKey);
    void MarkEquivalent(const PairKey& key, bool hasKey) { SetResult(key, hasKey, 2); }
    void SetResult(const PairKey& key, bool hasKey, int32_t verdict);
    // The recorded verdict of two identities, or -1.
    int32_t GetResult(const GAObjectID& a, const GAObjectID& b) const;
    int32_t GetResultCount() const { return static_cast<int32_t>(results.size()); }

private:
    struct PairHash {
        size_t operator()(const PairKey& key) const;
    };
    bool Member(const GAObject& first, const GAObject& second);
    bool Entries(const GAObject& first, const GAObject& second);
    // Scalars: the pre-check, then the verdict of same, recorded.
    bool Scalar(const GAObject& first, const GAObject& second, bool same);

    GAMergeObjectAccess defaults;
    GAMergeObjectAccess* access;
    std::unordered_map<PairKey, int32_t, PairHash> results;
    int32_t depth = 0;
};

// Which objects may take part in merging: never the dictionaries of pages,
// page-tree nodes, annotations and optional-content groups, even when two
// are equal. One instance serves the process (made at the engine's start).
class GANativeOptiMergeStrategy {
public:
    // The built-in patterns, their names made in the scratch document (free
    // standing while it is not open).
    GANativeOptiMergeStrategy();
    virtual ~GANativeOptiMergeStrategy();
    GANativeOptiMergeStrategy(const GANativeOptiMergeStrategy&) = delete;
    GANativeOptiMergeStrategy& operator=(const GANativeOptiMergeStrategy&) = delete;

    virtual void AddPattern(const GName& key, const GAObject& value);
    // True for anything but a dictionary; false for a dictionary one
    // pattern matches (its key present with an equal value).
    virtual bool IsMergeable(const GAObject& object);
    virtual void Refresh();
    // The same through an access that resolves values and tells streams.
    bool IsMergeable(const GAObject& object, GAMergeObjectAccess& access);
    int32_t GetPatternCount() const { return static_cast<int32_t>(patterns.size()); }

    // None before the engine starts; SetInstance deletes the one it replaces.
    static GANativeOptiMergeStrategy* GetInstance();
    static void SetInstance(GANativeOptiMergeStrategy* instance);

private:
    std::vector<std::pair<GName, GAObject>> patterns;
};
