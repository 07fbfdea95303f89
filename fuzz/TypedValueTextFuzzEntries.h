#pragma once

// The text forms of typed values read from fuzzed texts: every text-mode
// getter over a string of the input, and the rectangle, point, matrix and
// pair parsers, whose results must format and parse back to themselves.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GPageRangeList.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAString.h"
#include "presets/actionlists/TypedDictAccessors.h"

namespace vandrelfuzz {

// Whether a text form is stable: written from parsed values, it parses to
// values that write the same text. A NaN has no text form, and values near
// the largest double may round beyond it in fifteen digits.
inline bool Writable(const double* values, int n) {
    for (int i = 0; i < n; ++i)
        if (std::isnan(values[i]) || (std::isfinite(values[i]) && std::fabs(values[i]) > 1e308)) return false;
    return true;
}

// False when a parsed value does not come back from its own text form.
inline bool FuzzTypedValueText(const uint8_t* data, size_t size) {
    if (size > 4096) return true;
    const GBuffer bytes(data, static_cast<int>(size));
    GADoc doc = GAGetScratchDoc();
    GADict dict(doc, kGADirect);
    dict.Put("v", GAString(doc, bytes, kGADirect));
    TypedDictAccessors text(dict, true, true);
    bool flag = false;
    int32_t integer = 0;
    double real = 0;
    GBuffer raw;
    GDateValue date;
    GString string;
    GPageRangeList ranges;
    text.Get("v", flag);
    text.Get("v", integer);
    text.Get("v", real);
    text.Get("v", raw);
    text.Get("v", date);
    text.Get("v", string);
    text.Get("v", ranges);

    const GString asText(bytes);
    const GRect rect = TypedDictAccessors::ParseRect(asText);
    const GPoint point = TypedDictAccessors::ParsePoint(asText);
    const GMatrix matrix = TypedDictAccessors::ParseMatrix(asText);
    const GNumberPair pair = TypedDictAccessors::ParsePair(asText);
    const double r[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    const double p[2] = {point.x, point.y};
    const double m[6] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
    const double q[2] = {pair.first, pair.second};
    // A text written from parsed values is a fixed point of parse and write.
    if (Writable(r, 4)) {
        const GString once = TypedDictAccessors::FormatRect(rect);
        if (TypedDictAccessors::FormatRect(TypedDictAccessors::ParseRect(once)) != once) return false;
    }
    if (Writable(p, 2)) {
        const GString once = TypedDictAccessors::FormatPoint(point);
        if (TypedDictAccessors::FormatPoint(TypedDictAccessors::ParsePoint(once)) != once) return false;
    }
    if (Writable(m, 6)) {
        const GString once = TypedDictAccessors::FormatMatrix(matrix);
        if (TypedDictAccessors::FormatMatrix(TypedDictAccessors::ParseMatrix(once)) != once) return false;
    }
    if (Writable(q, 2)) {
        const GString once = TypedDictAccessors::FormatPair(pair);
        if (TypedDictAccessors::FormatPair(TypedDictAccessors::ParsePair(once)) != once) return false;
    }
    try {
        text.Set("w", real);
    } catch (const GException&) {
        // A NaN is refused.
        if (!std::isnan(real)) return false;
    }
    return true;
}

}  // namespace vandrelfuzz
