#include "pdf/color/GOIndexedSpace.h"

#include <algorithm>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/color/GOColorSpaceAccess.h"
#include "pdf/color/GOColorState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

namespace C = GOExceptionCode;

constexpr int32_t kChunk = 4096;

}  // namespace

GOIndexedSpace::~GOIndexedSpace() = default;

const GOObjectKindSet& GOIndexedSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOUniformColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kIndexedSpace);
    return kinds;
}

GOObject* GOIndexedSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOIndexedSpace(object), own);
}

void GOIndexedSpace::Accept(GOVisitor* visitor) {
    GOColorSpaceResource::Accept(visitor);
    GOProcessBelow(*this, visitor, [&] { return GetBaseSpace(); });
}

void GOIndexedSpace::ClearCachedState() {
    base.Reset();
    baseMade = false;
    table.clear();
    tableDecoded = false;
}

int32_t GOIndexedSpace::GetHival() const {
    const int32_t hival =
        GOWithCode(C::kGetIndexedHival, [&] { return GAArray(GetObject()).GetNumber(2).GetInt(); });
    if (hival < 0) throw GOSimpleException(C::kGetIndexedTable);
    return std::min(hival, kMaxHival);
}

void GOIndexedSpace::NormalizeValue(GOColorValue& value) const {
    if (value.GetKind() != GOColorValue::kIndexed) return;
    auto& indexed = static_cast<GOIndexedValue&>(value);
    indexed.SetIndex(std::clamp(indexed.GetIndex(), 0, GetHival()));
}

std::unique_ptr<GOColorValue> GOIndexedSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    if (!value) return nullptr;
    if (value->GetKind() == GOColorValue::kIndexed) return value;
    if (value->GetKind() != GOColorValue::kColorN || value->GetComponentCount() != 1) return nullptr;
    return std::make_unique<GOIndexedValue>(
        GOIndexedValue::ToIndex(static_cast<const GOColorNValue&>(*value).GetArray()[0]));
}

std::unique_ptr<GOColorValue> GOIndexedSpace::CreateDefaultValue() const {
    return std::make_unique<GOIndexedValue>();
}

bool GOIndexedSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    auto* indexed = dynamic_cast<const GOIndexedSpace*>(&other);
    if (indexed == nullptr || other.GetFamily() != kIndexed) return false;
    if (GetHival() != indexed->GetHival()) return false;
    const bool sameLookup = GOWithCode(C::kGetIndexedTable, [&] {
        return GAArray(GetObject()).Get(3).IsEqual(GAArray(other.GetObject()).Get(3));
    });
    if (!sameLookup) return false;
    // The bases are made by the factory; asking for them changes no answer.
    GOColorSpaceResource* mine = const_cast<GOIndexedSpace*>(this)->GetBaseSpace();
    GOColorSpaceResource* theirs = const_cast<GOIndexedSpace*>(indexed)->GetBaseSpace();
    if (mine == nullptr || theirs == nullptr) return mine == theirs;
    return mine->IsEquivalent(*theirs);
}

GOColorSpaceResource* GOIndexedSpace::GetBaseSpace() {
    if (baseMade) return base.Get();
    const GAObject below = GAArray(GetObject()).Get(1);
    GRef<GOColorSpaceResource> made;
    // A base that leads back here would hold this space by its own count.
    if (!GOLeadsBackTo(below, GetObject())) {
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        if (factory != nullptr) made = factory->GetColorSpace(below);
        if (made.Get() == this) made = nullptr;
    }
    base = std::move(made);
    baseMade = true;
    return base.Get();
}

GOColorSpaceResource* GOIndexedSpace::GetResolvedSpace() {
    GOColorSpaceResource* below = GetBaseSpace();
    return below != nullptr ? below->GetResolvedSpace() : nullptr;
}

std::unique_ptr<GOColor> GOIndexedSpace::CreateBaseColor(const GOColorValue& value) {
    if (value.GetKind() != GOColorValue::kIndexed) return nullptr;
    const GOColorNValue* entry = GetLookupColor(static_cast<const GOIndexedValue&>(value).GetIndex());
    GOColorSpaceResource* below = GetBaseSpace();
    if (entry == nullptr || below == nullptr) return nullptr;
    return std::make_unique<GOColor>(below, entry->Clone());
}

std::unique_ptr<GOColor> GOIndexedSpace::CreateResolvedColor(const GOColorValue& value) {
    // The walk of base colours would stop at a Separation entry, whose own
    // base colour is itself.
    const std::unique_ptr<GOColor> entry = CreateBaseColor(value);
    return entry ? entry->CreateResolvedColor() : nullptr;
}

int32_t GOIndexedSpace::GetComponentRanges(GArray<double>& ranges) const {
    ranges.SetSize(0);
    const int32_t hival = GetHival();
    ranges.Append(0.0);
    ranges.Append(static_cast<double>(hival));
    return 1;
}

const GOColorNValue* GOIndexedSpace::GetLookupColor(int32_t index) {
    if (!tableDecoded) DecodeTable();
    if (table.empty()) return nullptr;
    const int32_t last = static_cast<int32_t>(table.size()) - 1;
    return &table[static_cast<size_t>(std::clamp(index, 0, last))];
}

void GOIndexedSpace::DecodeTable() {
    GBuffer bytes;
    const int32_t hival = GetHival();
    GOColorSpaceResource* below = GetBaseSpace();
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(below);
    if (uniform == nullptr) {
        // No base, or one without components: an empty table.
        table.clear();
        tableDecoded = true;
        return;
    }
    GArray<double> ranges;
    const int32_t n = uniform->GetComponentRanges(ranges);
    const int64_t need = int64_t{hival + 1} * n;
    GOWithCode(C::kGetIndexedTable, [&] {
        const GAObject lookup = GAArray(GetObject()).Get(3);
        std::unique_ptr<GInStream> source;
        GBuffer raw;
        if (lookup.GetType() == kGAStringType) {
            GAString(lookup).GetBytes(raw);
            source = std::make_unique<GMemoryInStream>(raw);
        } else if (lookup.GetType() == kGAStreamType) {
            source = GAStream(lookup).GetInStream(true);
        } else {
            throw GOSimpleException(C::kGetIndexedTable);
        }
        // The need is at most 256 entries of the base's components; the
        // bytes are taken as they come, never sized from a declared length.
        GBuffer chunk;
        while (bytes.GetLength() < need) {
            const int32_t got = source->Read(
                chunk, static_cast<int32_t>(std::min<int64_t>(kChunk, need - bytes.GetLength())));
            if (got <= 0) break;
            bytes.Append(chunk.GetData(), got);
        }
    });
    if (bytes.GetLength() < need) throw GOSimpleException(C::kGetIndexedTable);
    std::vector<double> scale(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        scale[static_cast<size_t>(i)] = (ranges[2 * i + 1] - ranges[2 * i]) / 255.0;
    std::vector<GOColorNValue> made;
    made.reserve(static_cast<size_t>(hival + 1));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.GetData());
    GArray<double> components;
    for (int32_t e = 0; e <= hival; ++e) {
        components.SetSize(0);
        for (int32_t i = 0; i < n; ++i)
            components.Append(p[int64_t{e} * n + i] * scale[static_cast<size_t>(i)] + ranges[2 * i]);
        made.emplace_back(components);
    }
    table = std::move(made);
    tableDecoded = true;
}
