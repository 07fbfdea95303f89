// Replays the checked-in seeds of the form fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/FormFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class FormFuzzCorpusReplay : public PdfDocTest {
protected:
    FormFuzzCorpusReplay() : PdfDocTest("vandrel-formfuzz") {}
};

TEST_F(FormFuzzCorpusReplay, Seeds) { fuzzreplay::Replay("FormFuzz", vandrelfuzz::FuzzForm); }

}  // namespace
