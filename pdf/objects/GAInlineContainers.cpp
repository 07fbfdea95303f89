#include "pdf/objects/GAInlineContainers.h"

#include <vector>

#include "base/core/GHashMap.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectFactory.h"

namespace GAInlineContainers {

namespace {

thread_local int32_t destructionDepth = 0;
thread_local std::vector<GAObjectImp*>* deferred = nullptr;
thread_local int32_t conversionDepth = 0;

}  // namespace

void ReleaseMember(GRef<GAObjectImp>& member) {
    GAObjectImp* imp = member.Leak();
    if (!imp) return;
    if (destructionDepth > 1 && imp->GetRefCount() == 1) {
        if (!deferred) deferred = new std::vector<GAObjectImp*>;
        deferred->push_back(imp);
        return;
    }
    GRefTraits<GAObjectImp>::Release(imp);
}

DestructionScope::DestructionScope() { ++destructionDepth; }

DestructionScope::~DestructionScope() {
    if (destructionDepth > 1) {
        --destructionDepth;
        return;
    }
    // The outermost destruction: release what nested ones left, one level at
    // a time.
    while (deferred && !deferred->empty()) {
        GAObjectImp* imp = deferred->back();
        deferred->pop_back();
        GRefTraits<GAObjectImp>::Release(imp);
    }
    --destructionDepth;
    delete deferred;
    deferred = nullptr;
}

ConversionDepthScope::ConversionDepthScope() {
    if (++conversionDepth > kMaxConversionDepth) {
        --conversionDepth;
        throw GAException(GAExceptionCode::kGeneral);
    }
}

ConversionDepthScope::~ConversionDepthScope() { --conversionDepth; }

namespace {

// One container being copied: its source, its copy and how far it got.
struct Frame {
    GAObjectImp* source = nullptr;
    GAObjectImp* copy = nullptr;
    // Next element index, or next place in slots.
    int32_t position = 0;
    // A dictionary's slots in the order its keys came in, which the copy
    // keeps.
    GArray<int32_t> slots;
};

bool IsInlineContainer(GAObjectImp* imp) {
    return imp->IsInline() && (imp->GetType() & (kGAArrayType | kGADictType)) != 0;
}

Frame OpenFrame(GAObjectImp* source, GAObjectImp* copy) {
    Frame frame;
    frame.source = source;
    frame.copy = copy;
    if (source->GetType() != kGAArrayType)
        static_cast<GADictInlineImp*>(source->AsDict())->GetEntries().GetSlotsInOrder(frame.slots);
    return frame;
}

// An empty in-memory container of the same kind in target.
GRef<GAObjectImp> EmptyCopy(GAObjectImp* source, GAObjectFactory& factory) {
    if (source->GetType() == kGAArrayType) return GRef<GAObjectImp>(factory.CreateInlineArray()->GetObject());
    return GRef<GAObjectImp>(factory.CreateInlineDict()->GetObject());
}

}  // namespace

GRef<GAObjectImp> Clone(GAObjectImp* root, GACloneStrategy& strategy, const GADoc& target) {
    GAObjectFactory& factory = target.GetObjectFactory();
    GRef<GAObjectImp> result = EmptyCopy(root, factory);
    // The copies under construction are held by their parents; the stack
    // holds the sources, which the caller's graph keeps alive.
    std::vector<GRef<GAObjectImp>> sources;
    std::vector<Frame> stack;
    // The containers on the stack and their copies: a member that is one of
    // them closes a cycle, and the copy gets the same cycle.
    GHashMap<GAObjectImp*, GAObjectImp*> open;
    stack.push_back(OpenFrame(root, result.Get()));
    open.Set(root, result.Get());
    auto pop = [&] {
        open.Remove(stack.back().source);
        stack.pop_back();
    };

    // Copies one member, or opens a frame for a nested in-memory container.
    auto copyMember = [&](const GAObject& member) -> GAObject {
        if (IsInlineContainer(member.GetImp())) {
            if (GAObjectImp* const* cycle = open.Find(member.GetImp())) return GAObject(*cycle);
            GRef<GAObjectImp> copy = EmptyCopy(member.GetImp(), factory);
            sources.emplace_back(member.GetImp());
            stack.push_back(OpenFrame(member.GetImp(), copy.Get()));
            open.Set(member.GetImp(), copy.Get());
            return GAObject(std::move(copy));
        }
        GAObject copy(member);
        copy.Clone(strategy, target);
        return copy;
    };

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.source->GetType() == kGAArrayType) {
            auto* source = static_cast<GAArrayInlineImp*>(frame.source->AsArray());
            auto* copy = static_cast<GAArrayInlineImp*>(frame.copy->AsArray());
            if (frame.position >= source->GetCount()) {
                pop();
                continue;
            }
            GAObject element = source->Get(frame.position++);
            switch (strategy.DecideElement(element)) {
                case GACloneDecision::kCopy:
                case GACloneDecision::kShareIndirect:
                    // copyMember may grow the stack: frame is not used after it.
                    copy->Append(copyMember(element));
                    break;
                case GACloneDecision::kReplace: {
                    GAObject replacement = strategy.ReplaceElement(element);
                    copy->Append(replacement);
                    strategy.Register(element, replacement);
                    break;
                }
                default:
                    break;
            }
        } else {
            auto* source = static_cast<GADictInlineImp*>(frame.source->AsDict());
            auto* copy = static_cast<GADictInlineImp*>(frame.copy->AsDict());
            const GADictInlineImp::Table& entries = source->GetEntries();
            int32_t slot = -1;
            while (slot < 0 && frame.position < frame.slots.GetCount()) {
                const int32_t next = frame.slots[frame.position++];
                if (next < entries.GetCapacity() && entries.IsOccupied(next)) slot = next;
            }
            if (slot < 0) {
                pop();
                continue;
            }
            const GName key = entries.GetKeyAt(slot);
            GAObject value(entries.GetValueAt(slot));
            switch (strategy.DecideEntry(key, value)) {
                case GACloneDecision::kCopy:
                case GACloneDecision::kShareIndirect:
                    copy->Put(key, copyMember(value));
                    break;
                case GACloneDecision::kReplace: {
                    GAObject replacement = strategy.ReplaceEntry(key, value);
                    copy->Put(key, replacement);
                    strategy.Register(value, replacement);
                    break;
                }
                default:
                    break;
            }
        }
    }
    return result;
}

}  // namespace GAInlineContainers
