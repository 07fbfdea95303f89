/*
 * Parses W and W2 arrays into a sorted list of CID ranges and looks CIDs up in it. Read walks the
 * array and hands each range or single CID to a Builder; Finish resolves overlaps in the order of
 * assignment and writes the ranges out sorted by first CID. Find's binary search depends on that
 * order and on the ranges not overlapping.
 */
#include "pdf/fontresources/GOCIDMetricsTable.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANumber.h"

namespace {

// A CID as the array gives it, saturated so that nothing wraps.
int64_t CIDAt(const GAArray& array, int32_t index) {
    return GATruncateNumber<int64_t>(array.GetNumber(index).GetValue());
}

double NumberAt(const GAArray& array, int32_t index) { return array.GetNumber(index).GetValue(); }

// Reads the value that starts at index. A vertical one takes three elements in a row, so callers
// step by kWidth.
template <class Value>
Value ValueAt(const GAArray& array, int32_t index);

template <>
double ValueAt<double>(const GAArray& array, int32_t index) {
    return NumberAt(array, index);
}

template <>
GOCIDVerticalMetrics ValueAt<GOCIDVerticalMetrics>(const GAArray& array, int32_t index) {
    GOCIDVerticalMetrics value;
    value.advance = NumberAt(array, index);
    value.originX = NumberAt(array, index + 1);
    value.originY = NumberAt(array, index + 2);
    return value;
}

// How many array elements one value takes.
template <class Value>
constexpr int32_t kWidth = 1;
template <>
constexpr int32_t kWidth<GOCIDVerticalMetrics> = 3;

}  // namespace

// Only queues the segment; overlaps are settled in Finish. The caller must pass first <= last.
template <class Value>
void GOCIDMetricsTable<Value>::Builder::Assign(int32_t first, int32_t last, const Value& value) {
    pending.push_back(Segment{first, last, value});
}

template <class Value>
GOCIDMetricsTable<Value> GOCIDMetricsTable<Value>::Builder::Finish() {
    // Start CID -> (last CID, value), never overlapping; each assignment
    // trims or removes what it covers, so every segment is removed at most
    // once.
    std::map<int32_t, Segment> map;
    for (const Segment& s : pending) {
        auto it = map.lower_bound(s.first);
        if (it != map.begin()) {
            auto before = std::prev(it);
            if (before->second.last >= s.first) {
                // The earlier segment starts before s, so its trimmed front is not empty. If it
                // also reaches past s it is split: 0-100 followed by 10-20 leaves 0-9 and 21-100
                // around the new one.
                const Segment old = before->second;
                before->second.last = s.first - 1;
                if (old.last > s.last) map.emplace(s.last + 1, Segment{s.last + 1, old.last, old.value});
            }
        }
        while (it != map.end() && it->first <= s.last) {
            if (it->second.last > s.last) {
                // The start is the map key, so cutting the front means a new entry; the rest is
                // copied before the erase destroys it.
                const Segment rest{s.last + 1, it->second.last, it->second.value};
                map.erase(it);
                map.emplace(rest.first, rest);
                break;
            }
            it = map.erase(it);
        }
        // emplace does not overwrite, but whatever began inside s is gone by now, so the key
        // s.first is free.
        map.emplace(s.first, s);
    }
    pending.clear();
    GOCIDMetricsTable table;
    table.segments.reserve(map.size());
    for (const auto& item : map) table.segments.push_back(item.second);
    return table;
}

template <class Value>
GOCIDMetricsTable<Value> GOCIDMetricsTable<Value>::Read(const GAArray& array) {
    Builder builder;
    int32_t entries = 0;
    const int32_t count = array.GetCount();
    for (int32_t p = 0; p < count && entries < kMaxEntries;) {
        const int64_t first = CIDAt(array, p);
        const GAObject next = array.Get(p + 1);
        // Two forms occur: a first CID with a list of values for consecutive CIDs, or first, last
        // and one value.
        if (next.GetType() == kGAArrayType) {
            const GAArray values(next);
            const int32_t n = values.GetCount();
            for (int32_t i = 0; i < n && entries < kMaxEntries; i += kWidth<Value>) {
                const Value value = ValueAt<Value>(values, i);
                ++entries;
                // In a W2 list starting at CID 10, i = 3 is the second triple and belongs to CID
                // 11. Values of negative CIDs are still read and counted, but dropped.
                const int64_t cid = first + i / kWidth<Value>;
                if (cid > kMaxCID) break;
                if (cid >= 0) builder.Assign(static_cast<int32_t>(cid), static_cast<int32_t>(cid), value);
            }
            p += 2;
        } else {
            const int64_t last = std::min<int64_t>(CIDAt(array, p + 1), kMaxCID);
            const Value value = ValueAt<Value>(array, p + 2);
            ++entries;
            const int64_t from = std::max<int64_t>(first, 0);
            if (from <= last) builder.Assign(static_cast<int32_t>(from), static_cast<int32_t>(last), value);
            p += 2 + kWidth<Value>;
        }
    }
    return builder.Finish();
}

template <class Value>
bool GOCIDMetricsTable<Value>::Find(int32_t cid, Value& value) const {
    // Finds the first segment that starts after cid; the one before it is the only candidate. With
    // 0-9 and 21-100, CID 15 leads back to 0-9 and fails the check against last, leaving value
    // unchanged.
    auto it = std::upper_bound(segments.begin(), segments.end(), cid,
                               [](int32_t c, const Segment& s) { return c < s.first; });
    if (it == segments.begin()) return false;
    --it;
    if (cid > it->last) return false;
    value = it->value;
    return true;
}

// The member templates are defined in this source file, so a further Value type needs its own
// instantiation here.
template class GOCIDMetricsTable<double>;
template class GOCIDMetricsTable<GOCIDVerticalMetrics>;
