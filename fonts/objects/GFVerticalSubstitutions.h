#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/GHashMap.h"

struct FT_FaceRec_;

// The vertical forms of glyphs from an OpenType 'GSUB' table: the single
// substitutions of the first 'vrt2' feature, else of the first 'vert'
// feature, as glyph to substitute. Nothing is reported: a damaged table
// stops the reading and keeps what the lookups before the damaged one gave,
// and nothing of that one. Each substitution replaces what an earlier rule
// stored for the glyph, and the work is bounded (see kWorkBudget), whatever
// the table claims.
namespace GFVerticalSubstitutions {
// Array elements read and glyphs substituted per table, at most.
constexpr int64_t kWorkBudget = int64_t(1) << 20;

// Reads the face's 'GSUB' table through FreeType.
void Read(FT_FaceRec_* face, GHashMap<int32_t, int32_t>& table);
// Reads the bytes of a whole 'GSUB' table.
void Read(const uint8_t* bytes, size_t length, GHashMap<int32_t, int32_t>& table);
}  // namespace GFVerticalSubstitutions
