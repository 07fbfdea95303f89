// Replays the checked-in seeds of the font and glyph fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/FontGlyphsFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(FontGlyphsFuzzReplay, Glyphs) { fuzzreplay::Replay("FontGlyphsFuzz", vandrelfuzz::FuzzFontGlyphs); }
