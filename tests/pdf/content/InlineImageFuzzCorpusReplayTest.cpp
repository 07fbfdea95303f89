#include <gtest/gtest.h>

#include "../../../fuzz/InlineImageFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The properties hold for the seeds, as in the fuzz target.
class InlineImageFuzzCorpusReplay : public PdfDocTest {
protected:
    InlineImageFuzzCorpusReplay() : PdfDocTest("vandrel-inlineimagefuzz") {}
};

TEST_F(InlineImageFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("InlineImageFuzz", vandrelfuzz::FuzzInlineImage);
}

}  // namespace
