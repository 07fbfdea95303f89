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

// Held for the whole process; the layer's null holds one reference.
GANullImp* BuiltInNull() {
    static GANullImp* const null = [] {
        auto* imp = new GABuiltInNullImp;
        imp->AddRef();
        return imp;
    }();
    return null;
}

GRef<GAObjectImp>& InstalledNull() {
    static GRef<GAObjectImp> installed;
    return installed;
}

}  // namespace

GANullImp* GAGetSharedNull() {
    GAObjectImp* installed = InstalledNull().Get();
    return installed ? installed->AsNull() : BuiltInNull();
}

void GASetSharedNull(GANullImp* null) { InstalledNull().Reset(null ? null->GetObject() : nullptr); }

GANull::GANull() : GAObject(GAGetSharedNull()->GetObject()) {}

GANull::GANull(GANullImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GANull::GANull(const GAObject& other) : GAObject(other) {
    if (object && !object->AsNull()) ThrowWrongType();
}
