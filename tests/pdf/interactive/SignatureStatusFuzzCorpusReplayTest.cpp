// Replays the checked-in seeds of the signature status fuzz target through
// the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/SignatureStatusFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(SignatureStatusFuzzCorpusReplay, Seeds) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay("SignatureStatusFuzz", vandrelfuzz::FuzzSignatureStatus);
    // The signed seed is a real signature over its file: the fuzzer starts
    // from a value that verifies.
    std::ifstream in(std::string(testpaths::FuzzCorpus()) + "/SignatureStatusFuzz/signed.txt",
                     std::ios::binary);
    const std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = ::testing::TempDir() + "/signed-seed.pdf";
    std::ofstream(path, std::ios::binary) << vandrelfuzz::SignatureStatusFile(value);
    {
        GADoc doc{GPathName(path.c_str())};
        GArray<GRef<GOInteractiveFormField>> fields;
        GOInteractiveFormManager(doc).FindFields(GOSignatureField::GetTypeName(),
                                                 GOInteractiveFormManager::kTerminalFields, fields);
        ASSERT_EQ(fields.GetCount(), 1);
        EXPECT_EQ(static_cast<GOSignatureField&>(*fields[0]).GetStatus(), GOSignatureField::kCoversRevision);
        doc.Close();
    }
    std::remove(path.c_str());
    GOLib::Terminate();
}
