#include "fonts/encodings/GFCMapUnicode.h"

#include <algorithm>

#include "base/io/GUnicodeEncoding.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr int kMaxCode = 4;

bool Contains(const GCharCodeRange& range, const GCharCode& code) {
    return range.GetLength() == code.GetLength() && range.Compare(code) == 0;
}

template <class K>
bool SameMap(const GHashMap<K, GCharCode>& a, const GHashMap<K, GCharCode>& b) {
    if (a.GetCount() != b.GetCount()) return false;
    bool same = true;
    a.ForEach([&](const K& key, const GCharCode& value) {
        const GCharCode* other = b.Find(key);
        same = other && *other == value;
        return same;
    });
    return same;
}

const GUnicodeEncoding& Substitutes() {
    static const GUnicodeEncoding encoding;
    return encoding;
}

}  // namespace

GFCMapUnicodeImp::GFCMapUnicodeImp(const GFCMapImp& plain) : GFCMapImp(plain) {}

GFCMapUnicodeImp::~GFCMapUnicodeImp() = default;

bool GFCMapUnicodeImp::Equals(const GFParsedStreamImp& other) const {
    if (other.GetType() != GFStreamKind::CMapUnicode()) return false;
    const auto& o = static_cast<const GFCMapUnicodeImp&>(other);
    return CommonEquals(o) && SameElements(bfRanges, o.bfRanges) &&
           SameElements(bfRangeStarts, o.bfRangeStarts) && SameMap(singleByteMap, o.singleByteMap) &&
           SameMap(doubleByteMap, o.doubleByteMap) && SameMap(multiByteMap, o.multiByteMap);
}

const GName& GFCMapUnicodeImp::GetType() const { return GFStreamKind::CMapUnicode(); }

bool GFCMapUnicodeImp::IsKindOf(const GName& kind) const {
    return kind == GFStreamKind::CMapUnicode() || GFCMapImp::IsKindOf(kind);
}

int32_t GFCMapUnicodeImp::GetMapKind() const { return kUnicode; }

void GFCMapUnicodeImp::AddBFChar(const GCharCode& code, const GCharCode& value) {
    reverseBuilt = false;
    switch (code.GetLength()) {
        case 0:
            return;
        case 1:
            singleByteMap.Set(code.GetSingleByte(), value);
            return;
        case 2:
            doubleByteMap.Set(code.GetUInt16(), value);
            return;
        default:
            multiByteMap.Set(code, value);
    }
}

bool GFCMapUnicodeImp::AddBFRange(const GCharCodeRange& range, const GCharCode& first) {
    if (range.GetLength() == 0 || range.GetLength() > kMaxCode || range.GetCount() == 0) return false;
    reverseBuilt = false;
    const GCharCode low = range.GetLow();
    const GCharCode high = range.GetHigh();
    GCharCode d = first;
    if (range.GetLength() == 1) {
        for (int v = low.GetData()[0]; v <= high.GetData()[0]; ++v, d.Advance(1))
            singleByteMap.Set(static_cast<uint8_t>(v), d);
    } else if (range.GetLength() == 2) {
        for (int a = low.GetData()[0]; a <= high.GetData()[0]; ++a)
            for (int b = low.GetData()[1]; b <= high.GetData()[1]; ++b, d.Advance(1))
                doubleByteMap.Set(static_cast<uint16_t>(a * 256 + b), d);
    } else {
        bfRanges.Append(range);
        bfRangeStarts.Append(first);
    }
    return true;
}

bool GFCMapUnicodeImp::OwnUnicode(const GCharCode& code, GCharCode& value) const {
    const GCharCode* found = nullptr;
    switch (code.GetLength()) {
        case 0:
            return false;
        case 1:
            found = singleByteMap.Find(code.GetSingleByte());
            break;
        case 2:
            found = doubleByteMap.Find(code.GetUInt16());
            break;
        default:
            found = multiByteMap.Find(code);
            if (!found) {
                for (int32_t k = bfRanges.GetCount(); k-- > 0;) {
                    if (!Contains(bfRanges[k], code)) continue;
                    value = bfRangeStarts[k];
                    value.Advance(static_cast<int32_t>(code.ToUInt32() - bfRanges[k].GetLow().ToUInt32()));
                    return value.GetLength() > 0;
                }
            }
    }
    if (!found || found->GetLength() == 0) return false;
    value = *found;
    return true;
}

bool GFCMapUnicodeImp::GetUnicode(const GCharCode& code, GCharCode& value) const {
    for (const GFCMapImp* p = this; p && p->GetMapKind() == kUnicode; p = p->GetParent())
        if (static_cast<const GFCMapUnicodeImp*>(p)->OwnUnicode(code, value)) return true;
    return false;
}

void GFCMapUnicodeImp::AppendRangeCodes(const GCharCode& value, GArray<GCharCode>& codes) const {
    for (int32_t k = bfRanges.GetCount(); k-- > 0;) {
        const GCharCode& d = bfRangeStarts[k];
        GCharCode last = d;
        last.Advance(bfRanges[k].GetCount() - 1);
        if (d.GetLength() != value.GetLength() || d.GetLength() > kMaxCode || !(d <= value) ||
            !(value <= last))
            continue;
        GCharCode code = bfRanges[k].GetLow();
        code.Advance(static_cast<int32_t>(value.ToUInt32() - d.ToUInt32()));
        if (Contains(bfRanges[k], code)) codes.Append(code);
    }
}

bool GFCMapUnicodeImp::ScanCodesForUnicode(const GCharCode& value, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    singleByteMap.ForEach([&](uint8_t key, const GCharCode& v) {
        if (v == value) codes.Append(GCharCode(key));
    });
    doubleByteMap.ForEach([&](uint16_t key, const GCharCode& v) {
        if (v == value) codes.Append(GCharCode(key));
    });
    multiByteMap.ForEach([&](const GCharCode& key, const GCharCode& v) {
        if (v == value) codes.Append(key);
    });
    AppendRangeCodes(value, codes);
    if (const GFCMapImp* parent = GetParent(); parent && parent->GetMapKind() == kUnicode) {
        GArray<GCharCode> inherited;
        static_cast<const GFCMapUnicodeImp*>(parent)->ScanCodesForUnicode(value, inherited);
        for (const GCharCode& code : inherited) {
            GCharCode own;
            if (!OwnUnicode(code, own) || own == value) codes.AddUnique(code);
        }
    }
    std::sort(codes.begin(), codes.end());
    return !codes.IsEmpty();
}

void GFCMapUnicodeImp::BuildReverseIndex() {
    reverseBuilt = true;
    reverseIndex.clear();
    reverseOther.clear();
    reverseIndex.reserve(static_cast<size_t>(singleByteMap.GetCount() + doubleByteMap.GetCount()));
    auto add = [&](const GCharCode& code, const GCharCode& value) {
        if (code.GetLength() <= 4 && value.GetLength() <= 4) {
            reverseIndex.push_back({value.ToUInt32(), code.ToUInt32(),
                                    static_cast<uint8_t>(value.GetLength()),
                                    static_cast<uint8_t>(code.GetLength())});
        } else {
            reverseOther.emplace_back(code, value);
        }
    };
    singleByteMap.ForEach([&](uint8_t key, const GCharCode& v) { add(GCharCode(key), v); });
    doubleByteMap.ForEach([&](uint16_t key, const GCharCode& v) { add(GCharCode(key), v); });
    multiByteMap.ForEach([&](const GCharCode& key, const GCharCode& v) { add(key, v); });
    std::sort(reverseIndex.begin(), reverseIndex.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
        return a.valueLength != b.valueLength ? a.valueLength < b.valueLength : a.value < b.value;
    });
    reverseIndex.shrink_to_fit();
}

bool GFCMapUnicodeImp::GetCodesForUnicode(const GCharCode& value, GArray<GCharCode>& codes) {
    std::lock_guard<std::mutex> guard(reverseLock);
    return CodesForUnicodeLocked(value, codes);
}

bool GFCMapUnicodeImp::CodesForUnicodeLocked(const GCharCode& value, GArray<GCharCode>& codes) {
    if (const GArray<GCharCode>* cached = codesByUnicode.Find(value)) {
        codes = *cached;
        return !codes.IsEmpty();
    }
    if (!reverseBuilt) BuildReverseIndex();
    codes.SetSize(0);
    if (value.GetLength() <= 4) {
        const ReverseEntry key{value.ToUInt32(), 0, static_cast<uint8_t>(value.GetLength()), 0};
        auto [from, to] = std::equal_range(
            reverseIndex.begin(), reverseIndex.end(), key, [](const ReverseEntry& a, const ReverseEntry& b) {
                return a.valueLength != b.valueLength ? a.valueLength < b.valueLength : a.value < b.value;
            });
        for (auto it = from; it != to; ++it) codes.Append(GCharCode(it->code, it->codeLength));
    }
    for (const auto& [code, v] : reverseOther)
        if (v == value) codes.Append(code);
    AppendRangeCodes(value, codes);
    if (GFCMapImp* parent = GetParentRef().Get(); parent && parent->GetMapKind() == kUnicode) {
        GArray<GCharCode> inherited;
        static_cast<GFCMapUnicodeImp*>(parent)->GetCodesForUnicode(value, inherited);
        // A parent's code counts only where this CMap does not map it
        // elsewhere.
        for (const GCharCode& code : inherited) {
            GCharCode own;
            if (!OwnUnicode(code, own) || own == value) codes.AddUnique(code);
        }
    }
    std::sort(codes.begin(), codes.end());
    codesByUnicode.Set(value, codes);
    return !codes.IsEmpty();
}

bool GFCMapUnicodeImp::GetCodeForUnicode(uint16_t unit, GBuffer& bytes) {
    GCharCode v(unit);
    GArray<GCharCode> codes;
    if (GetCodesForUnicode(v, codes)) {
        codes[0].GetBytes(bytes);
        return true;
    }
    const GCharCode original(unit);
    // Each substitute step shortens or changes the value; a bound keeps a
    // table loop from running on.
    for (int steps = 0; steps < 8; ++steps) {
        GCharCode next;
        if (!Substitutes().Decompose(v, next) || next == original) return false;
        v = next;
        if (GetCodesForUnicode(v, codes)) {
            codes[0].GetBytes(bytes);
            return true;
        }
    }
    return false;
}

bool GFCMapUnicodeImp::BytesToUnicode(const GBuffer& bytes, GBuffer& out) const {
    GArray<GCharCode> codes;
    if (!SplitCodes(bytes, codes)) return false;
    GArray<GCharCode> values;
    if (!CodesToUnicode(codes, values)) return false;
    GBuffer units;
    for (const GCharCode& value : values) {
        value.GetHostBytes(units);
        out.Append(units.GetData(), units.GetLength());
    }
    return true;
}

bool GFCMapUnicodeImp::CodesToUnicode(const GArray<GCharCode>& codes, GArray<GCharCode>& values) const {
    bool all = true;
    for (const GCharCode& code : codes) {
        GCharCode value;
        if (GetUnicode(code, value)) {
            values.Append(value);
        } else {
            all = false;
        }
    }
    return all;
}

bool GFCMapUnicodeImp::TextToBytes(const GBuffer& text, GBuffer& bytes) {
    bool all = true;
    const int units = text.GetLength() / 2;
    for (int i = 0; i < units; ++i) {
        uint16_t unit = 0;
        __builtin_memcpy(&unit, text.GetData() + 2 * i, 2);
        {
            std::lock_guard<std::mutex> guard(reverseLock);
            if (const GBuffer* cached = bytesByUnit.Find(unit)) {
                bytes += *cached;
                continue;
            }
        }
        GBuffer code;
        if (GetCodeForUnicode(unit, code)) {
            {
                std::lock_guard<std::mutex> guard(reverseLock);
                bytesByUnit.Set(unit, code);
            }
            bytes += code;
        } else {
            all = false;
        }
    }
    return all;
}

// ---------------------------------------------------------------------------

GFCMapUnicode::GFCMapUnicode() = default;

GFCMapUnicode::GFCMapUnicode(const GPathName& path) : GFCMap(path) {
    CheckKind(GetKindName(), GFMessage::kCMapNotUnicode);
}

GFCMapUnicode::GFCMapUnicode(const GInStream& stream) : GFCMap(stream) {
    CheckKind(GetKindName(), GFMessage::kCMapNotUnicode);
}

GFCMapUnicode::GFCMapUnicode(std::unique_ptr<GBuffer> bytes) : GFCMap(std::move(bytes)) {
    CheckKind(GetKindName(), GFMessage::kCMapNotUnicode);
}

GFCMapUnicode::GFCMapUnicode(const GFParsedStream& other) { GFCMapUnicode::Assign(other); }

GFCMapUnicode::GFCMapUnicode(const GFCMapUnicode& other) = default;

GFCMapUnicode& GFCMapUnicode::operator=(const GFCMapUnicode& other) {
    Assign(other);
    return *this;
}

GFCMapUnicode::~GFCMapUnicode() = default;

void GFCMapUnicode::Assign(const GFParsedStream& other) {
    if (GFCMap::IsCMap(other) && !IsUnicodeCMap(other)) throw GFException(GFMessage::kCMapNotUnicode);
    GFCMap::Assign(other);
}

bool GFCMapUnicode::IsUnicodeCMap(const GFParsedStream& stream) {
    return stream.IsEmpty() || stream.GetImplementation()->IsKindOf(GetKindName());
}

const GName& GFCMapUnicode::GetKindName() { return GFStreamKind::CMapUnicode(); }

GFCMapUnicodeImp& GFCMapUnicode::GetUnicodeImp() const {
    GFParsedStreamImp& imp = CheckedImp();
    if (!imp.IsKindOf(GFCMap::GetKindName())) throw GFException(GFMessage::kCMapFormatNotSupported);
    if (!imp.IsKindOf(GetKindName())) throw GFException(GFMessage::kCMapNotUnicode);
    return static_cast<GFCMapUnicodeImp&>(imp);
}

bool GFCMapUnicode::Lookup(const GCharCode& code, GBuffer& out) const {
    GCharCode value;
    if (!GetUnicodeImp().GetUnicode(code, value)) return false;
    value.GetHostBytes(out);
    return true;
}

bool GFCMapUnicode::ReverseLookup(uint16_t unit, GBuffer& out) const {
    return GetUnicodeImp().GetCodeForUnicode(unit, out);
}
