#include <gtest/gtest.h>
#include <openssl/bio.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GStringFileManager.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GCryptLib.h"
#include "base/pki/GEncryptionLayer.h"
#include "base/pki/PKeyTestSupport.h"

namespace {

using pkeytest::Buf;
using pkeytest::Str;
using pkeytest::Utf8;

// The test program starts only the base library, so the layer's count
// starts at 0 here.
TEST(EncryptionLayerTest, StartsAreCounted) {
    ASSERT_EQ(GEncryptionLayer::GetStartCount(), 0);
    EXPECT_FALSE(GEncryptionLayer::HasBIOMethods());
    GMemoryOutStream nowhere(nullptr);
    EXPECT_EQ(testsupport::CodeOf([&] { GEncryptionLayer::NewOutStreamBIO(nowhere); }),
              GCryptErrorCode::kInvalidArgument);
    ASSERT_TRUE(GEncryptionLayer::Initialize());
    ASSERT_TRUE(GCryptLib::Initialize());
    EXPECT_EQ(GEncryptionLayer::GetStartCount(), 2);
    EXPECT_EQ(GCryptLib::GetStartCount(), 2);
    GEncryptionLayer::Terminate();
    EXPECT_TRUE(GEncryptionLayer::HasBIOMethods());
    EXPECT_EQ(Utf8(GStringFileManager::GetString(GCryptErrorCode::kUnsupportedAlgorithm)),
              "Unsupported algorithm");
    EXPECT_EQ(Utf8(GStringFileManager::GetString(GCryptErrorCode::kKeyFileNoCertificate)),
              "%1 did not contain a public key certificate");
    GCryptLib::Terminate();
    EXPECT_FALSE(GEncryptionLayer::HasBIOMethods());
    EXPECT_EQ(GEncryptionLayer::GetStartCount(), 0);
    // A stop without a start is ignored.
    GEncryptionLayer::Terminate();
    EXPECT_EQ(GEncryptionLayer::GetStartCount(), 0);
}

TEST(EncryptionLayerTest, ExceptionsCarryOpensslText) {
    pkeytest::LayerScope layer;
    const GCryptException plain(GCryptErrorCode::kUnsupportedAlgorithm);
    EXPECT_EQ(Utf8(plain.GetFullMessageText()), "Unsupported algorithm");
    const GCryptException detailed(GCryptErrorCode::kDecoding, Buf("error:1234:asn1::wrong tag"));
    EXPECT_EQ(Utf8(detailed.GetFullMessageText()), "Decoding error (error:1234:asn1::wrong tag)");
    EXPECT_EQ(Utf8(detailed.GetMessageText()), "Decoding error");
    // An empty queue gives no detail; a stale error is not reported later.
    EXPECT_EQ(GCryptException::TakeLibraryError().GetLength(), 0);
}

// The BIOs read and write the streams and leave them open.
TEST(EncryptionLayerTest, StreamBIOsReadAndWrite) {
    pkeytest::LayerScope layer;
    std::string data;
    for (int i = 0; i < 300000; ++i) data += static_cast<char>(i % 251);
    const GBuffer bytes = Buf(data);
    GMemoryInStream in(bytes);
    BIO* reader = GEncryptionLayer::NewInStreamBIO(in);
    std::string read;
    char chunk[7000];
    int n;
    while ((n = BIO_read(reader, chunk, sizeof chunk)) > 0) read.append(chunk, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(read, data);
    EXPECT_EQ(BIO_flush(reader), 1);
    EXPECT_EQ(BIO_ctrl(reader, BIO_CTRL_RESET, 0, nullptr), 0);
    BIO_free(reader);
    // The stream is still there and reads again after a reset.
    in.Reset();
    GBuffer first;
    EXPECT_EQ(in.Read(first, 4), 4);

    GBuffer target;
    GMemoryOutStream out(target);
    BIO* writer = GEncryptionLayer::NewOutStreamBIO(out);
    EXPECT_EQ(BIO_write(writer, "abc", 3), 3);
    EXPECT_EQ(BIO_puts(writer, "defg"), 4);
    EXPECT_EQ(BIO_write(writer, data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    EXPECT_EQ(BIO_flush(writer), 1);
    BIO_free(writer);
    EXPECT_EQ(Str(target), "abcdefg" + data);
}

}  // namespace
