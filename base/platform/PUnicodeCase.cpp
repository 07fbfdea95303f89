#include "base/platform/PUnicodeCase.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

#include "base/core/GBuffer.h"

namespace {

void MapUnits(GBuffer& text, bool upper) {
    const int units = text.GetLength() / 2;
    if (units == 0) return;
    char* p = text.GetWritableData();
    for (int i = 0; i < units; ++i) {
        uint16_t u;
        std::memcpy(&u, p + 2 * i, 2);
        UChar32 mapped = upper ? u_toupper(u) : u_tolower(u);
        if (mapped > 0xFFFF || mapped == u) continue;
        u = static_cast<uint16_t>(mapped);
        std::memcpy(p + 2 * i, &u, 2);
    }
}

}  // namespace

void PUnicodeCase::ToLower(GBuffer& text) { MapUnits(text, false); }

void PUnicodeCase::ToUpper(GBuffer& text) { MapUnits(text, true); }
