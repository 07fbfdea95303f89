#include "pdf/objects/GADefaultEquivStrategy.h"

#include <memory>
#include <utility>

#include "base/core/GException.h"
#include "base/core/GNumericHelpers.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAStream.h"

bool GAObject::IsEqual(const GAObject& other) const {
    GADefaultEquivStrategy strategy;
    return object->IsEquivalent(other, strategy);
}

namespace {

const GName& KeyLength() {
    static const GName key("Length");
    return key;
}
const GName& KeyInfo() {
    static const GName key("Info");
    return key;
}
const GName& KeyRoot() {
    static const GName key("Root");
    return key;
}

enum Hook : int32_t { kNoHook = 0, kKeyHook = 1, kIndexHook = 2 };

// Whole streams compared chunk by chunk.
bool SameData(const GAStream& a, const GAStream& b, bool decoded) {
    std::unique_ptr<GInStream> first(a.GetInStream(decoded));
    std::unique_ptr<GInStream> second(b.GetInStream(decoded));
    if (!first || !second) return !first && !second;
    return GStreamUtils::Equal(*first, *second);
}

}  // namespace

// One pair of containers under comparison and how far it got.
struct GADefaultEquivStrategy::Frame {
    enum Kind : int32_t { kArray, kDict, kDoc, kStream };
    Frame(Kind kind, const GAObject& first, const GAObject& second)
        : kind(kind), first(first), second(second) {}
    Kind kind;
    GAObject first;
    GAObject second;
    int32_t index = 0;
    int32_t phase = 0;
    std::unique_ptr<GADictIterator> entries;
    // The Length values a stream frame added to the ignored set.
    GAObject lengthFirst;
    GAObject lengthSecond;
    // A member's answer waits here, with the hook to leave first.
    int32_t awaiting = kNoHook;
    bool hasAnswer = false;
    bool answer = false;
};

uint32_t GADefaultEquivStrategy::Pair::Hash() const {
    const auto a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(low.Get()));
    const auto b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(high.Get()));
    return a ^ ((a << 6) + b + (a >> 2) + 0x9E3779B9u);
}

GADefaultEquivStrategy::GADefaultEquivStrategy() = default;

GADefaultEquivStrategy::~GADefaultEquivStrategy() = default;

GBuffer GADefaultEquivStrategy::GetText() { return GBuffer(); }

void GADefaultEquivStrategy::Reset() {
    firstPair = true;
    currentFirst.Reset();
    currentSecond.Reset();
}

bool GADefaultEquivStrategy::ShouldCompare(const GAObject& object) { return !ignored.Find(object.GetImp()); }
bool GADefaultEquivStrategy::CompareCounts() { return true; }
bool GADefaultEquivStrategy::ShouldCompareEntry(const GName&, const GAObject& value) {
    return ShouldCompare(value);
}
void GADefaultEquivStrategy::EnterKey(const GName&) {}
void GADefaultEquivStrategy::LeaveKey() {}
void GADefaultEquivStrategy::EnterIndex(int32_t) {}
void GADefaultEquivStrategy::LeaveIndex() {}

void GADefaultEquivStrategy::SetCurrentObjects(const GAObject& first, const GAObject& second) {
    currentFirst = first;
    currentSecond = second;
}

void GADefaultEquivStrategy::GetCurrentObjects(GAObject& first, GAObject& second) const {
    first = currentFirst;
    second = currentSecond;
}

bool GADefaultEquivStrategy::AddIgnored(const GAObject& object) {
    if (ignored.Find(object.GetImp())) return false;
    ignored.Set(object.GetImp(), object);
    return true;
}

void GADefaultEquivStrategy::RemoveIgnored(const GAObject& object) { ignored.Remove(object.GetImp()); }

GADefaultEquivStrategy::Pair GADefaultEquivStrategy::MakePair(const GAObject& a, const GAObject& b) {
    GAObjectImp* x = a.GetImp();
    GAObjectImp* y = b.GetImp();
    if (y < x) std::swap(x, y);
    return Pair{GRef<GAObjectImp>(x), GRef<GAObjectImp>(y)};
}

GADefaultEquivStrategy::Bookkeeping GADefaultEquivStrategy::Prepare(const GAObject& first,
                                                                    const GAObject& second) {
    SetCurrentObjects(first, second);
    if (!second.IsValid()) return kDifferent;
    Pair pair = MakePair(first, second);
    if (const bool* known = results.Find(pair)) return *known ? kEquivalent : kDifferent;
    if (onStack.Find(pair)) return kEquivalent;
    if (firstPair || first.GetImp()->GetStorage() == kGAIndirect ||
        second.GetImp()->GetStorage() == kGAIndirect) {
        results.Set(pair, true);
        firstPair = false;
    }
    return first.IsSame(second) ? kEquivalent : kCompare;
}

bool GADefaultEquivStrategy::Record(const GAObject& first, const GAObject& second, bool answer) {
    if (!answer && second.IsValid()) results.Set(MakePair(first, second), false);
    return answer;
}

bool GADefaultEquivStrategy::Begin(Frame&& frame) {
    if (!frames) frames = std::make_unique<std::deque<Frame>>();
    if (static_cast<int64_t>(frames->size()) >= kMaxDepth) throw GAException(GAExceptionCode::kGeneral);
    onStack.Insert(MakePair(frame.first, frame.second));
    frames->push_back(std::move(frame));
    if (frames->size() > 1) {
        // A running comparison takes the new frame up.
        opened = true;
        return true;
    }
    return Drive();
}

void GADefaultEquivStrategy::Finish(Frame& frame) {
    if (frame.lengthFirst.IsValid()) RemoveIgnored(frame.lengthFirst);
    if (frame.lengthSecond.IsValid()) RemoveIgnored(frame.lengthSecond);
    frame.lengthFirst.Reset();
    frame.lengthSecond.Reset();
}

bool GADefaultEquivStrategy::Drive() {
    std::deque<Frame>& stack = *frames;
    try {
        for (;;) {
            Frame& top = stack.back();
            const int32_t step = Step(top);
            if (step < 0) continue;
            const bool answer = Record(top.first, top.second, step != 0);
            Finish(top);
            onStack.Remove(MakePair(top.first, top.second));
            stack.pop_back();
            if (stack.empty()) return answer;
            Frame& parent = stack.back();
            parent.hasAnswer = true;
            parent.answer = answer;
        }
    } catch (...) {
        while (!stack.empty()) {
            Finish(stack.back());
            onStack.Remove(MakePair(stack.back().first, stack.back().second));
            stack.pop_back();
        }
        opened = false;
        throw;
    }
}

void GADefaultEquivStrategy::Leave(int32_t hook) {
    // What a hook throws on the way out is swallowed.
    try {
        if (hook == kKeyHook) LeaveKey();
        if (hook == kIndexHook) LeaveIndex();
    } catch (...) {
    }
}

int32_t GADefaultEquivStrategy::CompareMember(Frame& frame, const GAObject& a, const GAObject& b,
                                              int32_t hook) {
    opened = false;
    bool answer;
    try {
        answer = a.GetImp()->IsEquivalent(b, *this);
    } catch (...) {
        Leave(hook);
        throw;
    }
    if (opened) {
        opened = false;
        frame.awaiting = hook;
        return -1;
    }
    Leave(hook);
    return answer ? 1 : 0;
}

int32_t GADefaultEquivStrategy::Step(Frame& frame) {
    if (frame.hasAnswer) {
        frame.hasAnswer = false;
        Leave(frame.awaiting);
        frame.awaiting = kNoHook;
        if (!frame.answer) return 0;
    }
    switch (frame.kind) {
        case Frame::kArray: {
            GAArray first(frame.first);
            GAArray second(frame.second);
            while (frame.index < first.GetCount()) {
                const int32_t i = frame.index++;
                GAObject element = first.Get(i);
                if (!ShouldCompare(element)) continue;
                EnterIndex(i);
                const int32_t r = CompareMember(frame, element, second.Get(i), kIndexHook);
                if (r <= 0) return r;
            }
            return 1;
        }
        case Frame::kDict: {
            GADict first(frame.first);
            GADict second(frame.second);
            GName key;
            GAObject value;
            if (frame.phase == 0) {
                if (!frame.entries) frame.entries = std::make_unique<GADictIterator>(second);
                while (frame.entries->Next(key, value)) {
                    if (!ShouldCompareEntry(key, value)) continue;
                    EnterKey(key);
                    if (!first.Has(key)) {
                        Leave(kKeyHook);
                        return 0;
                    }
                    const int32_t r = CompareMember(frame, value, first.Get(key), kKeyHook);
                    if (r <= 0) return r;
                }
                if (CompareCounts()) return 1;
                frame.phase = 1;
                frame.entries = std::make_unique<GADictIterator>(first);
            }
            // Counts not compared: what first holds must be in second too.
            while (frame.entries->Next(key, value)) {
                if (!ShouldCompareEntry(key, value)) continue;
                EnterKey(key);
                const bool present = second.Has(key);
                Leave(kKeyHook);
                if (!present) return 0;
            }
            return 1;
        }
        case Frame::kDoc: {
            GADoc first(frame.first);
            GADoc second(frame.second);
            if (frame.phase == 0) {
                frame.phase = 1;
                EnterKey(KeyInfo());
                const int32_t r = CompareMember(frame, first.GetInfo(), second.GetInfo(), kKeyHook);
                if (r <= 0) return r;
            }
            if (frame.phase == 1) {
                frame.phase = 2;
                EnterKey(KeyRoot());
                const int32_t r = CompareMember(frame, first.GetRoot(), second.GetRoot(), kKeyHook);
                if (r <= 0) return r;
            }
            return 1;
        }
        case Frame::kStream: {
            GAStream first(frame.first);
            GAStream second(frame.second);
            if (frame.phase == 0) {
                frame.phase = 1;
                GADict a = first.GetDict();
                GADict b = second.GetDict();
                // Only a present Length is left out: the shared null stands for
                // every absent value and must still count.
                GAObject la = a.Get(KeyLength());
                GAObject lb = b.Get(KeyLength());
                if (la.GetType() != kGANullType && AddIgnored(la)) frame.lengthFirst = la;
                if (lb.GetType() != kGANullType && AddIgnored(lb)) frame.lengthSecond = lb;
                const int32_t r = CompareMember(frame, a, b, kNoHook);
                if (r <= 0) return r;
            }
            Finish(frame);
            if (SameData(first, second, false)) return 1;
            try {
                return SameData(first, second, true) ? 1 : 0;
            } catch (const GSimpleException&) {
                return 0;
            }
        }
    }
    return 0;
}

bool GADefaultEquivStrategy::IsEquivalentArray(const GAArray& first, const GAObject& second) {
    const Bookkeeping b = Prepare(first, second);
    if (b != kCompare) return b == kEquivalent;
    if (second.GetType() != kGAArrayType) return Record(first, second, false);
    if (first.GetCount() != GAArray(second).GetCount()) return Record(first, second, false);
    return Begin(Frame{Frame::kArray, first, second});
}

bool GADefaultEquivStrategy::IsEquivalentDict(const GADict& first, const GAObject& second) {
    const Bookkeeping b = Prepare(first, second);
    if (b != kCompare) return b == kEquivalent;
    if (second.GetType() != kGADictType) return Record(first, second, false);
    if (CompareCounts() && first.GetCount() != GADict(second).GetCount()) return Record(first, second, false);
    return Begin(Frame{Frame::kDict, first, second});
}

bool GADefaultEquivStrategy::IsEquivalentDoc(const GADoc& first, const GAObject& second) {
    const Bookkeeping b = Prepare(first, second);
    if (b != kCompare) return b == kEquivalent;
    if (second.GetType() != kGADocType) return Record(first, second, false);
    return Begin(Frame{Frame::kDoc, first, second});
}

bool GADefaultEquivStrategy::IsEquivalentStream(const GAStream& first, const GAObject& second) {
    const Bookkeeping b = Prepare(first, second);
    if (b != kCompare) return b == kEquivalent;
    if (second.GetType() != kGAStreamType) return Record(first, second, false);
    return Begin(Frame{Frame::kStream, first, second});
}

bool GADefaultEquivStrategy::IsEquivalentBool(const GABool& first, const GAObject& second) {
    SetCurrentObjects(first, second);
    if (first.IsSame(second)) return true;
    return second.IsValid() && second.GetType() == kGABoolType &&
           first.GetValue() == GABool(second).GetValue();
}

bool GADefaultEquivStrategy::IsEquivalentName(const GAName& first, const GAObject& second) {
    SetCurrentObjects(first, second);
    if (first.IsSame(second)) return true;
    return second.IsValid() && second.GetType() == kGANameType &&
           first.GetBytes() == GAName(second).GetBytes();
}

bool GADefaultEquivStrategy::IsEquivalentNull(const GANull& first, const GAObject& second) {
    SetCurrentObjects(first, second);
    return second.IsValid() && second.GetType() == kGANullType;
}

bool GADefaultEquivStrategy::IsEquivalentNumber(const GANumber& first, const GAObject& second) {
    SetCurrentObjects(first, second);
    if (first.IsSame(second)) return true;
    return second.IsValid() && second.GetType() == kGANumberType &&
           GAlmostEqual(false, first.GetValue(), GANumber(second).GetValue());
}

bool GADefaultEquivStrategy::IsEquivalentString(const GAString& first, const GAObject& second) {
    SetCurrentObjects(first, second);
    if (first.IsSame(second)) return true;
    return second.IsValid() && second.GetType() == kGAStringType &&
           first.GetBytes() == GAString(second).GetBytes();
}

GAPartialEquivalenceStrategy::GAPartialEquivalenceStrategy(bool counts) : compareCounts(counts) {}
GAPartialEquivalenceStrategy::~GAPartialEquivalenceStrategy() = default;

bool GAPartialEquivalenceStrategy::CompareCounts() { return compareCounts; }

bool GAPartialEquivalenceStrategy::ShouldCompareEntry(const GName& key, const GAObject& value) {
    if (ignoredKeys.Find(key)) return false;
    return ShouldCompare(value);
}

void GAPartialEquivalenceStrategy::IgnoreObject(const GAObject& object) { AddIgnored(object); }
void GAPartialEquivalenceStrategy::IgnoreKey(const GName& key) { ignoredKeys.Insert(key); }
