#include "base/core/GSASLPrep.h"

#include <algorithm>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GStringPrepTables.h"
#include "base/io/GEncoding.h"
#include "base/platform/PUnicodeNormalizer.h"

namespace {

using Tables = GStringPrepTables;

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Code points of host-order UTF-16 units; a lone surrogate stays a code
// point of its own (and is prohibited later).
std::vector<uint32_t> CodePoints(const GBuffer& text) {
    int32_t units = text.GetLength() / 2;
    const auto* u = reinterpret_cast<const uint8_t*>(text.GetData());
    auto unit = [u](int32_t i) {
        uint16_t v;
        __builtin_memcpy(&v, u + 2 * i, 2);
        return uint32_t{v};
    };
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(units));
    for (int32_t i = 0; i < units; ++i) {
        uint32_t c = unit(i);
        if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(unit(i + 1))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

void AppendUnits(GBuffer& out, uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.AppendUInt16(static_cast<uint16_t>(0xD800 + (c >> 10)));
        out.AppendUInt16(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.AppendUInt16(static_cast<uint16_t>(c));
    }
}

void NormalizeKC(GBuffer& text) {
    GPlatformEncoding* platform = GPlatformEncoding::GetDefault();
    if (platform) {
        platform->Normalize(text, true);
    } else {
        PUnicodeNormalizer::Normalize(text, PUnicodeNormalizer::kNFKC);
    }
}

}  // namespace

bool GCodePointSet::Contains(uint32_t codePoint) const {
    const GCodePointRange* end = ranges + count;
    const GCodePointRange* it = std::upper_bound(
        ranges, end, codePoint, [](uint32_t c, const GCodePointRange& r) { return c < r.first; });
    return it != ranges && codePoint <= (it - 1)->last;
}

bool GSASLPrep(const GBuffer& in, GBuffer& out, bool prohibitUnassigned) {
    if (in.GetLength() < 2) return true;
    GBuffer work;
    work.Reserve(in.GetLength());
    for (uint32_t c : CodePoints(in)) {
        if (Tables::Contains(Tables::kMapToSpace, c)) {
            AppendUnits(work, 0x20);
        } else if (!Tables::Contains(Tables::kMapToNothing, c)) {
            AppendUnits(work, c);
        }
    }
    if (work.GetLength() == 0) {
        out = GBuffer();
        return true;
    }
    NormalizeKC(work);
    std::vector<uint32_t> text = CodePoints(work);
    bool anyRandAL = false;
    bool anyL = false;
    for (uint32_t c : text) {
        if (Tables::Contains(Tables::kProhibited, c)) return false;
        if (prohibitUnassigned && Tables::Contains(Tables::kUnassigned, c)) return false;
        if (Tables::Contains(Tables::kDisplayControls, c)) return false;
        anyRandAL = anyRandAL || Tables::Contains(Tables::kRandALCat, c);
        anyL = anyL || Tables::Contains(Tables::kLCat, c);
    }
    // RFC 3454 section 6: right-to-left text holds no left-to-right
    // character, and begins and ends with a right-to-left one.
    if (anyRandAL) {
        if (anyL) return false;
        if (!Tables::Contains(Tables::kRandALCat, text.front()) ||
            !Tables::Contains(Tables::kRandALCat, text.back()))
            return false;
    }
    out = work;
    return true;
}
