// Replays the checked-in seeds of the stream filters' fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/FilterFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(FilterFuzzCorpusReplay, EveryTarget) {
    fuzzreplay::Replay("ASCII85DecodeFuzz", vandrelfuzz::FuzzASCII85Decode);
    fuzzreplay::Replay("LZWDecodeFuzz", vandrelfuzz::FuzzLZWDecode);
    fuzzreplay::Replay("RunLengthDecodeFuzz", vandrelfuzz::FuzzRunLengthDecode);
    fuzzreplay::Replay("PredictorDecodeFuzz", vandrelfuzz::FuzzPredictorDecode);
    fuzzreplay::Replay("AESDecryptFuzz", vandrelfuzz::FuzzAESDecrypt);
    fuzzreplay::Replay("RC4DecryptFuzz", vandrelfuzz::FuzzRC4Decrypt);
}
