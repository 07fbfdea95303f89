// The seeds of the user importers' fuzz targets, replayed through their entries.
#include <gtest/gtest.h>

#include "../../../fuzz/UserImportFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(UserImportFuzzCorpusReplay, XmlImporter) {
    fuzzreplay::Replay("UserXmlImportFuzz", vandrelfuzz::FuzzUserXmlImport);
}

TEST(UserImportFuzzCorpusReplay, IniImporter) {
    fuzzreplay::Replay("UserIniImportFuzz", vandrelfuzz::FuzzUserIniImport);
}

}  // namespace
