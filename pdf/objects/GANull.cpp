#include "pdf/objects/GANull.h"

#include "base/core/GArray.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GASelfContainedObjectImp.h"
#include "pdf/objects/GATraversalStep.h"

GANullImp::~GANullImp() = default;

std::atomic<const GAObjectImp*> GAObjectDetail::sharedNull{nullptr};

namespace {

// The null that serves before the layer's start-up installs the file-backed
// one: no document, never changes, copies to itself.
class GABuiltInNullImp final : public GANullImp, public GASelfContainedObjectImp {
public:
    GAObjectImp* GetObject() override { return this; }

    GAObjectType GetType() const override { return kGANullType; }
    GADoc GetDoc() const override { throw GAExLowLevel(GAExceptionCode::kNoDocument); }
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override {
        return strategy.IsEquivalentNull(GANull(this), other);
    }
    uint32_t Hash(GAObjectHasher&) override { return 1000001537u; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override {
        GAAppendScalarStep(steps, GATraversalCode::kNull, this);
    }
    GANullImp* AsNull() override { return this; }
};

// Held for the whole process, with the one reference of its own; handles
// of it do not count (GRefTraits<GAObjectImp>).
GANullImp* BuiltInNull() {
    static GANullImp* const null = [] {
        auto* imp = new GABuiltInNullImp;
        imp->AddRef();
        GAObjectDetail::sharedNull.store(imp, std::memory_order_relaxed);
        return imp;
    }();
    return null;
}

std::atomic<GANullImp*> installed{nullptr};

}  // namespace

GANullImp* GAGetSharedNull() {
    GANullImp* null = installed.load(std::memory_order_acquire);
    return null != nullptr ? null : BuiltInNull();
}

void GASetSharedNull(GANullImp* null) {
    // A null installed once is kept for the process, as the built-in one.
    if (null != nullptr) null->GetObject()->AddRef();
    installed.store(null, std::memory_order_release);
    GAObjectDetail::sharedNull.store((null != nullptr ? null : BuiltInNull())->GetObject(),
                                     std::memory_order_relaxed);
}

GANull::GANull() : GAObject(GAGetSharedNull()->GetObject()) {}

GANull::GANull(GANullImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GANull::GANull(const GAObject& other) : GAObject(other) {
    if (object && !object->AsNull()) ThrowWrongType();
}
