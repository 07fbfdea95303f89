#include "pdf/color/GOICCSpace.h"

#include <utility>

#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "base/io/GInStream.h"
#include "pdf/color/GOColorSpaceAccess.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOICCProfile.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADefaultEquivStrategy.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

namespace C = GOExceptionCode;

const GName kN("N");
const GName kAlternate("Alternate");
const GName kRange("Range");
const GName kMetadata("Metadata");
const GName kLength("Length");

int32_t DeviceFamilyOf(int32_t count) {
    switch (count) {
        case 1:
            return GOColorSpaceResource::kDeviceGray;
        case 3:
            return GOColorSpaceResource::kDeviceRGB;
        case 4:
            return GOColorSpaceResource::kDeviceCMYK;
        default:
            return GOColorSpaceResource::kUnknownFamily;
    }
}

}  // namespace

GOICCSpace::~GOICCSpace() = default;

const GOObjectKindSet& GOICCSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOCalibratedColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kICCSpace);
    return kinds;
}

GOObject* GOICCSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOICCSpace(object), own);
}

void GOICCSpace::ClearCachedState() {
    alternate.Reset();
    componentCount = -1;
}

GAStream GOICCSpace::GetProfile() const { return GetFamilyArray().GetStream(1); }

int32_t GOICCSpace::GetComponentCount() const {
    if (componentCount >= 0) return componentCount;
    const int32_t count =
        GOWithCode(C::kGetICCComponentCount, [&] { return GetProfileDict().GetNumber(kN).GetInt(); });
    if (count < 1 || count > kMaxComponents) throw GOSimpleException(C::kGetICCComponentCount);
    componentCount = count;
    return count;
}

GOColorSpaceResource* GOICCSpace::GetAlternateSpace() const {
    if (alternate) return alternate.Get();
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) throw GOSimpleException(C::kICCNoAlternate);
    const GAStream profile = GetProfile();
    const GAObject entry = profile.GetDict().Get(kAlternate);
    GRef<GOColorSpaceResource> found;
    if (entry.IsValid() && entry.GetType() != kGANullType && !GOLeadsBackTo(entry, GetObject()))
        found = factory->GetColorSpace(entry);
    if (!found) {
        const int32_t count = GetComponentCount();
        const GADoc doc = GetObject().GetDoc();
        try {
            GOICCProfile reader(profile.GetInStream(true));
            found = reader.GetColorSpaceResource(doc);
        } catch (const GException&) {
            // A profile that does not decode names no space.
            found = nullptr;
        }
        // A space that disagrees with N gives way to the device space of N.
        auto* uniform = dynamic_cast<GOUniformColorSpace*>(found.Get());
        if (uniform == nullptr || uniform->GetComponentCount() != count) found = nullptr;
        if (!found) {
            const int32_t family = DeviceFamilyOf(count);
            if (family == kUnknownFamily) throw GOSimpleException(C::kICCNoAlternate);
            found = factory->GetDeviceSpace(doc, family);
        }
    }
    alternate = std::move(found);
    return alternate.Get();
}

int32_t GOICCSpace::GetComponentRanges(GArray<double>& ranges) const {
    ranges.SetSize(0);
    try {
        return GOWithCode(C::kGetColorSpaceRange, [&] {
            const GAObject range = GetProfileDict().Get(kRange);
            const int32_t count = GetComponentCount();
            if (range.IsValid() && range.GetType() == kGAArrayType) {
                const GAArray bounds(range);
                for (int32_t i = 0; i < 2 * count; ++i) ranges.Append(bounds.GetNumber(i).GetValue());
                return count;
            }
            if (GetAlternateSpace()->GetFamily() == kLab) {
                if (count != 3) throw GOSimpleException(C::kGetColorSpaceRange);
                const double lab[6] = {0, 100, -128, 127, -128, 127};
                for (double bound : lab) ranges.Append(bound);
                return count;
            }
            for (int32_t i = 0; i < count; ++i) {
                ranges.Append(0.0);
                ranges.Append(1.0);
            }
            return count;
        });
    } catch (...) {
        ranges.SetSize(0);
        throw;
    }
}

std::unique_ptr<GOColorValue> GOICCSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    if (!value) return nullptr;
    if (value->GetComponentCount() != GetComponentCount()) return nullptr;
    if (value->GetKind() == GOColorValue::kColorN) return value;
    return std::make_unique<GOColorNValue>(value->GetComponentArray());
}

std::unique_ptr<GOColorValue> GOICCSpace::CreateDefaultValue() const {
    return std::make_unique<GOColorNValue>(GetComponentCount());
}

bool GOICCSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    const auto* icc = dynamic_cast<const GOICCSpace*>(&other);
    if (icc == nullptr || other.GetFamily() != kICCBased) return false;
    if (GetComponentCount() != icc->GetComponentCount()) return false;
    GArray<double> mine, theirs;
    GetComponentRanges(mine);
    icc->GetComponentRanges(theirs);
    if (mine.GetCount() != theirs.GetCount()) return false;
    for (int32_t i = 0; i < mine.GetCount(); ++i) {
        if (!GAlmostEqual(false, mine[i], theirs[i])) return false;
    }
    try {
        GAPartialEquivalenceStrategy strategy(true);
        strategy.IgnoreKey(kAlternate);
        strategy.IgnoreKey(kMetadata);
        strategy.IgnoreKey(kRange);
        return GetObject().GetImp()->IsEquivalent(other.GetObject(), strategy);
    } catch (const GAException&) {
        return false;
    }
}

std::unique_ptr<GInStream> GOICCSpace::GetProfileStream() const {
    return GOWithCode(C::kGetICCProfileStream, [&] { return GetProfile().GetInStream(true); });
}

void GOICCSpace::SetProfileData(GInStream& data) {
    CheckPreparedForChange();
    GOWithCode(C::kSetICCProfileStream, [&] {
        GAArray family = GetFamilyArray();
        const GAStream old = family.GetStream(1);
        GAObject copy = old.GetDict();
        GAShallowCloneStrategy shallow;
        copy.Clone(shallow, old.GetDoc());
        GADict dict(copy);
        dict.Remove(kLength);
        // The data is plain: the new stream names no filter.
        const GAStream made(family.GetDoc(), dict, data, GArray<GAFilter>(), false);
        family.Put(1, made);
    });
    // What was read from the old profile goes with it.
    ClearCachedState();
}

void GOICCSpace::SetComponentCount(int32_t count) {
    CheckPreparedForChange();
    if (count < 1 || count > kMaxComponents) throw GOSimpleException(C::kSetICCComponentCount);
    GOWithCode(C::kSetICCComponentCount, [&] {
        GADict dict = GetProfileDict();
        dict.Put(kN, GANumber(dict.GetDoc(), kGADirect, count));
    });
    componentCount = count;
}

void GOICCSpace::SetRange(const GArray<double>& ranges) {
    CheckPreparedForChange();
    GOWithCode(C::kSetColorSpaceRange, [&] {
        GADict dict = GetProfileDict();
        dict.Put(kRange, GONumberArray(dict.GetDoc(), ranges.GetData(), ranges.GetCount()));
    });
}

GAStream GOICCSpace::CreateProfileStream(const GADoc& doc, const GBuffer& profile, int32_t count,
                                         const GArray<double>* ranges) {
    GADict dict(doc, kGADirect);
    dict.Put(kN, GANumber(doc, kGADirect, count));
    if (ranges != nullptr) dict.Put(kRange, GONumberArray(doc, ranges->GetData(), ranges->GetCount()));
    GArray<GAFilter> filters;
    filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    return GAStream(doc, dict, profile, filters, false);
}
