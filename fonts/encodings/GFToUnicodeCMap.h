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
