// Replays the checked-in seeds of the function and calculator fuzz targets
// through the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/FunctionFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class FunctionFuzzCorpusReplay : public PdfDocTest {
protected:
    FunctionFuzzCorpusReplay() : PdfDocTest("vandrel-functionfuzz") {}
};

TEST_F(FunctionFuzzCorpusReplay, FunctionSeeds) {
    fuzzreplay::Replay("FunctionFuzz", vandrelfuzz::FuzzFunction);
}

TEST_F(FunctionFuzzCorpusReplay, CalculatorSeeds) {
    fuzzreplay::Replay("CalculatorFuzz", vandrelfuzz::FuzzCalculator);
}

}  // namespace
