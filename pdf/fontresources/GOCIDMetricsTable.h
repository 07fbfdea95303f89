#pragma once

#include <cstdint>
#include <vector>

class GAArray;

// The vertical metrics of one CID in a W2 array.
struct GOCIDVerticalMetrics {
    double advance = 0;  // w1y
    double originX = 0;  // vx
    double originY = 0;  // vy
};

// The metrics a CIDFont's W (Value double) or W2 (Value
// GOCIDVerticalMetrics) array gives its CIDs, as ranges of CIDs that share a
// value: a range entry stays one range, however many CIDs it covers. A later
// entry for a CID replaces an earlier one. Only CIDs 0 to 65535 are kept,
// and at most kMaxEntries entries (a range or one value of a list each) are
// read; the rest of the array is ignored.
template <class Value>
class GOCIDMetricsTable {
public:
    static constexpr int32_t kMaxCID = 65535;
    static constexpr int32_t kMaxEntries = 65536;

    struct Segment {
        int32_t first;
        int32_t last;
        Value value;
    };

    // The table of an array. GAExWrongObjectType when an element that is
    // read has the wrong type (a CID or metric that is no number, a missing
    // metric); nothing of the array is kept then.
    static GOCIDMetricsTable Read(const GAArray& array);

    // The CID's value; false when the array gives it none.
    bool Find(int32_t cid, Value& value) const;
    // In CID order, not overlapping.
    const std::vector<Segment>& GetSegments() const { return segments; }
    bool IsEmpty() const { return segments.empty(); }

    // The table built of segments assigned in turn, later ones winning.
    class Builder {
    public:
        void Assign(int32_t first, int32_t last, const Value& value);
        GOCIDMetricsTable Finish();

    private:
        std::vector<Segment> pending;
    };

private:
    std::vector<Segment> segments;
};

using GOCIDWidthTable = GOCIDMetricsTable<double>;
using GOCIDVerticalTable = GOCIDMetricsTable<GOCIDVerticalMetrics>;
