// The seeds of the public-key layer's fuzz targets, replayed through their
// entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/PKeyFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

namespace {

TEST(PKeyFuzzCorpusReplay, PKCS7Verify) {
    fuzzreplay::Replay("PKCS7VerifyFuzz", vandrelfuzz::FuzzPKCS7Verify);
}

TEST(PKeyFuzzCorpusReplay, PKCS12Parse) {
    fuzzreplay::Replay("PKCS12ParseFuzz", vandrelfuzz::FuzzPKCS12Parse);
}

TEST(PKeyFuzzCorpusReplay, PEMCertificate) {
    fuzzreplay::Replay("PEMCertificateFuzz", vandrelfuzz::FuzzPEMCertificate);
}

// The signature seeds sign the target's data, so that the fuzzer starts
// from signatures that verify.
TEST(PKeyFuzzCorpusReplay, SignatureSeedsVerifyOverTheData) {
    ASSERT_TRUE(GEncryptionLayer::Initialize());
    const GBuffer data(vandrelfuzz::kPKeyFuzzData);
    const std::filesystem::path folder = std::filesystem::path(testpaths::FuzzCorpus()) / "PKCS7VerifyFuzz";
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GMemoryInStream stream(data);
        const GPKCS7 signature(stream, GBuffer(bytes.data(), static_cast<int>(bytes.size())));
        EXPECT_TRUE(signature.Verify(GTrustStore()).intact) << item.path();
    }
    GEncryptionLayer::Terminate();
}

}  // namespace
