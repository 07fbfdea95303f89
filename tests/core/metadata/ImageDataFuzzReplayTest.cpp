// The seeds of the image data fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/ImageDataFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(ImageDataFuzzCorpusReplay, Seeds) { fuzzreplay::Replay("ImageDataFuzz", vandrelfuzz::FuzzImageData); }
