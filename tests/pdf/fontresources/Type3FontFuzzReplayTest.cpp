// Replays the checked-in seeds of the Type 3 font fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/Type3FontFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class Type3FontFuzzReplay : public PdfDocTest {
protected:
    Type3FontFuzzReplay() : PdfDocTest("vandrel-type3fuzz") {}
};

TEST_F(Type3FontFuzzReplay, FilesOnASmallStackThread) {
    fuzzreplay::Replay("Type3FontFuzz", vandrelfuzz::FuzzType3Fonts);
}

}  // namespace
