// The seeds of the fuzz targets over the XMP of PDF job files, replayed
// through their entries with the PDF engine started.
#include <gtest/gtest.h>

#include "../../../fuzz/PdfXMPFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "support/FuzzReplay.h"

namespace {

class PdfXMPFuzzCorpusReplay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GOLib::Initialize()); }
    void TearDown() override {
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
    }
};

TEST_F(PdfXMPFuzzCorpusReplay, LoadSeeds) {
    fuzzreplay::Replay("PdfXMPLoadFuzz", vandrelfuzz::FuzzPdfXMPLoad);
}

TEST_F(PdfXMPFuzzCorpusReplay, WriteSeeds) {
    fuzzreplay::Replay("PdfXMPWriteFuzz", vandrelfuzz::FuzzPdfXMPWrite);
}

}  // namespace
