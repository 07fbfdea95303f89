/*
 * Exercises the scanning and in-place patching of stamps and byte ranges in PDF files, using small
 * inputs written to a temporary folder. A test writes its bytes, opens them as a GANativePDFFile
 * and builds an element, session or signature object on that file with a start offset. Sessions
 * and signatures scan as they are constructed, so a later patch relies on what was found at that
 * moment. A patch must keep the file's length, fill unused room with blanks, and refuse to write
 * when the slot is too small or its bytes have changed since the scan.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/core/GException.h"
#include "certification/sessions/GpwPDFFileElement.h"
#include "pdf/file/GANativePDFFile.h"
#include "support/ClassicPdf.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

// gtest builds a new fixture object for each test, so the folder belongs to one test and outlives
// the file objects local to the test body.
class GpwPDFFileElementTest : public testing::Test {
protected:
    GpwPDFFileElementTest() : folder("/tmp", "rawscan") {}

    // Calls with the same name within a test reuse one path. The loops below rely on this
    // replacing the previous case's bytes, so a case must be done with its file before the next
    // Put.
    std::string Put(const std::string& bytes, const std::string& name = "f.pdf") {
        const std::string path = folder.Native(name);
        filetest::WriteFile(path, bytes);
        return path;
    }
    // Judges by qpdf's printed verdict rather than its exit status; 2>&1 folds the error stream
    // into the text that is searched.
    static bool QpdfChecks(const std::string& path) {
        std::string out;
        tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out);
        return out.find("No syntax or stream encoding errors") != std::string::npos;
    }
    // Passes the length explicitly, because stamps may hold zero bytes that would otherwise end
    // the string early.
    static std::string Str(const GBuffer& bytes) {
        return std::string(bytes.GetData(), size_t(bytes.GetLength()));
    }

    filetest::TempFolder folder;
};

// A slash starts a new token even without a blank before it, as in 9000/Stamp, and a known keyword
// also ends where its value begins, so /Stamp and <0a1b>>> come apart. /StampChanges[1] stays
// whole: beginning with the letters of /Stamp is not enough to be split there.
TEST_F(GpwPDFFileElementTest, TokensSplitAtTheKeywords) {
    const std::string bytes = "<</Length 9000/Stamp<0a1b>>>\n/StampChanges[1]\r/Stamp/Version /Prev 12";
    GANativePDFFile file(filetest::P(Put(bytes)));
    GpwPDFFileElement element(file, 0);
    // Local mirror of one NextToken result, so that the whole sequence can be collected first and
    // compared afterwards.
    struct Token {
        std::string text;
        int64_t offset;
        bool lineEnd;
        bool operator==(const Token& o) const {
            return text == o.text && offset == o.offset && lineEnd == o.lineEnd;
        }
    };
    std::vector<Token> tokens;
    std::string token;
    bool lineEnd = false;
    // NextToken returns the token's offset and a negative number at the end. Offset 0 is a valid
    // result, hence the test for >= 0.
    for (int64_t at; (at = element.NextToken(token, lineEnd)) >= 0;) tokens.push_back({token, at, lineEnd});
    // lineEnd is true just for tokens followed by LF or CR: <0a1b>>> fills bytes 20 to 27 with the
    // LF at 28, and /StampChanges[1] ends at 44 with the CR at 45. The final 12 runs into the end
    // of the file, which does not count as a line end.
    const std::vector<Token> expected = {{"<</Length", 0, false},
                                         {"9000", 10, false},
                                         {"/Stamp", 14, false},
                                         {"<0a1b>>>", 20, true},
                                         {"/StampChanges[1]", 29, true},
                                         {"/Stamp", 46, false},
                                         {"/Version", 52, false},
                                         {"/Prev", 61, false},
                                         {"12", 67, false}};
    // Stops here on a count mismatch, since the loop below indexes tokens by the expected size.
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tokens[i].text, expected[i].text) << i;
        EXPECT_EQ(tokens[i].offset, expected[i].offset) << i;
        EXPECT_EQ(tokens[i].lineEnd, expected[i].lineEnd) << i;
    }
}

TEST_F(GpwPDFFileElementTest, StampsFoundAndDecoded) {
    // length counts the raw bytes in the file including both delimiters, not the decoded value: 16
    // bytes in hex take 32 digits plus 2 brackets, 34. For cases with found false, length and hex
    // are not compared.
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
        std::string value;
        int32_t length;
        bool hex;
    };
    std::string allBytes;
    std::string allEscaped;
    // Builds each byte value next to its three-digit octal escape, so byte n of allBytes
    // corresponds to the four characters at 4 * n in allEscaped.
    for (int c = 0; c < 256; ++c) {
        allBytes += static_cast<char>(c);
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        allEscaped += octal;
    }
    // Decoding rules worth keeping: an odd last hex digit is padded with zero (1 becomes 0x10), an
    // unknown escape drops just its backslash, a backslash before a line end joins the lines, and
    // CR LF or a lone CR reads as one LF. The 200-character string does close, but too far away to
    // be found, while the last case with 30 escapes, 4 * 30 + 2 = 122 bytes, still fits. A /Stamp
    // behind %%EOF must not be picked up.
    const Case cases[] = {
        {"hex", "<</Length 9000/Stamp<00112233445566778899aabbccddeeff>/Version 1>>", true,
         std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16), 34, true},
        {"hex with blanks and odd digit", "/Stamp < 0a 1 >", true, "\x0a\x10", 8, true},
        {"literal escapes", "/Stamp (ab\\)c\\\\d)", true, "ab)c\\d", 10, false},
        {"unknown escape", "/Stamp(a\\qb)", true, "aqb", 6, false},
        {"octal and continuation", "/Stamp(\\101\\102\\\nC)", true, "ABC", 13, false},
        {"line ends", "/Stamp(a\r\nb\rc\nd)", true, "a\nb\nc\nd", 10, false},
        {"nested", "/Stamp(a(b)c)", true, "a(b)c", 7, false},
        {"not closed in the window", "/Stamp(" + std::string(200, 'x') + ")", false, "", 0, true},
        {"StampChanges is no stamp", "/StampChanges[1 2] %%EOF /Stamp<00>", false, "", 0, true},
        {"nothing", "<< /Length 3 >>", false, "", 0, true},
        {"every byte", "/Stamp (" + allEscaped.substr(0, 4 * 30) + ")", true, allBytes.substr(0, 30), 122,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GANativePDFFile file(filetest::P(Put(c.bytes)));
        GpwPDFFileSession session(file, 0);
        GBuffer value;
        EXPECT_EQ(session.GetStamp(value), c.found);
        EXPECT_EQ(Str(value), c.value);
        if (c.found) {
            EXPECT_EQ(session.GetStampLength(), c.length);
            EXPECT_EQ(session.IsHexadecimal(), c.hex);
            // The reported offset is that of the opening delimiter, not of the keyword or of
            // blanks between them.
            EXPECT_EQ(c.bytes[size_t(session.GetStampOffset())], c.hex ? '<' : '(');
        } else {
            EXPECT_EQ(session.GetStampOffset(), -1);
        }
    }
    GANativePDFFile bad(filetest::P(Put("/Stamp<00zz>")));
    // Malformed hex digits are an error raised by the constructor, unlike an absent or unclosed
    // stamp, which is merely reported as not found.
    EXPECT_THROW(GpwPDFFileSession(bad, 0), GException);
}

TEST_F(GpwPDFFileElementTest, StampWindowAcrossAPieceBoundary) {
    // The keyword ends just before a 4,096-byte boundary; the value after it.
    std::string bytes(4090, ' ');
    // 4,090 blanks plus the six characters of /Stamp put the opening bracket at exactly offset
    // 4096.
    bytes += "/Stamp<00112233445566778899aabbccddeeff>";
    GANativePDFFile file(filetest::P(Put(bytes)));
    GpwPDFFileSession session(file, 0);
    GBuffer value;
    ASSERT_TRUE(session.GetStamp(value));
    EXPECT_EQ(session.GetStampOffset(), 4096);
    EXPECT_EQ(value.GetLength(), 16);
}

TEST_F(GpwPDFFileElementTest, PlaceholdersAndStampsInPlace) {
    struct Case {
        const char* name;
        std::string stamp;
        std::string placeholder;  // empty: none written
    };
    // Also the expected filler: a placeholder is the digits 0 to 9 repeated, 32 of them in a hex
    // slot and the first 16 in a literal one.
    const std::string digits32 = "01234567890123456789012345678901";
    // The request for 34 bytes means 32 hex digits plus brackets; a literal slot needs just 16
    // characters plus parentheses, 18. Larger slots get the closing delimiter right after the
    // filler and then blanks, so 40 leaves 6 blanks and 20 leaves 2. Slots of 10 and 20 bytes are
    // too small for their kind and must stay untouched.
    const Case cases[] = {
        {"hex 34", "<" + std::string(32, 'a') + ">", "<" + digits32 + ">"},
        {"hex 40", "<" + std::string(38, 'a') + ">", "<" + digits32 + ">      "},
        {"literal 18", "(" + std::string(16, 'x') + ")", "(0123456789012345)"},
        {"literal 20", "(" + std::string(18, 'x') + ")", "(0123456789012345)  "},
        {"literal 10", "(" + std::string(8, 'x') + ")", ""},
        {"hex 20", "<" + std::string(18, 'a') + ">", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = "1 0 obj\n<</Stamp" + c.stamp + "/Length 0>>\n";
        const std::string path = Put(before);
        {
            GANativePDFFile file(filetest::P(path));
            GpwPDFFileSession session(file, 0);
            EXPECT_EQ(session.WriteStampPlaceholder(34), !c.placeholder.empty());
        }
        const std::string after = filetest::ReadFile(path);
        // Equal length comes first: a patch that moved later bytes would invalidate the offsets a
        // PDF cross-reference table holds.
        ASSERT_EQ(after.size(), before.size());
        if (!c.placeholder.empty()) {
            // The stamp starts at 16: 8 bytes for the object line with its LF, 2 for << and 6 for
            // /Stamp.
            EXPECT_EQ(after.substr(16, c.stamp.size()), c.placeholder);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    // Sixteen bytes over a 34-byte placeholder: lower-case hex.
    const std::string stamp(
        "\x00\xAB\x0D\x0A()\\\xFF"
        "abcdefgh",
        16);
    {
        const std::string path = Put("<</Stamp<" + digits32 + ">>>");
        {
            // The inner scope destroys the session and its file object before the path is opened
            // again, so the check below rests on a new scan.
            GANativePDFFile file(filetest::P(path));
            GpwPDFFileSession session(file, 0);
            EXPECT_TRUE(session.WriteStamp(GBuffer(stamp.data(), 16)));
        }
        GANativePDFFile file(filetest::P(path));
        GpwPDFFileSession again(file, 0);
        GBuffer value;
        ASSERT_TRUE(again.GetStamp(value));
        EXPECT_EQ(Str(value), stamp);
        EXPECT_NE(filetest::ReadFile(path).find("<00ab0d0a28295cff6162636465666768>"), std::string::npos);
    }
    // A literal slot: CR and LF are escaped, so every byte reads back.
    for (int32_t first = 0; first < 256; first += 16) {
        // Sixteen rounds of 16 consecutive values cover all 256 bytes, including both parentheses
        // and the backslash. The slot has 80 characters inside its parentheses, enough even if
        // each of the 16 bytes became a four-character escape (64).
        std::string value;
        for (int32_t c = first; c < first + 16; ++c) value += static_cast<char>(c);
        const std::string path = Put("<</Stamp(" + std::string(80, 'x') + ")>>");
        {
            GANativePDFFile file(filetest::P(path));
            GpwPDFFileSession session(file, 0);
            EXPECT_TRUE(session.WriteStamp(GBuffer(value.data(), 16)));
        }
        GANativePDFFile file(filetest::P(path));
        GpwPDFFileSession again(file, 0);
        GBuffer read;
        ASSERT_TRUE(again.GetStamp(read));
        EXPECT_EQ(Str(read), value) << first;
    }
    // An 18-byte literal slot takes 16 plain bytes, not escaped ones.
    const std::string path = Put("<</Stamp(" + std::string(16, 'x') + ")>>");
    GANativePDFFile file(filetest::P(path));
    GpwPDFFileSession session(file, 0);
    EXPECT_TRUE(session.WriteStamp(GBuffer("ABCDEFGHIJKLMNOP")));
    // The final parenthesis needs a backslash, making 17 characters plus 2 delimiters, 19 in a
    // slot of 18, so the write is refused rather than cut short.
    EXPECT_FALSE(session.WriteStamp(GBuffer("ABCDEFGHIJKLMNO(")));
}

TEST_F(GpwPDFFileElementTest, PatchesRefuseChangedBytes) {
    const std::string path = Put("<</Stamp<" + std::string(32, '0') + ">>>");
    GANativePDFFile file(filetest::P(path));
    GpwPDFFileSession session(file, 0);
    // Another patch changes the stamp's bytes after the scan.
    file.SetPosition(9);
    // Offset 9 is the first hex digit, just after the opening bracket at 8. The write goes through
    // the same file object that the session uses.
    ASSERT_EQ(file.Write(GBuffer("f")), 1);
    // Taken after the foreign write, so the final comparison shows that neither refused patch
    // wrote anything.
    const std::string before = filetest::ReadFile(path);
    EXPECT_FALSE(session.WriteStampPlaceholder(34));
    EXPECT_FALSE(session.WriteStamp(GBuffer("0123456789abcdef")));
    EXPECT_EQ(filetest::ReadFile(path), before);
}

// Another writer changes the bytes on disk after the scan, on a descriptor
// of its own, past the file object the document reads through: the patch is
// refused and the file keeps the other writer's bytes.
TEST_F(GpwPDFFileElementTest, PatchesRefuseBytesChangedOnDisk) {
    const std::string array = "[0 2147483647 2147483647 2147483647]";
    const std::string bytes = "<</Stamp<" + std::string(32, '0') + ">/ByteRange " + array + ">>";
    const int64_t stampAt = 8;
    const int64_t rangeAt = int64_t(bytes.find('['));
    enum Patch { kPlaceholder, kStamp, kByteRange };
    struct Case {
        const char* name;
        Patch patch;
        int64_t changedAt;  // -1: nobody else writes
    };
    // Each patch also runs with no foreign write, which shows that it would succeed and that the
    // changed byte alone causes the refusal. The changes hit different spots: the first hex digit
    // (8 + 1), the closing bracket (8 + 33 = 41) and the first number of the array.
    const Case cases[] = {
        {"placeholder, unchanged", kPlaceholder, -1},
        {"placeholder", kPlaceholder, stampAt + 1},
        {"stamp, unchanged", kStamp, -1},
        {"stamp", kStamp, stampAt + 33},
        {"byte range, unchanged", kByteRange, -1},
        {"byte range", kByteRange, rangeAt + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(bytes);
        GANativePDFFile file(filetest::P(path));
        // Both objects must exist before the foreign write below; built later, they would scan the
        // changed bytes and find nothing amiss.
        GpwPDFFileSession session(file, 0);
        GpwPDFFileDigSig signature(file, 0);
        if (c.changedAt >= 0) {
            // Opened without O_TRUNC, so pwrite replaces one byte and leaves the length and the
            // rest as they were.
            const int fd = ::open(path.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::pwrite(fd, "7", 1, c.changedAt), 1);
            ::close(fd);
        }
        const std::string before = filetest::ReadFile(path);
        bool patched = false;
        switch (c.patch) {
            case kPlaceholder:
                patched = session.WriteStampPlaceholder(34);
                break;
            case kStamp:
                patched = session.WriteStamp(GBuffer("0123456789abcdef"));
                break;
            case kByteRange:
                patched = signature.WriteByteRange("[0 1 2 3]");
                break;
        }
        EXPECT_EQ(patched, c.changedAt < 0);
        if (c.changedAt >= 0)
            EXPECT_EQ(filetest::ReadFile(path), before);
        else
            EXPECT_NE(filetest::ReadFile(path), before);
    }
}

TEST_F(GpwPDFFileElementTest, ByteRangeLocator) {
    const std::string array = "[0 2147483647 2147483647 2147483647]";
    struct Case {
        const char* name;
        std::string bytes;
        int64_t start;
        int64_t end;
    };
    // Start and end are the offsets of the two brackets, both inclusive. The array has 36
    // characters, so one starting at 300 + 11 = 311 ends at 346. An indirect reference gives -1
    // for both, and the later array of /Other must not be mistaken for its value; a longer name
    // such as /ByteRangeX does not match either.
    const Case cases[] = {
        {"at 300", std::string(300, ' ') + "/ByteRange " + array, 311, 346},
        {"tight", "/ByteRange" + array, 10, 45},
        {"indirect", "/ByteRange 12 0 R /Contents <00> /Other [1 2]", -1, -1},
        {"longer name", "/ByteRangeX [1] ", -1, -1},
        {"beyond the window", std::string(10000, ' ') + "/ByteRange [0 1 2 3]", -1, -1},
        {"none", "<< /Type /Sig >>", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GANativePDFFile file(filetest::P(Put(c.bytes)));
        GpwPDFFileDigSig signature(file, 0);
        EXPECT_EQ(signature.GetByteRangeStart(), c.start);
        EXPECT_EQ(signature.GetByteRangeEnd(), c.end);
    }
}

// In a real file: each patch keeps it a file qpdf checks clean.
TEST_F(GpwPDFFileElementTest, PatchedFilesStayValid) {
    const std::string array = "[0 2147483647 2147483647 2147483647]";
    const std::string pdf =
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                    "<< /Length 4 /Stamp <" + std::string(32, '0') + "> >>\nstream\nabcd\nendstream",
                    "<< /Type /Sig /ByteRange " + array + " /Contents <00> >>"},
                   "1.4");
    const std::string path = Put(pdf, "real.pdf");
    // The scans start at the objects' own offsets, so the stamp is looked for from object 3 and
    // the byte range from object 4.
    const int64_t session = int64_t(pdf.find("3 0 obj"));
    const int64_t sig = int64_t(pdf.find("4 0 obj"));
    {
        GANativePDFFile file(filetest::P(path));
        GpwPDFFileSession stamp(file, session);
        ASSERT_TRUE(stamp.WriteStampPlaceholder(34));
        // Follows the placeholder in the same session, so the check for changed bytes has to
        // accept what the session itself wrote.
        ASSERT_TRUE(stamp.WriteStamp(
            GBuffer("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x00\x00\x01\x00", 16)));
        GpwPDFFileDigSig signature(file, sig);
        ASSERT_EQ(signature.GetByteRangeEnd() - signature.GetByteRangeStart() + 1, 36);
        // One blank more than the slot's 36 bytes: too long by one, so it is refused even though
        // the excess is only padding.
        EXPECT_FALSE(signature.WriteByteRange(array + " "));
        EXPECT_TRUE(signature.WriteByteRange("[0 100 200 300]"));
    }
    const std::string after = filetest::ReadFile(path);
    EXPECT_EQ(after.size(), pdf.size());
    // The new array has 15 characters, so 21 blanks fill the slot up to 36 and /Contents keeps its
    // place.
    EXPECT_NE(after.find("/ByteRange [0 100 200 300]" + std::string(21, ' ') + " /Contents"),
              std::string::npos)
        << after;
    if (tooltest::RequireTool("qpdf")) {
        EXPECT_TRUE(QpdfChecks(path));
    }
}

}  // namespace
