#include "pdf/color/GOSeparationSpace.h"

#include "base/core/GException.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"

namespace {

constexpr int32_t kNoColorantNames = 1112011;
constexpr int32_t kColorantNamesNotSet = 1112012;

constexpr int32_t kNameElement = 1;

}  // namespace

GOSeparationSpace::~GOSeparationSpace() = default;

const GOObjectKindSet& GOSeparationSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOSpecialColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kSeparationSpace);
    return kinds;
}

GOObject* GOSeparationSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOSeparationSpace(object), own);
}

void GOSeparationSpace::NormalizeValue(GOColorValue& value) const { ClampComponents(value, 1); }

std::unique_ptr<GOColorValue> GOSeparationSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    if (!value) return nullptr;
    if (value->GetKind() == GOColorValue::kTint) return value;
    if (value->GetKind() != GOColorValue::kColorN || value->GetComponentCount() != 1) return nullptr;
    return std::make_unique<GOTintValue>(static_cast<const GOColorNValue&>(*value).GetArray()[0]);
}

std::unique_ptr<GOColorValue> GOSeparationSpace::CreateDefaultValue() const {
    return std::make_unique<GOTintValue>(1.0);
}

bool GOSeparationSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    if (other.GetFamily() != kSeparation) return false;
    const auto* separation = dynamic_cast<const GOSeparationSpace*>(&other);
    if (separation == nullptr) return false;
    GBuffer mine;
    GBuffer theirs;
    GetColorantName(mine);
    separation->GetColorantName(theirs);
    return mine == theirs;
}

std::unique_ptr<GOColor> GOSeparationSpace::CreateResolvedColor(const GOColorValue& value) {
    if (value.GetComponentCount() != 1) return nullptr;
    return ResolveComponents(value);
}

int32_t GOSeparationSpace::GetComponentRanges(GArray<double>& ranges) const {
    ranges.SetSize(0);
    ranges.Append(0.0);
    ranges.Append(1.0);
    return 1;
}

void GOSeparationSpace::GetColorantNames(GArray<GBuffer>& names) const {
    names.SetSize(0);
    GBuffer name;
    GetColorantName(name);
    names.Append(name);
}

void GOSeparationSpace::SetColorantNames(const GArray<GBuffer>& names) {
    if (names.GetCount() != 1) throw GOSimpleException(kColorantNamesNotSet);
    SetColorantName(names[0]);
}

bool GOSeparationSpace::RenameColorants(const GOColorantRenameMap& map) {
    GBuffer name;
    try {
        GetColorantName(name);
    } catch (const GOSimpleException&) {
        throw GOSimpleException(kColorantNamesNotSet);
    }
    const GBuffer* renamed = map.Find(name);
    if (renamed == nullptr) return false;
    if (*renamed == name) return false;
    SetColorantName(*renamed);
    return true;
}

GRef<GOSeparationSpace> GOSeparationSpace::GetColorantSpace(const GBuffer& name) {
    GBuffer own;
    GetColorantName(own);
    return own == name ? GRef<GOSeparationSpace>(this) : nullptr;
}

void GOSeparationSpace::GetColorantName(GBuffer& name) const {
    try {
        const GAObject element = GetArray().Get(kNameElement);
        if (element.GetType() == kGANameType) {
            GAName(element).GetBytes(name);
            return;
        }
    } catch (const GException&) {
        // Reported below.
    }
    throw GOSimpleException(kNoColorantNames);
}

void GOSeparationSpace::SetColorantName(const GBuffer& name) {
    CheckPreparedForChange();
    try {
        GAArray array = GetArray();
        array.Put(kNameElement, GAName(array.GetDoc(), name, kGADirect));
    } catch (const GException&) {
        throw GOSimpleException(kColorantNamesNotSet);
    }
}
