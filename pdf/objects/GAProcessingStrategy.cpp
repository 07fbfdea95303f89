#include "pdf/objects/GAProcessingStrategy.h"

#include <memory>

#include "base/core/GArray.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GATraversalStep.h"
#include "pdf/objects/GAVisitor.h"

void GAObject::Accept(GAVisitor& visitor, GAProcessingStrategy& strategy) const {
    strategy.Process(*this, visitor);
}

GAProcessingStrategy::GAProcessingStrategy() = default;
GAProcessingStrategy::~GAProcessingStrategy() = default;

void GAProcessingStrategy::Reset() {
    visited.RemoveAll();
    first = true;
}

void GAProcessingStrategy::Register(const GAObject& object) {
    if (first || object.IsIndirect()) visited.Insert(GAObjectKey(object));
    first = false;
}

namespace {

constexpr int32_t kContainerTypes = kGAArrayType | kGADictType | kGAStreamType | kGADocType;

// The containers between their begin and end steps: a member that is one of
// them leads back into itself.
class OpenContainers {
public:
    void Begin(GAObjectImp* imp) {
        if (open.GetCount() >= GAProcessingStrategy::kMaxDepth) throw GAException(GAExceptionCode::kGeneral);
        open.Insert(imp);
    }
    void End(GAObjectImp* imp) { open.Remove(imp); }
    bool LeadsBack(const GAObject& member) const {
        return (member.GetType() & kContainerTypes) != 0 && open.Find(member.GetImp());
    }

private:
    GSet<GAObjectImp*> open;
};

}  // namespace

void GAProcessingStrategy::Process(const GAObject& root, GAVisitor& visitor) {
    GArray<GATraversalStep> stack;
    OpenContainers open;
    root.GetImp()->AppendTraversalSteps(stack);
    auto admits = [&](const GAObject& member) {
        return !open.LeadsBack(member) && !visited.Find(GAObjectKey(member));
    };
    while (!stack.IsEmpty()) {
        GATraversalStep& top = stack[stack.GetCount() - 1];
        const int32_t code = top.code;
        if (code == GATraversalCode::kDictEntries) {
            if (!top.iterator) top.iterator = std::make_shared<GADictIterator>(GADict(top.object));
            GName key;
            GAObject value;
            if (!top.iterator->Next(key, value)) {
                stack.RemoveLast();
            } else if (admits(value) && EnterEntry(key, value)) {
                visitor.VisitKey(key);
                value.GetImp()->AppendTraversalSteps(stack);
            }
            continue;
        }
        if (code == GATraversalCode::kArrayElements) {
            GAArray array(top.object);
            if (top.index >= array.GetCount()) {
                stack.RemoveLast();
                continue;
            }
            const int32_t index = top.index++;
            GAObject element = array.Get(index);
            if (admits(element) && Enter(element)) {
                visitor.ArrayIndex(index);
                element.GetImp()->AppendTraversalSteps(stack);
            }
            continue;
        }
        const GAObject object = top.object;
        stack.RemoveLast();
        switch (code) {
            case GATraversalCode::kChild:
                if (object.IsValid() && admits(object) && Enter(object))
                    object.GetImp()->AppendTraversalSteps(stack);
                break;
            case GATraversalCode::kBeginDoc:
                Register(object);
                open.Begin(object.GetImp());
                visitor.BeginDoc(GADoc(object));
                break;
            case GATraversalCode::kEndDoc:
                open.End(object.GetImp());
                visitor.EndDoc(GADoc(object));
                break;
            case GATraversalCode::kBeginDict:
                Register(object);
                open.Begin(object.GetImp());
                visitor.BeginDict(GADict(object));
                break;
            case GATraversalCode::kEndDict:
                open.End(object.GetImp());
                visitor.EndDict(GADict(object));
                break;
            case GATraversalCode::kBeginArray:
                Register(object);
                open.Begin(object.GetImp());
                visitor.BeginArray(GAArray(object));
                break;
            case GATraversalCode::kEndArray:
                open.End(object.GetImp());
                visitor.EndArray(GAArray(object));
                break;
            case GATraversalCode::kBeginStream:
                Register(object);
                open.Begin(object.GetImp());
                visitor.BeginStream(GAStream(object));
                break;
            case GATraversalCode::kEndStream:
                open.End(object.GetImp());
                visitor.EndStream(GAStream(object));
                break;
            case GATraversalCode::kBool:
                Register(object);
                visitor.VisitBool(GABool(object));
                break;
            case GATraversalCode::kName:
                Register(object);
                visitor.VisitName(GAName(object));
                break;
            case GATraversalCode::kNull:
                Register(object);
                visitor.VisitNull(GANull(object));
                break;
            case GATraversalCode::kNumber:
                Register(object);
                visitor.VisitNumber(GANumber(object));
                break;
            case GATraversalCode::kString:
                Register(object);
                visitor.VisitString(GAString(object));
                break;
            default:
                break;
        }
    }
}

bool GADeepProcessingStrategy::Enter(const GAObject&) { return true; }
bool GADeepProcessingStrategy::EnterEntry(const GName&, const GAObject&) { return true; }

GAPartialProcessingStrategy::GAPartialProcessingStrategy(bool check, bool entered)
    : checkValues(check), keysEntered(entered) {}

GAPartialProcessingStrategy::~GAPartialProcessingStrategy() = default;

bool GAPartialProcessingStrategy::Enter(const GAObject& object) {
    return !excludedObjects.Find(object.GetImp());
}

bool GAPartialProcessingStrategy::EnterEntry(const GName& key, const GAObject& value) {
    if (keys.Find(key) != keysEntered) return false;
    return checkValues ? Enter(value) : true;
}

void GAPartialProcessingStrategy::ExcludeObject(const GAObject& object) {
    excludedObjects.Set(object.GetImp(), object);
}

void GAPartialProcessingStrategy::AddKey(const GName& key) { keys.Insert(key); }
