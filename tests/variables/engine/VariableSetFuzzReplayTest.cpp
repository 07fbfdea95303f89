// Replays the checked-in seeds of the variable-set file's fuzz target; each
// runs on a thread with a 512 KB stack.

#include <gtest/gtest.h>

#include "../../../fuzz/VariableSetFuzzEntries.h"
#include "support/FileTestSupport.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(VariableSetFuzzThreadReplay, Seeds) {
    fuzzreplay::Replay("VariableSetFuzz", vandrelfuzz::FuzzVariableSet);
}

// The target's sealed form of a plain seed reads as the same set, so the
// fuzzer's documents do reach the decryption and the inner reader.
TEST(VariableSetFuzzThreadReplay, SealedFormOfASeedReadsBack) {
    const std::string plain =
        filetest::ReadFile(std::string(testpaths::FuzzCorpus()) + "/VariableSetFuzz/plain.xml");
    ASSERT_TRUE(vandrelfuzz::FuzzVariableSet(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
    const std::string sealed =
        vandrelfuzz::FuzzSealed(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    GvVariableSet direct;
    vandrelfuzz::FuzzRead(direct, plain.data(), plain.size());
    GvVariableSet hidden;
    vandrelfuzz::FuzzRead(hidden, sealed.data(), sealed.size());
    ASSERT_TRUE(hidden.IsValid());
    EXPECT_TRUE(hidden.IsEncrypted());
    EXPECT_GT(hidden.GetVariableCount(), 0);
    EXPECT_EQ(hidden.GetVariableCount(), direct.GetVariableCount());
}
