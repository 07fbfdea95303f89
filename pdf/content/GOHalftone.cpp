#include "pdf/content/GOHalftone.h"

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kHalftoneType("HalftoneType");
const GName kHalftoneName("HalftoneName");
const GName kFrequency("Frequency");
const GName kAngle("Angle");
const GName kAccurateScreens("AccurateScreens");
const GName kSpotFunction("SpotFunction");
const GName kWidth("Width");
const GName kHeight("Height");
const GName kWidth2("Width2");
const GName kHeight2("Height2");
const GName kXsquare("Xsquare");
const GName kYsquare("Ysquare");
const GName kTransferFunction("TransferFunction");
const GName kType("Type");

double NumberOr0(const GADict& dict, const GName& key) {
    const GAObject value = dict.Get(key);
    return value.GetType() == kGANumberType ? GANumber(value).GetValue() : 0;
}

GRef<GOFunction> MakeFunction(const GAObject& value) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOFunction> function;
    try {
        if (factory != nullptr) function = factory->GetFunction(value);
    } catch (const GAExWrongObjectType&) {
        // A name the factory makes no function of is a function it cannot
        // make; another object type stays the object layer's error.
        if (value.GetType() != kGANameType) throw;
    }
    if (!function) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
    return function;
}

}  // namespace

GOHalftone::~GOHalftone() = default;

GADict GOHalftone::GetDict() const {
    if (object.GetType() == kGAStreamType) return GAStream(object).GetDict();
    return GADict(object);
}

int32_t GOHalftone::GetHalftoneType() const { return GetDict().GetNumber(kHalftoneType).GetInt(); }

void GOHalftone::GetHalftoneName(GString& name) const {
    const GAObject value = GetDict().Get(kHalftoneName);
    if (value.GetType() != kGAStringType) {
        name = GString();
        return;
    }
    GAString(value).GetText(name);
}

double GOHalftone::GetFrequency() const { return NumberOr0(GetDict(), kFrequency); }

void GOHalftone::SetFrequency(double value) {
    GADict dict = GetDict();
    dict.Put(kFrequency, GANumber(dict.GetDoc(), kGADirect, value));
}

double GOHalftone::GetAngle() const { return NumberOr0(GetDict(), kAngle); }

void GOHalftone::SetAngle(double value) {
    GADict dict = GetDict();
    dict.Put(kAngle, GANumber(dict.GetDoc(), kGADirect, value));
}

bool GOHalftone::GetAccurateScreens() const {
    const GAObject value = GetDict().Get(kAccurateScreens);
    return value.GetType() == kGABoolType && GABool(value).GetValue();
}

bool GOHalftone::IsSpotFunctionObject() const {
    return GetDict().Get(kSpotFunction).GetType() != kGANameType;
}

GBuffer GOHalftone::GetSpotFunctionName() const { return GetDict().GetName(kSpotFunction).GetBytes(); }

void GOHalftone::SetSpotFunctionName(const GBuffer& name) {
    GADict dict = GetDict();
    dict.Put(kSpotFunction, GAName(dict.GetDoc(), name, kGADirect));
}

GRef<GOFunction> GOHalftone::GetSpotFunction() const { return MakeFunction(GetDict().Get(kSpotFunction)); }

void GOHalftone::GetSize(int32_t& width, int32_t& height) const {
    const GADict dict = GetDict();
    width = dict.GetNumber(kWidth).GetInt();
    height = dict.GetNumber(kHeight).GetInt();
}

bool GOHalftone::HasSize2() const {
    const GADict dict = GetDict();
    return dict.Has(kWidth2) && dict.Has(kHeight2);
}

void GOHalftone::GetSize2(int32_t& width, int32_t& height) const {
    const GADict dict = GetDict();
    width = dict.GetNumber(kWidth2).GetInt();
    height = dict.GetNumber(kHeight2).GetInt();
}

int32_t GOHalftone::GetXsquare() const { return GetDict().GetNumber(kXsquare).GetInt(); }

int32_t GOHalftone::GetYsquare() const { return GetDict().GetNumber(kYsquare).GetInt(); }

GRef<GOFunction> GOHalftone::GetTransferFunction() const {
    const GAObject value = GetDict().Get(kTransferFunction);
    if (!value.IsValid() || value.GetType() == kGANullType) return nullptr;
    return MakeFunction(value);
}

void GOHalftone::GetColorantNames(GArray<GBuffer>& names) const {
    names.SetSize(0);
    GADictIterator entries(GetDict());
    GName key;
    while (entries.NextKey(key)) {
        if (key == kType || key == kHalftoneType || key == kHalftoneName) continue;
        names.Append(key.GetText());
    }
}

GRef<GOHalftone> GOHalftone::GetColorantHalftone(const GBuffer& name) const {
    const GADict dict = GetDict();
    GName key;
    key.Assign(name);
    if (!dict.Has(key)) return nullptr;
    return GOObjectFactory::GetInstance()->GetHalftone(dict.Get(key));
}

void GOHalftone::SetColorantHalftone(const GBuffer& name, GOHalftone* halftone) {
    GADict dict = GetDict();
    GName key;
    key.Assign(name);
    if (halftone == nullptr)
        dict.Remove(key);
    else
        dict.Put(key, halftone->GetObject());
}

GOHalftone* GOHalftone::Clone(GOCloneStrategy* strategy) {
    GAObject copy = object;
    if (strategy == nullptr || !strategy->CloneObject(copy, false)) return this;
    return GOObjectFactory::GetInstance()->GetHalftone(copy).Get();
}
