#include <gtest/gtest.h>

#include <set>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GDecryptInStream.h"
#include "base/io/GEncryptOutStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"

using namespace streamtest;

namespace {

std::string AllByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) {
        s += static_cast<char>(i);
    }
    return s;
}

}  // namespace

TEST(GEncryptOutStream, ScrambleIsAPermutationThatDecryptUndoes) {
    GBuffer scrambled;
    GMemoryOutStream sink(scrambled);
    GEncryptOutStream encrypt(sink);
    GBuffer plain = Bytes(AllByteValues());
    EXPECT_EQ(encrypt.Write(plain), 256);
    EXPECT_EQ(Str(plain), AllByteValues()) << "the caller's bytes stay as they are";
    std::set<uint8_t> values;
    for (char c : Str(scrambled)) {
        values.insert(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(values.size(), 256u);
    EXPECT_NE(Str(scrambled), AllByteValues());

    GMemoryInStream source(scrambled);
    GDecryptInStream decrypt(source);
    EXPECT_EQ(Drain(decrypt, 7), AllByteValues());
}

TEST(GEncryptOutStream, PiecesGiveTheSameBytes) {
    std::string text = "0123456789";
    GBuffer whole;
    GBuffer pieces;
    {
        GMemoryOutStream sink(whole);
        GEncryptOutStream encrypt(sink);
        encrypt.Write(Bytes(text));
    }
    {
        GEncryptOutStream encrypt(std::make_unique<GMemoryOutStream>(pieces));
        for (char c : text) {
            encrypt.Write(Bytes(std::string(1, c)));
        }
        EXPECT_EQ(encrypt.Write(GBuffer()), 0);
    }
    EXPECT_EQ(Str(whole), Str(pieces));
}

// Values already stored by earlier versions depend on these exact bytes.
TEST(GEncryptOutStream, ScrambleConstantsAreFixed) {
    GBuffer scrambled;
    GMemoryOutStream sink(scrambled);
    GEncryptOutStream encrypt(sink);
    encrypt.Write(Bytes(std::string("\x00\x41\xFF", 3)));
    EXPECT_EQ(Str(scrambled), std::string("\xE4\x23\x95", 3));
}

TEST(GDecryptInStream, EndsLikeItsSourceAndNeverResets) {
    GBuffer data = Bytes("ab");
    GMemoryInStream source(data);
    GDecryptInStream decrypt(source);
    GBuffer out;
    EXPECT_EQ(decrypt.Read(out, 1), 1);
    decrypt.Reset();
    EXPECT_EQ(decrypt.Read(out, 5), 1);
    EXPECT_EQ(decrypt.Read(out, 5), -1);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(decrypt.Clone(), nullptr);
}
