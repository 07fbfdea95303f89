#pragma once

// The body of the composite width-array fuzz target, shared with the test
// that replays its seeds. Answers false when an invariant breaks.
//
// Input: the first byte chooses the run. Even: the rest is a list of
// three-byte records (CID step, two metric bytes) from which the W and W2
// builders make their arrays, which the reader must give back exactly. Odd:
// the rest is a PDF array of numbers, names and nested arrays, read as W
// and as W2.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/fontresources/GOCIDMetricsTable.h"
#include "pdf/fontresources/GOGlyphArrayItem.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"

namespace vandrelfuzz {

struct CIDWidthArraysRun {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool ok = true;
};

// A metric of a byte: mostly a few values, so that runs of equal ones
// appear, else an odd value (no number, infinities, a tiny difference).
inline double CIDWidthArraysMetric(uint8_t byte) {
    static const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 500.00001,
                                 -0.0,
                                 1e300};
    if (byte < 240) return (byte % 4) * 100.0;
    return odd[(byte - 240) % 6];
}

inline bool CIDWidthArraysSame(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}

template <class Table>
bool CIDWidthArraysWellFormed(const Table& table) {
    int64_t after = -1;
    for (const auto& s : table.GetSegments()) {
        if (s.first <= after || s.last < s.first || s.first < 0 || s.last > Table::kMaxCID) return false;
        after = s.last;
    }
    return true;
}

inline void CIDWidthArraysRoundTrip(CIDWidthArraysRun& run, const GADoc& doc) {
    ArrayCreator<GOGlyphWItem> widths(GFFont(), 1000, -1000, 880, doc);
    ArrayCreator<GOGlyphW2Item> vertical(GFFont(), 1000, -1000, 880, doc);
    struct Listed {
        int32_t cid;
        GOGlyphWItem w;
        GOGlyphW2Item w2;
    };
    std::vector<Listed> listed;
    int64_t cid = -1;
    for (size_t at = 1; at + 3 <= run.size; at += 3) {
        const uint8_t step = run.data[at];
        cid += 1 + (step & 3) + (step >= 0xF0 ? 1000 : 0);
        if (cid > GOCIDWidthTable::kMaxCID) break;
        if ((step & 0x0C) == 0x0C) {
            // The default: the pending segments end.
            widths.Flush();
            vertical.Flush();
            continue;
        }
        Listed item{static_cast<int32_t>(cid), {}, {}};
        item.w.width = CIDWidthArraysMetric(run.data[at + 1]);
        item.w2.verticalAdvance = -1000 + CIDWidthArraysMetric(run.data[at + 2] & 0xF7);
        item.w2.verticalOriginX = CIDWidthArraysMetric(run.data[at + 1]);
        item.w2.verticalOriginY = 880;
        widths.Add(item.cid, item.w);
        vertical.Add(item.cid, item.w2);
        listed.push_back(item);
    }
    widths.Flush();
    vertical.Flush();
    const GOCIDWidthTable w = GOCIDWidthTable::Read(widths.GetArray());
    const GOCIDVerticalTable w2 = GOCIDVerticalTable::Read(vertical.GetArray());
    if (!CIDWidthArraysWellFormed(w) || !CIDWidthArraysWellFormed(w2)) run.ok = false;
    size_t next = 0;
    const int32_t end = listed.empty() ? 0 : listed.back().cid + 2;
    for (int32_t c = 0; c < end && run.ok; ++c) {
        double width = 0;
        GOCIDVerticalMetrics m;
        const bool inW = w.Find(c, width);
        const bool inW2 = w2.Find(c, m);
        if (next < listed.size() && listed[next].cid == c) {
            const Listed& l = listed[next++];
            if (!inW || !CIDWidthArraysSame(width, l.w.width)) run.ok = false;
            if (!inW2 || !CIDWidthArraysSame(m.advance, l.w2.verticalAdvance) ||
                !CIDWidthArraysSame(m.originX, l.w2.verticalOriginX) ||
                !CIDWidthArraysSame(m.originY, l.w2.verticalOriginY))
                run.ok = false;
        } else if (inW || inW2) {
            run.ok = false;
        }
    }
}

inline void CIDWidthArraysRead(CIDWidthArraysRun& run, const GADoc& doc) {
    // Tokens: 0xFE opens an array, 0xFF closes one (two levels at most),
    // 0xFD is a name, anything else a number.
    static const double numbers[] = {0,
                                     1,
                                     -1,
                                     65535,
                                     65536,
                                     2147483647.0,
                                     -2147483648.0,
                                     1e20,
                                     -1e20,
                                     0.5,
                                     4294967296.0,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity()};
    std::vector<GAArray> open{GAArray(doc, kGADirect)};
    for (size_t at = 1; at < run.size; ++at) {
        const uint8_t byte = run.data[at];
        if (byte == 0xFE && open.size() < 3) {
            GAArray inner(doc, kGADirect);
            open.back().Append(inner);
            open.push_back(inner);
        } else if (byte == 0xFF && open.size() > 1) {
            open.pop_back();
        } else if (byte == 0xFD) {
            open.back().Append(GAName(doc, GBuffer("n"), kGADirect));
        } else if (byte >= 0xF0) {
            open.back().Append(GANumber(doc, kGADirect, numbers[(byte - 0xF0) % 13]));
        } else {
            open.back().Append(GANumber(doc, kGADirect, byte * 7.0 - 100));
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!CIDWidthArraysWellFormed(GOCIDWidthTable::Read(open.front()))) run.ok = false;
        } catch (const GException&) {
            // A wrong element raises, every time.
        }
        try {
            if (!CIDWidthArraysWellFormed(GOCIDVerticalTable::Read(open.front()))) run.ok = false;
        } catch (const GException&) {
        }
    }
}

inline void* UseCIDWidthArrays(void* argument) {
    auto* run = static_cast<CIDWidthArraysRun*>(argument);
    if (run->size == 0) return nullptr;
    try {
        GODocument document;
        if (run->data[0] % 2 == 0)
            CIDWidthArraysRoundTrip(*run, document.GetGADoc());
        else
            CIDWidthArraysRead(*run, document.GetGADoc());
    } catch (const GException&) {
        // The builders and the reader of well-formed arrays raise nothing.
        run->ok = false;
    }
    return nullptr;
}

inline bool FuzzCIDWidthArrays(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    if (size > (1 << 16)) return true;
    CIDWidthArraysRun run;
    run.data = data;
    run.size = size;
    return RunOnSmallStack(UseCIDWidthArrays, &run) && run.ok;
}

}  // namespace vandrelfuzz
