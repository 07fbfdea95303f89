// Replays the checked-in seeds of the page structure's fuzz target through
// the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/PageStructureFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class PageStructureFuzzCorpusReplay : public PdfDocTest {
protected:
    PageStructureFuzzCorpusReplay() : PdfDocTest("vandrel-structurefuzz") {}
};

TEST_F(PageStructureFuzzCorpusReplay, SignedTwice) {
    fuzzreplay::Replay("PageStructureFuzz", vandrelfuzz::FuzzPageStructure);
}

}  // namespace
