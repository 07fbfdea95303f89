// The seeds of the XML model's fuzz targets, replayed through their entries.
#include <gtest/gtest.h>

#include "../../../fuzz/XmlFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(XmlFuzzCorpusReplay, XmlDocument) {
    fuzzreplay::Replay("XmlDocumentFuzz", vandrelfuzz::FuzzXmlDocument);
}

TEST(XmlFuzzCorpusReplay, BoundedXml) { fuzzreplay::Replay("BoundedXmlFuzz", vandrelfuzz::FuzzBoundedXml); }

TEST(XmlFuzzCorpusReplay, JobTicketData) {
    fuzzreplay::Replay("JobTicketDataFuzz", vandrelfuzz::FuzzJobTicketData);
}

TEST(XmlFuzzCorpusReplay, EncodingGuess) {
    fuzzreplay::Replay("EncodingGuessFuzz", vandrelfuzz::FuzzEncodingGuess);
}

}  // namespace
