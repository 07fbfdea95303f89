#pragma once

#include <utility>

#include "base/core/GArray.h"
#include "base/core/GCharCode.h"
#include "base/core/GCharCodeRange.h"

class GBuffer;
class GFEncoding;

// A code and its text, big-endian UTF-16 in a code.
using GFToUnicodePair = std::pair<GCharCode, GCharCode>;

// How many bfchar entries one block of a written ToUnicode CMap holds.
constexpr int32_t kToUnicodeBlockSize = 100;

// The ToUnicode CMap text over a codespace and pairs, in their order: a fixed
// header naming Adobe-Identity-UCS, the codespace, then the pairs in bfchar
// blocks.
void WriteToUnicodeCMap(const GArray<GCharCodeRange>& codespace, const GArray<GFToUnicodePair>& pairs,
                        GBuffer& out);

// Writes a ToUnicode CMap for a simple encoding (its codes 0 to 255) or a
// composite one (every code its CMap maps to a CID, notdef mappings left
// out, in code order) from the codes that convert to Unicode completely,
// and makes it the encoding's Unicode map. True when the encoding has a
// Unicode map afterwards; one it had already is kept. Nothing changes when
// no code converts or a composite CMap has no codespace.
bool CreateToUnicodeCMap(GFEncoding& encoding);
