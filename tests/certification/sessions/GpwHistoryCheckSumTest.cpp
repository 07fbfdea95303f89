/*
 * Checks the 16-byte history stamp: the first 12 bytes of the MD4 over a file's leading bytes,
 * then that byte count as four big-endian bytes. Known digests come first, then stamps of plain,
 * sparse and PDF files, compared with GMD4 used directly and with openssl where it is available.
 * The last two tests cover restored headers: a change record says which digits stood at which
 * offsets, and a digest started with it is fed the file in order and sees the old digits in place
 * of the present ones.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "base/core/GBuffer.h"
#include "certification/sessions/GpwHistoryCheckSum.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

std::string Hex(const GBuffer& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes.GetLength(); ++i) {
        // The cast keeps bytes of 0x80 and above from turning negative where char is signed, which
        // would index before kHex. Byte 0xAB gives index 10, then 11: "ab".
        const unsigned char c = static_cast<unsigned char>(bytes.GetData()[i]);
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string Hex(const uint8_t* bytes, size_t n) { return Hex(GBuffer(bytes, static_cast<int>(n))); }

// Digests the string in one Update, with no header change and no length put in, as the plain
// reference for the stamps.
std::string Md4Of(const std::string& bytes) {
    GMD4 md4;
    md4.Update(bytes.data(), bytes.size());
    uint8_t digest[16];
    md4.Final(digest);
    return Hex(digest, 16);
}

class GpwHistoryCheckSumTest : public PdfDocTest {
protected:
    GpwHistoryCheckSumTest() : PdfDocTest("stamps") {}

    // Whether openssl answers MD4, which only its legacy provider has.
    static bool OpensslHasMd4() {
        std::string out;
        // With -r the digest comes first, so its 32 hex digits are the start of the output. Empty
        // output compares unequal and counts as no MD4.
        return tooltest::RunTool(
                   "printf abc | openssl dgst -md4 -provider legacy -provider default -r 2>/dev/null", out) &&
               out.compare(0, 32, "a448017aaf21d8525fc10ae87aa6729d") == 0;
    }

    // openssl's MD4 of the first n bytes, hex; empty without the tool.
    static std::string OpensslMd4(const std::string& path, int64_t n) {
        std::string out;
        if (!tooltest::RunTool("head -c " + std::to_string(n) + " '" + path +
                                   "' | openssl dgst -md4 -provider legacy -provider default -r 2>/dev/null",
                               out))
            return "";
        return out.substr(0, 32);
    }
};

TEST_F(GpwHistoryCheckSumTest, KnownDigests) {
    EXPECT_EQ(Md4Of(""), "31d6cfe0d16ae931b73c59d7e0c089c0");
    EXPECT_EQ(Md4Of("abc"), "a448017aaf21d8525fc10ae87aa6729d");
    uint8_t digest[16] = {};
    // PutLength writes bytes 12 to 15, highest byte first, so 3 ends up in the last one.
    GpwHistoryCheckSumGenerator::PutLength(digest, 3);
    EXPECT_EQ(Hex(digest + 12, 4), "00000003");
    GpwHistoryCheckSumGenerator::PutLength(digest, 0x89ABCDEF);
    EXPECT_EQ(Hex(digest + 12, 4), "89abcdef");
}

TEST_F(GpwHistoryCheckSumTest, StampsMatchOpenssl) {
    const bool oracle = tooltest::RequireTool("openssl");
    std::string bytes;
    // The i / 7 term breaks the 256-byte period that i * 131 alone would have, so a block skipped
    // or read twice shows up in the digest. 1048600 bytes leave 23 beyond the largest prefix
    // tested below.
    for (int i = 0; i < 1048600; ++i) bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
    const std::string path = Write("data.bin", bytes);
    GANativePDFFile file(filetest::P(path));
    // Apart from the empty and the one-byte prefix, the lengths lie on or beside MD4's 64-byte
    // block and larger powers of two, where an error in splitting the input would show.
    for (int64_t n : {0, 1, 63, 64, 4095, 4096, 4097, 65535, 65536, 65537, 131073, 1048577}) {
        SCOPED_TRACE(n);
        GBuffer stamp;
        ASSERT_TRUE(GpwHistoryCheckSumGenerator::ComputeStamp(file, n, stamp));
        ASSERT_EQ(stamp.GetLength(), 16);
        const std::string hex = Hex(stamp);
        // The length takes the place of the last 8 hex digits, so digests can be compared on the
        // first 24 alone.
        EXPECT_EQ(hex.substr(0, 24), Md4Of(bytes.substr(0, size_t(n))).substr(0, 24));
        char count[16];
        // For n = 4097 this is "00001001".
        std::snprintf(count, sizeof count, "%08llx", static_cast<unsigned long long>(n));
        EXPECT_EQ(hex.substr(24), count);
        if (oracle) {
            EXPECT_EQ(hex.substr(0, 24), OpensslMd4(path, n).substr(0, 24));
        }
    }
    // A file shorter than N: only what it delivered is digested.
    GBuffer stamp;
    ASSERT_TRUE(GpwHistoryCheckSumGenerator::ComputeStamp(file, 2000000, stamp));
    EXPECT_EQ(Hex(stamp).substr(0, 24), Md4Of(bytes).substr(0, 24));
}

TEST_F(GpwHistoryCheckSumTest, LargeSparseFiles) {
    // 3 GiB: past the signed 32-bit count; 5 GiB: past the stamp's field.
    const std::string path = folder.Native("sparse.bin");
    const int64_t three = 3LL * 1024 * 1024 * 1024;
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Four bytes written at the very end give the file its full size; the hole before them
        // reads as zeros.
        ASSERT_EQ(::pwrite(fd, "tail", 4, three - 4), 4);
        ::close(fd);
    }
    GANativePDFFile file(filetest::P(path));
    GBuffer stamp;
    ASSERT_TRUE(GpwHistoryCheckSumGenerator::ComputeStamp(file, three, stamp));
    // 3 GiB is 0xc0000000, which needs the 32nd bit but still fits the field.
    EXPECT_EQ(Hex(stamp).substr(24), "c0000000");
    if (tooltest::RequireTool("openssl")) {
        EXPECT_EQ(Hex(stamp).substr(0, 24), OpensslMd4(path, three).substr(0, 24));
    }
    // 5 GiB is 0x140000000, 33 bits wide; cut to the field it would read as 1 GiB. The requested
    // length decides, as the file still has 3 GiB here, and the refusal leaves the buffer empty.
    EXPECT_FALSE(GpwHistoryCheckSumGenerator::ComputeStamp(file, 5LL * 1024 * 1024 * 1024, stamp));
    EXPECT_EQ(stamp.GetLength(), 0);
    EXPECT_FALSE(
        GpwHistoryCheckSumGenerator::ComputeStamp(file, GpwHistoryCheckSumGenerator::kMaxLength + 1, stamp));
    // After a refusal the same file object and buffer still work.
    EXPECT_TRUE(GpwHistoryCheckSumGenerator::ComputeStamp(file, 4096, stamp));
    // Grown to 5 GiB, the whole file is refused, not stamped with a
    // wrapped count.
    ASSERT_EQ(::truncate(path.c_str(), 5LL * 1024 * 1024 * 1024), 0);
    GANativePDFFile grown(filetest::P(path));
    ASSERT_EQ(grown.GetSize(), 5LL * 1024 * 1024 * 1024);
    EXPECT_FALSE(GpwHistoryCheckSumGenerator::ComputeStamp(grown, grown.GetSize(), stamp));
    EXPECT_EQ(stamp.GetLength(), 0);
}

TEST_F(GpwHistoryCheckSumTest, GeneratorOverADocument) {
    const std::string pdf =
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    const std::string path = Write("doc.pdf", pdf);
    GADoc doc(filetest::P(path), GBuffer(""), false);
    GpwHistoryCheckSumGenerator whole(doc);
    EXPECT_EQ(whole.GetLength(), int64_t(pdf.size()));
    GBuffer stamp;
    ASSERT_TRUE(whole.Compute(stamp));
    EXPECT_EQ(Hex(stamp).substr(0, 24), Md4Of(pdf).substr(0, 24));
    GpwHistoryCheckSumGenerator part(doc, 9);
    ASSERT_TRUE(part.Compute(stamp));
    EXPECT_EQ(Hex(stamp).substr(0, 24), Md4Of(pdf.substr(0, 9)).substr(0, 24));
    // The constructor accepts 5 GiB; the refusal comes later, from IsStampable and Compute.
    GpwHistoryCheckSumGenerator huge(doc, 5LL << 30);
    EXPECT_FALSE(huge.IsStampable());
    EXPECT_FALSE(huge.Compute(stamp));
    // The document's own stamp: 16 bytes and four masked check bytes.
    GBuffer documentStamp;
    ASSERT_TRUE(whole.ComputeDocumentStamp(documentStamp));
    ASSERT_EQ(documentStamp.GetLength(), 20);
    // Computed anew, because stamp has been passed to the other two generators since.
    ASSERT_TRUE(whole.Compute(stamp));
    EXPECT_EQ(Hex(documentStamp).substr(0, 32), Hex(stamp));
    doc.Close();
}

TEST_F(GpwHistoryCheckSumTest, HeaderDigitsAreRestored) {
    // A file whose header a later session raised from 1.4 to 1.7; that
    // session's StampChanges records the old digits.
    auto build = [](const std::string& version) {
        // Objects are numbered in list order, so 4 and 5 are the session streams that object 3
        // lists. The /Other entry has to be passed over: taking its OldMajor would give 2 instead
        // of 1.
        return ClassicPdf(
            {"<< /Type /Catalog /Pages 2 0 R /Sessions 3 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
             "[ 4 0 R 5 0 R ]", "<< /Length 1 >>\nstream\na\nendstream",
             "<< /Length 1 /StampChanges [ << /Type /Other /OldMajor 2 >> << /Type /Version "
             "/OldMajor 1 /OldMinor 4 >> ] >>\nstream\nb\nendstream"},
            version);
    };
    const std::string original = build("1.4");
    const std::string patched = build("1.7");
    const std::string path = Write("patched.pdf", patched);
    GADoc doc(filetest::P(path), GBuffer(""), false);
    const GAArray sessions = doc.GetRoot().GetArray(GName("Sessions"));
    GpwStampChange change;
    // Index -1 stands before the first session, so the version entry of session 1 still counts as
    // a later change.
    change.Find(doc, sessions, -1);
    EXPECT_TRUE(change.patch);
    EXPECT_EQ(change.oldMajor, 1);
    EXPECT_EQ(change.oldMinor, 4);
    // In "%PDF-1.7" the major digit is at offset 5 and the minor digit at 7.
    EXPECT_EQ(change.majorPosition, 5);
    EXPECT_EQ(change.minorPosition, 7);
    // After the session that changed it, nothing is to be restored.
    GpwStampChange later;
    later.Find(doc, sessions, 1);
    EXPECT_FALSE(later.patch);
    EXPECT_EQ(later.oldMinor, 3);
    GpwStampChange other = change;
    // Neither equality nor the hash takes majorPosition into account. The two have to agree on
    // this, or equal changes could land in different buckets of a hashed container.
    other.majorPosition = 99;
    EXPECT_TRUE(other == change);
    EXPECT_EQ(other.Hash(), change.Hash());

    // Digested in pieces of every size, the patched file gives the stamp of
    // the unpatched bytes.
    for (size_t piece : {size_t(1), size_t(7), size_t(1000), size_t(4096)}) {
        // Pieces of 1 bring each digit in its own Update, and pieces of 7 split the header between
        // the digits, so the digest has to keep its file offset from call to call.
        GpwStampDigest digest;
        digest.Start(&change);
        for (size_t at = 0; at < patched.size(); at += piece)
            digest.Update(patched.data() + at, std::min(piece, patched.size() - at));
        uint8_t out[16];
        digest.Finish(out);
        EXPECT_EQ(Hex(out, 16), Md4Of(original)) << piece;
    }
    // A prefix shorter than the header: the patch stays inside it.
    GpwStampDigest shortDigest;
    shortDigest.Start(&change);
    // Six bytes hold the major digit at offset 5 but end before the minor digit at 7.
    shortDigest.Update(patched.data(), 6);
    uint8_t out[16];
    shortDigest.Finish(out);
    EXPECT_EQ(Hex(out, 16), Md4Of(original.substr(0, 6)));
    // Copies continue on their own.
    GpwStampDigest first;
    first.Start(&change);
    first.Update(patched.data(), patched.size());
    GpwStampDigest copy = first;
    copy.Update("x", 1);
    first.Update("x", 1);
    uint8_t a[16], b[16];
    first.Finish(a);
    copy.Finish(b);
    EXPECT_EQ(Hex(a, 16), Hex(b, 16));
    doc.Close();
}

// The patching digest is the MD4 of a copy with both old digits written at
// their positions, whatever stood there: openssl over that copy says so.
TEST_F(GpwHistoryCheckSumTest, HeaderPatchDigestsThePatchedCopy) {
    if (!tooltest::RequireTool("openssl") || !OpensslHasMd4())
        GTEST_SKIP() << "openssl without its legacy provider: no MD4 to compare with";
    std::string body;
    for (int i = 0; i < 3000; ++i) body += static_cast<char>('a' + (i * 7) % 26);
    struct Case {
        const char* name;
        std::string header;
        int32_t oldMajor;
        int32_t oldMinor;
        int32_t majorPosition;
        int64_t length;  // of the prefix digested
    };
    // In "%PDF-?-\n" offset 7 is the line feed, which becomes '0'. In the last row the header
    // starts at 5, so the digits belong at 10 and 12.
    const Case cases[] = {
        {"digits, long prefix", "%PDF-1.7\n", 1, 4, 5, 3000},
        {"digits, short prefix", "%PDF-1.7\n", 1, 4, 5, 600},
        {"letter in the major place", "%PDF-x.7\n", 1, 4, 5, 3000},
        {"blank in the minor place", "%PDF-1. \n", 1, 4, 5, 600},
        {"neither a digit", "%PDF-?-\n", 2, 0, 5, 1001},
        {"two-digit old major", "%PDF-2.0\n", 12, 7, 5, 3000},
        {"prefix ends between the digits", "%PDF-1.7\n", 1, 4, 5, 7},
        {"header later in the file", "junk\n%PDF-a.b\n", 1, 3, 10, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (c.header + body).substr(0, size_t(c.length));
        GpwStampChange change;
        change.patch = true;
        change.oldMajor = c.oldMajor;
        change.oldMinor = c.oldMinor;
        change.majorPosition = c.majorPosition;
        change.minorPosition = c.majorPosition + 2;
        std::string patched = file;
        const int32_t positions[] = {change.majorPosition, change.minorPosition};
        const int32_t values[] = {c.oldMajor, c.oldMinor};
        // A position past the end of the prefix is skipped, and just the first digit of a number
        // is written: 12 puts '1' in the major place.
        for (int k = 0; k < 2; ++k)
            if (size_t(positions[k]) < patched.size())
                patched[size_t(positions[k])] = std::to_string(values[k])[0];
        const std::string path = Write("patched.bin", patched);
        // Fed in pieces of 512, the copy's digest is reached over the file as
        // it stands.
        GpwStampDigest digest;
        digest.Start(&change);
        for (size_t at = 0; at < file.size(); at += 512)
            digest.Update(file.data() + at, std::min<size_t>(512, file.size() - at));
        uint8_t out[16];
        digest.Finish(out);
        EXPECT_EQ(Hex(out, 16), OpensslMd4(path, c.length));
    }
}

}  // namespace
