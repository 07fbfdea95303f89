#include <gtest/gtest.h>

#include "../../../fuzz/ContentInterpreterFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The engine runs for the entries, as in the fuzz target.
class ContentInterpreterFuzzCorpusReplay : public PdfDocTest {
protected:
    ContentInterpreterFuzzCorpusReplay() : PdfDocTest("vandrel-interpreterfuzz") {}
};

TEST_F(ContentInterpreterFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("ContentInterpreterFuzz", vandrelfuzz::FuzzContentInterpreter);
}

}  // namespace
