/*
 * Checks GANativePDFFile against a real file of 1000 known bytes in a temporary folder: reading at
 * a position, opening independent streams at offsets, writing, and failing on a missing path. The
 * fixture writes the file anew for each test, so the test that appends to it cannot disturb the
 * others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "pdf/file/GANativePDFFile.h"
#include "support/FileTestSupport.h"

namespace {

using filetest::TempFolder;

// Reads in pieces of 300, so 1000 bytes take four reads, the last giving 100. The loop stops on -1
// or 0, and each piece is appended by its actual length because a read may be short.
std::string ReadAll(GInStream& stream) {
    std::string all;
    GBuffer chunk;
    while (stream.Read(chunk, 300) > 0) all.append(chunk.GetData(), static_cast<size_t>(chunk.GetLength()));
    return all;
}

class GANativePDFFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        // The letters repeat every 26 bytes, so a read from a slightly wrong offset shows: offset
        // 995 holds 'h', as 995 % 26 is 7.
        for (int i = 0; i < 1000; ++i) content += static_cast<char>('a' + i % 26);
        filetest::WriteFile(folder.Native("f.pdf"), content);
    }
    TempFolder folder{"/tmp", "nativepdf"};
    std::string content;
};

TEST_F(GANativePDFFileTest, StreamsAtOffsets) {
    GANativePDFFile file(folder.Path("f.pdf"));
    EXPECT_EQ(file.GetSize(), 1000);
    std::unique_ptr<GInStream> all(file.OpenInStream(0));
    EXPECT_EQ(ReadAll(*all), content);
    std::unique_ptr<GInStream> tail(file.OpenInStream(990));
    EXPECT_EQ(ReadAll(*tail), content.substr(990));
    // Opening exactly at the end is allowed; only the read reports it, with -1.
    std::unique_ptr<GInStream> none(file.OpenInStream(1000));
    GBuffer out;
    EXPECT_EQ(none->Read(out, 10), -1);
}

TEST_F(GANativePDFFileTest, ReadsAtThePositionAndEndsWithMinusOne) {
    GANativePDFFile file(folder.Path("f.pdf"));
    GBuffer out;
    file.SetPosition(995);
    // Ten bytes are asked for but five remain, so the short count comes first and -1 only on the
    // next read.
    EXPECT_EQ(file.Read(out, 10), 5);
    EXPECT_EQ(std::string(out.GetData(), 5), content.substr(995));
    EXPECT_EQ(file.GetPosition(), 1000);
    EXPECT_EQ(file.Read(out, 10), -1);
    // A stream read in between does not move the file's own position.
    std::unique_ptr<GInStream> stream(file.OpenInStream(0));
    file.SetPosition(10);
    GBuffer ignored;
    stream->Read(ignored, 500);
    EXPECT_EQ(file.Read(out, 3), 3);
    EXPECT_EQ(std::string(out.GetData(), 3), content.substr(10, 3));
}

// The inner block destroys the file before the stream is read, so a stream must not depend on the
// object that opened it.
TEST_F(GANativePDFFileTest, StreamsOutliveTheFile) {
    std::unique_ptr<GInStream> stream;
    {
        GANativePDFFile file(folder.Path("f.pdf"));
        stream = file.OpenInStream(500);
    }
    EXPECT_EQ(ReadAll(*stream), content.substr(500));
}

TEST_F(GANativePDFFileTest, WriteReopensForWriting) {
    GANativePDFFile file(folder.Path("f.pdf"));
    file.SetPosition(1000);
    EXPECT_EQ(file.Write(GBuffer("XYZ")), 3);
    EXPECT_EQ(file.GetSize(), 1003);
    // Read through a separate open while the file object still lives, so the written bytes must be
    // visible without closing it.
    EXPECT_EQ(filetest::ReadFile(folder.Native("f.pdf")), content + "XYZ");
    // The write keeps the file shared: another open reads it meanwhile.
    std::unique_ptr<GANativePDFFile> other;
    EXPECT_NO_THROW(other = std::make_unique<GANativePDFFile>(folder.Path("f.pdf")));
    if (other) {
        EXPECT_EQ(other->GetSize(), 1003);
    }
    // The first object must still be able to write after the second one has opened the same file.
    EXPECT_EQ(file.Write(GBuffer("!")), 1);
}

// The error comes from the constructor, not from a first read.
TEST_F(GANativePDFFileTest, MissingFileThrows) {
    EXPECT_THROW(GANativePDFFile(folder.Path("missing.pdf")), GException);
}

}  // namespace
