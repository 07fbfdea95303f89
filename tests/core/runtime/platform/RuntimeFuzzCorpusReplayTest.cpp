// Replays the checked-in seeds of the runtime's fuzz targets through the
// entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../../fuzz/RuntimeFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(RuntimeFuzzCorpusReplay, JsonVariantMap) {
    fuzzreplay::Replay("JsonVariantMapFuzz", vandrelfuzz::FuzzJsonVariantMap);
}

}  // namespace
