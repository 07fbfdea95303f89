#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"

// Big-endian numbers of sfnt (TrueType and OpenType) tables.
namespace GFSfnt {

inline uint16_t Get16(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(u[0] << 8 | u[1]);
}

inline uint32_t Get32(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(u[0]) << 24 | static_cast<uint32_t>(u[1]) << 16 |
           static_cast<uint32_t>(u[2]) << 8 | u[3];
}

// The low 16 bits of v.
inline void Put16(GBuffer& out, uint32_t v) {
    const char bytes[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
    out.Append(bytes, 2);
}

inline void Put32(GBuffer& out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    out.Append(bytes, 4);
}

// The length of a composite glyph's component record from its flags: flags
// and glyph index, the two arguments (words with 0x01), then a scale (0x08),
// an x and y scale (0x40) or a two by two matrix (0x80).
inline int32_t ComponentLength(uint16_t flags) {
    return 4 + ((flags & 0x01) ? 4 : 2) + ((flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
}

}  // namespace GFSfnt
