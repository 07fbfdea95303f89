#include "pdf/objects/GAObjectInlineImp.h"

#include <cmath>
#include <limits>

#include "base/core/GArray.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAScalarValues.h"
#include "pdf/objects/GATraversalStep.h"

GADoc GAObjectInlineImp::GetDoc() const { return GADoc(GAObject(document)); }

GAObjectFactory& GAObjectInlineImp::FactoryOf(const GADoc& doc) { return doc.GetObjectFactory(); }

namespace {

GRef<GAObjectImp> Face(GABoolImp* imp) { return GRef<GAObjectImp>(imp->GetObject()); }
GRef<GAObjectImp> Face(GANumberImp* imp) { return GRef<GAObjectImp>(imp->GetObject()); }
GRef<GAObjectImp> Face(GANameImp* imp) { return GRef<GAObjectImp>(imp->GetObject()); }
GRef<GAObjectImp> Face(GAStringImp* imp) { return GRef<GAObjectImp>(imp->GetObject()); }

// Scalars convert once per conversion: a second meeting takes the first copy.
template <class Make>
GRef<GAObjectImp> ConvertOnce(GAObjectImp* self, GAConversionMap& converted, Make make) {
    if (const GRef<GAObjectImp>* done = converted.Find(self)) return *done;
    GRef<GAObjectImp> copy = make();
    converted.Set(self, copy);
    return copy;
}

}  // namespace

// Booleans.
GRef<GAObjectImp> GABoolInlineImp::Clone(GACloneStrategy&, const GADoc& target) {
    return Face(FactoryOf(target).CreateInlineBool(value));
}
GRef<GAObjectImp> GABoolInlineImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                  GAConversionMap& converted) {
    return ConvertOnce(this, converted, [&] { return Face(FactoryOf(target).CreateBool(value, kGADirect)); });
}
bool GABoolInlineImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentBool(GABool(static_cast<GABoolImp*>(this)), other);
}
uint32_t GABoolInlineImp::Hash(GAObjectHasher&) { return GAScalarValues::HashBool(value); }
void GABoolInlineImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kBool, this);
}

// Numbers.
int32_t GANumberInlineImp::GetInt() const { return GAScalarValues::NumberToInt(value); }
int64_t GANumberInlineImp::GetInt64() const { return GAScalarValues::NumberToInt64(value); }
bool GANumberInlineImp::IsInteger() const { return GAScalarValues::NumberIsInt32(value); }
GRef<GAObjectImp> GANumberInlineImp::Clone(GACloneStrategy&, const GADoc& target) {
    return Face(FactoryOf(target).CreateInlineNumber(value));
}
GRef<GAObjectImp> GANumberInlineImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                    GAConversionMap& converted) {
    return ConvertOnce(this, converted,
                       [&] { return Face(FactoryOf(target).CreateNumber(kGADirect, value)); });
}
bool GANumberInlineImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentNumber(GANumber(static_cast<GANumberImp*>(this)), other);
}
uint32_t GANumberInlineImp::Hash(GAObjectHasher&) { return GAScalarValues::HashNumber(value); }
void GANumberInlineImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kNumber, this);
}

// Names.
GRef<GAObjectImp> GANameInlineImp::Clone(GACloneStrategy&, const GADoc& target) {
    return Face(FactoryOf(target).CreateInlineName(bytes));
}
GRef<GAObjectImp> GANameInlineImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                  GAConversionMap& converted) {
    return ConvertOnce(this, converted, [&] { return Face(FactoryOf(target).CreateName(bytes, kGADirect)); });
}
bool GANameInlineImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentName(GAName(static_cast<GANameImp*>(this)), other);
}
uint32_t GANameInlineImp::Hash(GAObjectHasher&) { return GAScalarValues::HashName(bytes); }
void GANameInlineImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kName, this);
}

// Strings.
GRef<GAObjectImp> GAStringInlineImp::Clone(GACloneStrategy&, const GADoc& target) {
    GAStringImp* copy = FactoryOf(target).CreateInlineString(bytes);
    copy->SetHex(hex);
    return Face(copy);
}
GRef<GAObjectImp> GAStringInlineImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                    GAConversionMap& converted) {
    // The written form stays behind: a file-backed string chooses its own.
    return ConvertOnce(this, converted,
                       [&] { return Face(FactoryOf(target).CreateString(bytes, kGADirect)); });
}
bool GAStringInlineImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentString(GAString(static_cast<GAStringImp*>(this)), other);
}
uint32_t GAStringInlineImp::Hash(GAObjectHasher&) { return GAScalarValues::HashString(bytes, hex); }
void GAStringInlineImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kString, this);
}
