// Replays the checked-in seeds of the audit-trail fuzz targets through the
// entry functions the fuzzers call.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/AuditTrailFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(AuditTrailFuzzCorpusReplay, Seeds) {
    // The engine must be running before the replays. A failed start leaves the test at once, so
    // Terminate is reached only after a successful one.
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay("AuditTrailLookupFuzz", vandrelfuzz::FuzzAuditTrailLookup);
    fuzzreplay::Replay("PlaceholderLocatorFuzz", vandrelfuzz::FuzzPlaceholderLocator);
    // The sealed seed starts the locator from placeholders it finds.
    std::ifstream in(std::string(testpaths::FuzzCorpus()) + "/PlaceholderLocatorFuzz/sealed4096.pdf",
                     std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = ::testing::TempDir() + "/sealed-seed.pdf";
    // The temporary stream closes at the end of the statement, so all bytes are written before the
    // document opens the file.
    std::ofstream(path, std::ios::binary) << file;
    {
        GADoc doc{GPathName(path.c_str())};
        const GRef<GOInteractiveFormField> field = GpwFindAuditTrailSignatureField(doc);
        ASSERT_TRUE(field);
        // Starting at -1 makes an output the locator leaves untouched fail the checks below.
        int64_t at[4] = {-1, -1, -1, -1};
        GpwLocateSignaturePlaceholders(field->GetDict(), at[0], at[1], at[2], at[3]);
        EXPECT_GT(at[1], 3000) << "a Contents string longer than the search window";
        EXPECT_GT(at[3], 0);
        doc.Close();
    }
    std::remove(path.c_str());
    GOLib::Terminate();
}
