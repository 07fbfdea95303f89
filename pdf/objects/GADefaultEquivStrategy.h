#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "base/core/GSet.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAObject.h"

// Structural equivalence: the same kinds and contents, followed through
// arrays, dictionaries, streams and documents whatever the object numbers or
// storage. Numbers compare within the engine's tolerance, strings and names
// by their bytes, streams by their dictionaries (Length left out) and then
// by their raw data or, failing that, their decoded data.
//
// A pair of containers is recorded as equivalent before its members are
// compared, so a cycle meets the pending answer and ends; the answers stay
// for the strategy's life, so a pair is compared once. Nested containers
// are compared from an explicit stack, not by recursion: chains of any
// depth take no call stack. More than kMaxDepth nested comparisons fail
// with GAException (1000001).
class GADefaultEquivStrategy : public GAEquivalenceStrategy {
public:
    static constexpr int32_t kMaxDepth = 1000000;

    GADefaultEquivStrategy();
    ~GADefaultEquivStrategy() override;
    GADefaultEquivStrategy(const GADefaultEquivStrategy&) = delete;
    GADefaultEquivStrategy& operator=(const GADefaultEquivStrategy&) = delete;

    bool IsEquivalentArray(const GAArray& first, const GAObject& second) override;
    bool IsEquivalentBool(const GABool& first, const GAObject& second) override;
    bool IsEquivalentDict(const GADict& first, const GAObject& second) override;
    bool IsEquivalentDoc(const GADoc& first, const GAObject& second) override;
    bool IsEquivalentName(const GAName& first, const GAObject& second) override;
    bool IsEquivalentNull(const GANull& first, const GAObject& second) override;
    bool IsEquivalentNumber(const GANumber& first, const GAObject& second) override;
    bool IsEquivalentStream(const GAStream& first, const GAObject& second) override;
    bool IsEquivalentString(const GAString& first, const GAObject& second) override;

    virtual GBuffer GetText();
    // Restores the first-pair rule and empties the current pair; the
    // recorded answers and the ignored objects stay.
    virtual void Reset();
    virtual bool ShouldCompare(const GAObject& object);
    // True: two dictionaries must have as many entries.
    virtual bool CompareCounts();
    virtual bool ShouldCompareEntry(const GName& key, const GAObject& value);
    // Where the comparison stands, for derived strategies.
    virtual void EnterKey(const GName& key);
    virtual void LeaveKey();
    virtual void EnterIndex(int32_t index);
    virtual void LeaveIndex();

    void SetCurrentObjects(const GAObject& first, const GAObject& second);
    void GetCurrentObjects(GAObject& first, GAObject& second) const;

protected:
    // Adds the object to the ignored set, holding it; false when it was there.
    bool AddIgnored(const GAObject& object);
    void RemoveIgnored(const GAObject& object);

private:
    struct Pair {
        GRef<GAObjectImp> low;
        GRef<GAObjectImp> high;
        uint32_t Hash() const;
        bool operator==(const Pair& other) const { return low == other.low && high == other.high; }
    };
    struct Frame;
    enum Bookkeeping : int32_t { kDifferent = 0, kEquivalent = 1, kCompare = 2 };

    static Pair MakePair(const GAObject& a, const GAObject& b);
    // Steps 1 to 3 of every container comparison.
    Bookkeeping Prepare(const GAObject& first, const GAObject& second);
    bool Record(const GAObject& first, const GAObject& second, bool answer);
    // Opens a frame for a pair of containers: runs it to its end when no
    // comparison is running, else leaves it to the running one.
    bool Begin(Frame&& frame);
    bool Drive();
    int32_t Step(Frame& frame);
    // Compares one pair of members for frame; -1 when a frame was opened
    // for them, else the answer.
    int32_t CompareMember(Frame& frame, const GAObject& a, const GAObject& b, int32_t hook);
    void Leave(int32_t hook);
    void Finish(Frame& frame);

    GHashMap<GAObjectImp*, GAObject> ignored;
    GHashMap<Pair, bool> results;
    // The pairs of the frames on the stack: met again, a direct cycle ends.
    GSet<Pair> onStack;
    GAObject currentFirst;
    GAObject currentSecond;
    bool firstPair = true;
    std::unique_ptr<std::deque<Frame>> frames;
    bool opened = false;
};

// The default strategy that also leaves out chosen objects and keys; made
// with false, dictionaries need not have as many entries, only the keys
// compared must be present in both.
class GAPartialEquivalenceStrategy : public GADefaultEquivStrategy {
public:
    explicit GAPartialEquivalenceStrategy(bool compareCounts);
    ~GAPartialEquivalenceStrategy() override;

    bool CompareCounts() override;
    bool ShouldCompareEntry(const GName& key, const GAObject& value) override;

    void IgnoreObject(const GAObject& object);
    void IgnoreKey(const GName& key);

private:
    GSet<GName> ignoredKeys;
    bool compareCounts;
};
