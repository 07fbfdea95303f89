// The seeds of the property fields' fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/CipherFuzzEntries.h"
#include "../../../fuzz/FieldsFuzzEntries.h"
#include "../../../fuzz/ZipFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(FieldsFuzzCorpusReplay, ValueDescription) {
    fuzzreplay::Replay("ValueDescriptionFuzz", vandrelfuzz::FuzzValueDescription);
}

TEST(FieldsFuzzCorpusReplay, DecipherValue) {
    fuzzreplay::Replay("DecipherValueFuzz", vandrelfuzz::FuzzDecipherValue);
    StringCipher::ResetSecrets();
}

TEST(FieldsFuzzCorpusReplay, ZipExtract) {
    fuzzreplay::Replay("ZipExtractFuzz", vandrelfuzz::FuzzZipExtract);
}

}  // namespace
