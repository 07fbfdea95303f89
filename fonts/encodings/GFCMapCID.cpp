#include "fonts/encodings/GFCMapCID.h"

#include <algorithm>
#include <climits>

#include "base/core/GHashMap.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

namespace {

// Codes are kept to four bytes, so that they read as numbers.
constexpr int kMaxCode = 4;

// The code count without saturation: up to 2^32 for four bytes.
int64_t CountOf(const GCharCodeRange& range) {
    const GCharCode low = range.GetLow();
    const GCharCode high = range.GetHigh();
    int64_t count = range.GetLength() > 0 ? 1 : 0;
    for (int b = 0; b < range.GetLength(); ++b) {
        if (high.GetData()[b] < low.GetData()[b]) return 0;
        count *= high.GetData()[b] - low.GetData()[b] + 1;
    }
    return count;
}

bool Usable(const GCharCodeRange& range) {
    return range.GetLength() > 0 && range.GetLength() <= kMaxCode && range.GetCount() > 0;
}

// The code at place i of a range, the last byte running fastest.
GCharCode CodeAt(const GCharCodeRange& range, int64_t i) {
    const GCharCode low = range.GetLow();
    const GCharCode high = range.GetHigh();
    const int n = range.GetLength();
    uint8_t bytes[kMaxCode] = {};
    for (int b = n - 1; b >= 0; --b) {
        const int span = high.GetData()[b] - low.GetData()[b] + 1;
        bytes[b] = static_cast<uint8_t>(low.GetData()[b] + i % span);
        i /= span;
    }
    return GCharCode(bytes, n);
}

// Where a code lies in the sorted list: its index, or where it would go.
int32_t LowerBound(const GArray<GCharCode>& codes, const GCharCode& code) {
    return static_cast<int32_t>(std::lower_bound(codes.begin(), codes.end(), code) - codes.begin());
}

bool FindSorted(const GArray<GCharCode>& codes, const GCharCode& code, int32_t& at) {
    at = LowerBound(codes, code);
    return at < codes.GetCount() && codes[at] == code;
}

// first + (code - low) as numbers, when that is a CID.
bool Offset(int32_t first, const GCharCode& code, const GCharCode& low, int32_t& cid) {
    const int64_t value = int64_t{first} + int64_t{code.ToUInt32()} - int64_t{low.ToUInt32()};
    if (value < 0 || value > INT32_MAX) return false;
    cid = static_cast<int32_t>(value);
    return true;
}

bool Contains(const GCharCodeRange& range, const GCharCode& code) {
    return range.GetLength() == code.GetLength() && range.Compare(code) == 0;
}

}  // namespace

GFCMapCIDImp::GFCMapCIDImp(const GFCMapImp& plain) : GFCMapImp(plain) { Init(); }

GFCMapCIDImp::GFCMapCIDImp(const GString& n) : GFCMapImp(n, 1) { Init(); }

GFCMapCIDImp::~GFCMapCIDImp() = default;

void GFCMapCIDImp::Init() {
    singleByteCIDs.assign(256, -1);
    doubleByteCIDs.assign(65536, -1);
    const GBuffer& text = name.GetBuffer();
    const std::string_view view(text.GetData(), static_cast<size_t>(text.GetLength()));
    unicodeBased =
        view.find("-UCS2-") != std::string_view::npos || view.find("-UTF16-") != std::string_view::npos;
    if (const GFCMapImp* parent = GetParent(); parent && parent->GetMapKind() == kCID) {
        const auto* base = static_cast<const GFCMapCIDImp*>(parent);
        lowestCID = base->lowestCID;
        highestCID = base->highestCID;
    }
}

bool GFCMapCIDImp::Equals(const GFParsedStreamImp& other) const {
    if (other.GetType() != GFStreamKind::CMapCID()) return false;
    const auto& o = static_cast<const GFCMapCIDImp&>(other);
    if (!CommonEquals(o)) return false;
    if (!SameElements(charCIDs, o.charCIDs) || !SameElements(rangeStartCIDs, o.rangeStartCIDs) ||
        !SameElements(notDefRangeCIDs, o.notDefRangeCIDs) || !SameElements(notDefCIDs, o.notDefCIDs))
        return false;
    if (!SameElements(cidRanges, o.cidRanges) || !SameElements(charCodes, o.charCodes) ||
        !SameElements(notDefRanges, o.notDefRanges) || !SameElements(notDefCodes, o.notDefCodes))
        return false;
    return singleByteCIDs == o.singleByteCIDs && doubleByteCIDs == o.doubleByteCIDs;
}

const GName& GFCMapCIDImp::GetType() const { return GFStreamKind::CMapCID(); }

bool GFCMapCIDImp::IsKindOf(const GName& kind) const {
    return kind == GFStreamKind::CMapCID() || GFCMapImp::IsKindOf(kind);
}

int32_t GFCMapCIDImp::GetMapKind() const { return kCID; }

void GFCMapCIDImp::SetUseCMap(GRef<GFCMapImp> parent) {
    GFCMapImp::SetUseCMap(std::move(parent));
    lowestCID = ownLowestCID;
    highestCID = ownHighestCID;
    if (const GFCMapImp* p = GetParent(); p && p->GetMapKind() == kCID) {
        const auto* base = static_cast<const GFCMapCIDImp*>(p);
        lowestCID = std::min(lowestCID, base->lowestCID);
        highestCID = std::max(highestCID, base->highestCID);
    }
}

void GFCMapCIDImp::Widen(int32_t low, int64_t high) {
    if (high > INT32_MAX) high = INT32_MAX;
    if (low < ownLowestCID) {
        ownLowestCID = low;
        lowestCID = std::min(lowestCID, low);
    }
    if (high > ownHighestCID) {
        ownHighestCID = static_cast<int32_t>(high);
        highestCID = std::max(highestCID, ownHighestCID);
    }
}

void GFCMapCIDImp::SetReverse(int32_t cid, const GCharCode& code) {
    if (cid < 0 || cid >= kReverseCIDs) return;
    // Grown to the highest CID reversed: most CMaps use a small part of it.
    const auto at = static_cast<size_t>(cid);
    if (at >= codeForCID.size()) {
        codeForCID.resize(at + 1);
        codeOrders.resize(at + 1, 0);
    }
    codeForCID[at] = code;
    codeOrders[at] = definitions;
}

bool GFCMapCIDImp::AddCIDRange(const GCharCodeRange& range, int32_t cid) {
    if (!Usable(range) || cid < 0) return false;
    ++definitions;
    const int64_t count = CountOf(range);
    Widen(cid, int64_t{cid} + count - 1);
    const GCharCode low = range.GetLow();
    const GCharCode high = range.GetHigh();
    int64_t c = cid;
    switch (range.GetLength()) {
        case 1:
            for (int v = low.GetData()[0]; v <= high.GetData()[0] && c <= INT32_MAX; ++v, ++c) {
                singleByteCIDs[static_cast<size_t>(v)] = static_cast<int32_t>(c);
                SetReverse(static_cast<int32_t>(c), GCharCode(static_cast<uint8_t>(v)));
            }
            break;
        case 2:
            for (int first = low.GetData()[0]; first <= high.GetData()[0]; ++first) {
                for (int second = low.GetData()[1]; second <= high.GetData()[1] && c <= INT32_MAX;
                     ++second, ++c) {
                    const auto value = static_cast<uint16_t>(first * 256 + second);
                    doubleByteCIDs[value] = static_cast<int32_t>(c);
                    SetReverse(static_cast<int32_t>(c), GCharCode(value));
                }
            }
            break;
        default:
            cidRanges.Append(range);
            rangeStartCIDs.Append(cid);
            rangeOrders.Append(definitions);
            break;
    }
    return true;
}

bool GFCMapCIDImp::AddCIDChar(const GCharCode& code, int32_t cid) {
    if (code.GetLength() == 0 || code.GetLength() > kMaxCode || cid < 0) return false;
    ++definitions;
    Widen(cid, cid);
    if (code.GetLength() == 1) {
        singleByteCIDs[code.GetSingleByte()] = cid;
    } else if (code.GetLength() == 2) {
        doubleByteCIDs[code.GetUInt16()] = cid;
    } else {
        const int32_t at = LowerBound(charCodes, code);
        charCodes.InsertAt(at, code);
        charCIDs.InsertAt(at, cid);
    }
    SetReverse(cid, code);
    return true;
}

bool GFCMapCIDImp::AddNotDefRange(const GCharCodeRange& range, int32_t cid) {
    if (!Usable(range) || cid < 0) return false;
    notDefRanges.Append(range);
    notDefRangeCIDs.Append(cid);
    return true;
}

bool GFCMapCIDImp::AddNotDefChar(const GCharCode& code, int32_t cid) {
    if (code.GetLength() == 0 || code.GetLength() > kMaxCode || cid < 0) return false;
    const int32_t at = LowerBound(notDefCodes, code);
    notDefCodes.InsertAt(at, code);
    notDefCIDs.InsertAt(at, cid);
    return true;
}

bool GFCMapCIDImp::OwnCID(const GCharCode& code, int32_t& cid) const {
    const int n = code.GetLength();
    if (n == 1) {
        cid = singleByteCIDs[code.GetSingleByte()];
        if (cid != -1) return true;
    } else if (n == 2) {
        cid = doubleByteCIDs[code.GetUInt16()];
        if (cid != -1) return true;
    } else if (n > 2) {
        int32_t at = 0;
        if (FindSorted(charCodes, code, at)) {
            if (charCIDs[at] != -1) {
                cid = charCIDs[at];
                return true;
            }
        } else {
            for (int32_t k = cidRanges.GetCount(); k-- > 0;)
                if (Contains(cidRanges[k], code))
                    return Offset(rangeStartCIDs[k], code, cidRanges[k].GetLow(), cid);
        }
    }
    int32_t at = 0;
    if (FindSorted(notDefCodes, code, at)) {
        cid = notDefCIDs[at];
        return true;
    }
    for (int32_t k = notDefRanges.GetCount(); k-- > 0;) {
        if (Contains(notDefRanges[k], code)) {
            cid = notDefRangeCIDs[k];
            return true;
        }
    }
    return false;
}

bool GFCMapCIDImp::GetCID(const GCharCode& code, int32_t& cid) const {
    cid = -1;
    for (const GFCMapImp* p = this; p && p->GetMapKind() == kCID; p = p->GetParent()) {
        if (static_cast<const GFCMapCIDImp*>(p)->OwnCID(code, cid)) return true;
        cid = -1;
    }
    return false;
}

GCharCode GFCMapCIDImp::OwnCode(int32_t cid) const {
    if (cid < 0 || cid >= kReverseCIDs) return GCharCode();
    // A long range defined after the entry's definition takes the CID.
    const auto at = static_cast<size_t>(cid);
    const int32_t order = at < codeOrders.size() ? codeOrders[at] : 0;
    for (int32_t k = cidRanges.GetCount(); k-- > 0 && rangeOrders[k] > order;) {
        const int64_t i = int64_t{cid} - rangeStartCIDs[k];
        if (i >= 0 && i < CountOf(cidRanges[k])) return CodeAt(cidRanges[k], i);
    }
    return at < codeForCID.size() ? codeForCID[at] : GCharCode();
}

bool GFCMapCIDImp::GetCode(int32_t cid, GCharCode& code) const {
    code = OwnCode(cid);
    if (code.GetLength() > 0) return true;
    const GFCMapImp* parent = GetParent();
    if (cid < 0 || cid >= kReverseCIDs || !parent || parent->GetMapKind() != kCID) return false;
    GCharCode found;
    int32_t back = -1;
    if (static_cast<const GFCMapCIDImp*>(parent)->GetCode(cid, found) && GetCID(found, back) && back == cid) {
        code = found;
        return true;
    }
    return false;
}

void GFCMapCIDImp::GetCodes(int32_t cid, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    if (GCharCode own = OwnCode(cid); own.GetLength() > 0) {
        codes.Append(own);
        return;
    }
    const GFCMapImp* parent = GetParent();
    if (cid < 0 || cid >= kReverseCIDs || !parent || parent->GetMapKind() != kCID) return;
    GArray<GCharCode> inherited;
    static_cast<const GFCMapCIDImp*>(parent)->GetCodes(cid, inherited);
    for (const GCharCode& code : inherited) {
        int32_t back = -1;
        if (GetCID(code, back) && back == cid) codes.Append(code);
    }
}

bool GFCMapCIDImp::CodesToCIDs(const GArray<GCharCode>& codes, GArray<int32_t>& cids) const {
    cids.SetSize(0);
    bool all = true;
    for (const GCharCode& code : codes) {
        int32_t cid = -1;
        if (GetCID(code, cid)) {
            cids.Append(cid);
        } else {
            all = false;
        }
    }
    return all;
}

bool GFCMapCIDImp::BytesToCIDs(const GBuffer& bytes, GArray<int32_t>& cids) const {
    cids.SetSize(0);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.GetData());
    const int total = bytes.GetLength();
    bool all = true;
    for (int at = 0; at < total;) {
        const int n = MatchCode(data + at, total - at);
        if (!n) return false;
        // The direct tables first; the rest of the lookup order after them.
        int32_t cid = n == 1   ? singleByteCIDs[data[at]]
                      : n == 2 ? doubleByteCIDs[data[at] * 256 + data[at + 1]]
                               : -1;
        if (cid != -1 || GetCID(GCharCode(data + at, n), cid)) {
            cids.Append(cid);
        } else {
            all = false;
        }
        at += n;
    }
    return all;
}

bool GFCMapCIDImp::CIDsToCodes(const GArray<int32_t>& cids, GArray<GCharCode>& codes) const {
    bool all = true;
    for (int32_t cid : cids) {
        GCharCode code;
        if (GetCode(cid, code)) {
            codes.Append(code);
        } else {
            all = false;
        }
    }
    return all;
}

bool GFCMapCIDImp::CIDsToBytes(const GArray<int32_t>& cids, GBuffer& bytes) const {
    bool all = true;
    for (int32_t cid : cids) {
        GCharCode code;
        if (GetCode(cid, code)) {
            bytes += code;
        } else {
            all = false;
        }
    }
    return all;
}

bool GFCMapCIDImp::IsNotDef(const GCharCode& code) const {
    int32_t at = 0;
    if (FindSorted(notDefCodes, code, at)) return true;
    for (const GCharCodeRange& range : notDefRanges)
        if (Contains(range, code)) return true;
    const GFCMapImp* parent = GetParent();
    int32_t cid = -1;
    if (!parent || OwnCID(code, cid)) return false;
    return parent->GetMapKind() == kCID && static_cast<const GFCMapCIDImp*>(parent)->IsNotDef(code);
}

int32_t GFCMapCIDImp::CountReverseEntries() const {
    return static_cast<int32_t>(std::count_if(codeForCID.begin(), codeForCID.end(),
                                              [](const GCharCode& c) { return c.GetLength() > 0; }));
}

// ---------------------------------------------------------------------------

bool GFCMapCIDMappingList::Next() {
    if (pairs.empty()) {
        code.Clear();
        cid = -1;
        return false;
    }
    code = std::move(pairs.back().first);
    cid = pairs.back().second;
    pairs.pop_back();
    return true;
}

// ---------------------------------------------------------------------------

GFCMapCID::GFCMapCID() = default;

GFCMapCID::GFCMapCID(const GPathName& path) : GFCMap(path) {
    CheckKind(GetKindName(), GFMessage::kCMapNotCID);
}

GFCMapCID::GFCMapCID(const GInStream& stream) : GFCMap(stream) {
    CheckKind(GetKindName(), GFMessage::kCMapNotCID);
}

GFCMapCID::GFCMapCID(std::unique_ptr<GBuffer> bytes) : GFCMap(std::move(bytes)) {
    CheckKind(GetKindName(), GFMessage::kCMapNotCID);
}

GFCMapCID::GFCMapCID(const GFParsedStream& other) { GFCMapCID::Assign(other); }

GFCMapCID::GFCMapCID(const GString& name) {
    SetImplementation(GRef<GFParsedStreamImp>(new GFCMapCIDImp(name)));
}

GFCMapCID::GFCMapCID(const GFCMapCID& other) = default;

GFCMapCID& GFCMapCID::operator=(const GFCMapCID& other) {
    Assign(other);
    return *this;
}

GFCMapCID::~GFCMapCID() = default;

void GFCMapCID::Assign(const GFParsedStream& other) {
    if (GFCMap::IsCMap(other) && !IsCIDCMap(other)) throw GFException(GFMessage::kCMapNotCID);
    GFCMap::Assign(other);
}

bool GFCMapCID::IsCIDCMap(const GFParsedStream& stream) {
    return stream.IsEmpty() || stream.GetImplementation()->IsKindOf(GetKindName());
}

const GName& GFCMapCID::GetKindName() { return GFStreamKind::CMapCID(); }

GFCMapCIDImp& GFCMapCID::GetCIDImp() const {
    GFParsedStreamImp& imp = CheckedImp();
    if (!imp.IsKindOf(GetKindName())) throw GFException(GFMessage::kCMapNotCID);
    return static_cast<GFCMapCIDImp&>(imp);
}

bool GFCMapCID::SplitCodes(const GBuffer& bytes, GArray<GCharCode>& codes) const {
    return GetCIDImp().SplitCodes(bytes, codes);
}

bool GFCMapCID::GetCIDs(const GBuffer& bytes, GArray<int32_t>& cids) const {
    return GetCIDImp().BytesToCIDs(bytes, cids);
}

bool GFCMapCID::GetCID(const GCharCode& code, int32_t& cid) const { return GetCIDImp().GetCID(code, cid); }

bool GFCMapCID::GetCode(int32_t cid, GCharCode& code) const { return GetCIDImp().GetCode(cid, code); }

void GFCMapCID::GetCodes(int32_t cid, GArray<GCharCode>& codes) const { GetCIDImp().GetCodes(cid, codes); }

int32_t GFCMapCID::GetLowestCID() const { return GetCIDImp().GetLowestCID(); }

int32_t GFCMapCID::GetHighestCID() const { return GetCIDImp().GetHighestCID(); }

bool GFCMapCID::IsNotDef(const GCharCode& code) const { return GetCIDImp().IsNotDef(code); }

bool GFCMapCID::IsUnicodeBased() const { return GetCIDImp().IsUnicodeBased(); }

void GFCMapCID::GetMappings(GFCMapCIDMappingList& list, const GFCMapCID& cmap, int32_t mode, bool sort) {
    const GFCMapCIDImp& imp = cmap.GetCIDImp();
    GHashMap<GCharCode, int32_t> found;
    int32_t room = GFCMapCIDImp::kMaxEnumerated;
    auto add = [&](const GCharCode& code, int32_t cid) {
        if (room > 0 && !found.Contains(code)) {
            found.Set(code, cid);
            --room;
        }
    };
    auto walk = [&](GFCMapCIDIteratorInterface& walker) {
        while (room > 0 && walker.Next()) add(walker.GetCode(), walker.GetCID());
    };
    if (mode != kCIDMappings) {
        for (int32_t i = 0; i < imp.GetNotDefCodes().GetCount(); ++i)
            add(imp.GetNotDefCodes()[i], imp.GetNotDefCIDs()[i]);
        GFCMapCIDNotDefRangeIterator ranges(cmap);
        walk(ranges);
    }
    if (mode != kNotDefMappings) {
        GFCMapCIDSingleIterator single(cmap);
        walk(single);
        GFCMapCIDDoubleIterator twoBytes(cmap);
        walk(twoBytes);
        for (int32_t i = 0; i < imp.GetCharCodes().GetCount(); ++i)
            add(imp.GetCharCodes()[i], imp.GetCharCIDs()[i]);
        GFCMapCIDRangeIterator ranges(cmap);
        walk(ranges);
    }
    if (const GFCMapImp* parent = imp.GetParent();
        parent && parent->GetMapKind() == GFCMapImp::kCID && room > 0) {
        GFCMapCIDMappingList inherited;
        GetMappings(inherited, GFCMapCID(GFParsedStream(GRef<GFParsedStreamImp>(imp.GetParentRef()))), mode,
                    true);
        while (room > 0 && inherited.Next()) add(inherited.GetCode(), inherited.GetCID());
    }
    list.pairs.reserve(list.pairs.size() + static_cast<size_t>(found.GetCount()));
    const size_t first = list.pairs.size();
    found.ForEach([&](const GCharCode& code, int32_t cid) { list.pairs.emplace_back(code, cid); });
    if (sort)
        std::sort(list.pairs.begin() + static_cast<std::ptrdiff_t>(first), list.pairs.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
}

// ---------------------------------------------------------------------------

GFCMapCIDIteratorInterface::~GFCMapCIDIteratorInterface() = default;

GFCMapCIDTableIterator::GFCMapCIDTableIterator(const GFCMapCID& c, int n)
    : cmap(c),
      table(n == 1 ? c.GetCIDImp().GetSingleByteCIDs() : c.GetCIDImp().GetDoubleByteCIDs()),
      bytes(n) {}

bool GFCMapCIDTableIterator::Next() {
    const auto size = static_cast<int32_t>(table.size());
    while (++index < size)
        if (table[static_cast<size_t>(index)] >= 0) return true;
    index = size;
    return false;
}

GCharCode GFCMapCIDTableIterator::GetCode() const {
    return GCharCode(static_cast<uint32_t>(index < 0 ? 0 : index), bytes);
}

int32_t GFCMapCIDTableIterator::GetCID() const {
    return index >= 0 && index < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(index)] : -1;
}

GFCMapCIDListIterator::GFCMapCIDListIterator(const GFCMapCID& c, bool notDef)
    : cmap(c),
      codes(notDef ? c.GetCIDImp().GetNotDefCodes() : c.GetCIDImp().GetCharCodes()),
      cids(notDef ? c.GetCIDImp().GetNotDefCIDs() : c.GetCIDImp().GetCharCIDs()) {}

bool GFCMapCIDListIterator::Next() {
    if (index < codes.GetCount()) ++index;
    return index < codes.GetCount();
}

GCharCode GFCMapCIDListIterator::GetCode() const {
    return index < codes.GetCount() ? codes[index] : GCharCode();
}

int32_t GFCMapCIDListIterator::GetCID() const { return index < cids.GetCount() ? cids[index] : -1; }

GFCMapCIDRangeWalker::GFCMapCIDRangeWalker(const GFCMapCID& c, bool nd)
    : cmap(c),
      ranges(nd ? c.GetCIDImp().GetNotDefRanges() : c.GetCIDImp().GetCIDRanges()),
      cids(nd ? c.GetCIDImp().GetNotDefRangeCIDs() : c.GetCIDImp().GetRangeStartCIDs()),
      notDef(nd) {}

bool GFCMapCIDRangeWalker::Next() {
    if (walked >= GFCMapCIDImp::kMaxEnumerated) return false;
    while (range < ranges.GetCount()) {
        const int32_t count = std::min(ranges[range].GetCount(), GFCMapCIDImp::kMaxCodesPerRange);
        if (++offset < count) {
            if (offset == 0) {
                code = ranges[range].GetLow();
            } else {
                code.Advance(1);
            }
            ++walked;
            return true;
        }
        ++range;
        offset = -1;
    }
    return false;
}

int32_t GFCMapCIDRangeWalker::GetCID() const {
    if (range >= ranges.GetCount() || offset < 0) return -1;
    if (notDef) return cids[range];
    const int64_t cid = int64_t{cids[range]} + offset;
    return cid > INT32_MAX ? -1 : static_cast<int32_t>(cid);
}
