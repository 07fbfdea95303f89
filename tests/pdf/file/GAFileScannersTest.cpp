/*
 * Runs GAObjectSkimmer and GAFileStructureScanner over short PDF texts held in memory and checks
 * the tokens, flags and offsets they report. The skimmer tests put one object after a nine-byte
 * header line, lay a GAScanWindow over the file, move it to offset 9 and hand it to the skimmer,
 * which reads through that window. The scanner tests start from the whole file and step from match
 * to match with Next, two of them collecting the run into Found values that can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GAFileScanners.h"

namespace {

using vandrelfuzz::MemoryPDFFile;
namespace T = GASkimToken;

// Eight bytes of padding: the scanners take the last eight bytes of a file as
// its end.
const std::string kPad = "\n%%EOF\n\n\n";

struct SkimCase {
    const char* name;
    std::string object;  // skimmed from its first byte
    int32_t kind;
    int32_t flags;
    // An absolute file offset, so the nine header bytes count: the text "42 endobj" has 9
    // characters and ends at 18.
    int64_t end;  // -1: the end of the object text
};

class GAObjectSkimmerTest : public ::testing::TestWithParam<SkimCase> {};

TEST_P(GAObjectSkimmerTest, Skims) {
    const SkimCase& c = GetParam();
    MemoryPDFFile file("%PDF-1.4\n" + c.object + kPad);
    GAScanWindow window(file);
    // Offset 9 is the first byte after "%PDF-1.4\n"; a skimmer started on a window that failed to
    // move would make the later checks meaningless, hence the assertion.
    ASSERT_TRUE(window.Reposition(9, 1));
    GAObjectSkimmer skimmer(window);
    const GASkimResult& result = skimmer.SkimObject();
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.flags, c.flags);
    int64_t end = c.end < 0 ? 9 + static_cast<int64_t>(c.object.size()) : c.end;
    // A failed skim has to report end 0 whatever the case gives, so the end field of kFailed cases
    // is never compared.
    EXPECT_EQ(result.end, (c.flags & GASkimResult::kFailed) ? 0 : end);
}

// A missing endobj still gives an end: "42 43" stops at 14, past the second number. One line end
// may stand between stream data and endstream, but two set both flags, with the end after
// endstream at 9 + 39 = 48. An indirect Length cannot be followed here, so the end is the first
// data byte, 9 + 27 = 36, without a flag. A lone CR after "stream" leaves a plain dictionary whose
// end lies one byte into that word, 9 + 17 = 26.
INSTANTIATE_TEST_SUITE_P(
    Cases, GAObjectSkimmerTest,
    ::testing::Values(
        SkimCase{"Dictionary", "<< /A [1 (x)] /B << /C 2 >> >> endobj", T::kDictOpen, 0, -1},
        SkimCase{"Number", "42 endobj", T::kInteger, 0, -1},
        SkimCase{"Reference", "3 0 R endobj", T::kReference, 0, -1},
        SkimCase{"NoEndObj", "42 43", T::kInteger, GASkimResult::kNoEndObj, -1},
        SkimCase{"Stream", "<< /Length 5 >> stream\r\nhello\nendstream\nendobj", T::kStream, 0, -1},
        SkimCase{"StreamNoEndLine", "<< /Length 5 >> stream\nhelloendstream endobj", T::kStream, 0, -1},
        SkimCase{"TwoLineEnds", "<< /Length 5 >> stream\nhello\n\nendstream endobj", T::kStream,
                 GASkimResult::kNoEndStream | GASkimResult::kNoEndObj,
                 9 + static_cast<int64_t>(std::string("<< /Length 5 >> stream\nhello\n\nendstream").size())},
        SkimCase{"IndirectLength", "<< /Length 8 0 R >> stream\nhello", T::kStream, 0,
                 9 + static_cast<int64_t>(std::string("<< /Length 8 0 R >> stream\n").size())},
        SkimCase{"NoLength", "<< >> stream\nhello endstream endobj", T::kStream, GASkimResult::kFailed, 0},
        SkimCase{"NegativeLength", "<< /Length -5 >> stream\nhello endstream endobj", T::kStream,
                 GASkimResult::kFailed, 0},
        SkimCase{"LoneCRIsNoStream", "<< /Length 1 >> stream\rx endstream endobj", T::kDictOpen,
                 GASkimResult::kNoEndObj, 9 + static_cast<int64_t>(std::string("<< /Length 1 >> s").size())},
        SkimCase{"KeyNotName", "<< 1 2 >> endobj", T::kDictOpen, GASkimResult::kFailed, 0},
        SkimCase{"StrayClose", "] endobj", T::kArrayClose, GASkimResult::kFailed, 0},
        SkimCase{"BadHex", "<< /A <4G> >> endobj", T::kDictOpen, GASkimResult::kFailed, 0},
        // The end stays where the string opened, however far it ran.
        SkimCase{"UnclosedString", "42 (abc", T::kInteger, GASkimResult::kNoEndObj, 12},
        SkimCase{"UnclosedLongString", "42 (" + std::string(3 * GAScanWindow::kWindowSize, 'x'), T::kInteger,
                 GASkimResult::kNoEndObj, 12},
        SkimCase{"DeepNesting", std::string(5000, '[') + std::string(5000, ']') + " endobj", T::kArrayOpen, 0,
                 -1}),
    [](const ::testing::TestParamInfo<SkimCase>& info) { return std::string(info.param.name); });

// The nested dictionaries hold their own Prev and Type; were they recorded, 9 would replace 1234
// and X would replace the catalog name.
TEST(GAObjectSkimmerTest, RecordsWatchedKeysOfTheTopDictionaryOnly) {
    std::string object =
        "<< /Type /Cat#61log /Prev 1234 /XRefStm 5.5 /Lengt#68 7 /Kids [<< /Prev 9 >>] /Sub << /Type /X >> "
        ">> endobj";
    MemoryPDFFile file("%PDF-1.4\n" + object + kPad);
    GAScanWindow window(file);
    ASSERT_TRUE(window.Reposition(9, 1));
    GAObjectSkimmer skimmer(window);
    skimmer.Watch("Type");
    skimmer.Watch("Prev");
    skimmer.Watch("XRefStm");
    // Watching a key twice must do no harm: Type is still found with its value.
    skimmer.Watch("Type");
    const GASkimResult& result = skimmer.SkimObject();
    EXPECT_EQ(result.flags, 0);
    ASSERT_NE(result.Find("Type"), nullptr);
    // Names stay raw.
    EXPECT_EQ(result.Find("Type")->name, GBuffer("Cat#61log"));
    ASSERT_NE(result.Find("Prev"), nullptr);
    EXPECT_EQ(result.Find("Prev")->token, T::kInteger);
    EXPECT_EQ(result.Find("Prev")->integer, 1234);
    ASSERT_NE(result.Find("XRefStm"), nullptr);
    EXPECT_DOUBLE_EQ(result.Find("XRefStm")->real, 5.5);
    // The escaped key is not Length.
    EXPECT_EQ(result.Find("Length"), nullptr);
}

// The file is 18 bytes long, so its last eight start at offset 10 and endobj, at 12, lies wholly
// among them. The number starts at 9, before that tail, and is still read as an integer; the next
// token is then kEnd.
TEST(GAObjectSkimmerTest, EndObjAmongTheLastEightBytesIsTheEnd) {
    MemoryPDFFile file("%PDF-1.4\n12 endobj");
    GAScanWindow window(file);
    ASSERT_TRUE(window.Reposition(9, 1));
    GAObjectSkimmer skimmer(window);
    EXPECT_EQ(skimmer.NextToken(), T::kInteger);
    EXPECT_EQ(skimmer.NextToken(), T::kEnd);
}

// With data three windows long, endstream cannot be in the window that held the dictionary. A
// clean result with the exact end shows that the skimmer used Length to reach it.
TEST(GAObjectSkimmerTest, StreamDataBeyondTheWindowIsSkippedByPosition) {
    std::string data(3 * GAScanWindow::kWindowSize, 'x');
    std::string object =
        "<< /Length " + std::to_string(data.size()) + " >> stream\n" + data + "\nendstream\nendobj";
    MemoryPDFFile file("%PDF-1.4\n" + object + kPad);
    GAScanWindow window(file);
    ASSERT_TRUE(window.Reposition(9, 1));
    GAObjectSkimmer skimmer(window);
    const GASkimResult& result = skimmer.SkimObject();
    EXPECT_EQ(result.flags, 0);
    EXPECT_EQ(result.end, 9 + static_cast<int64_t>(object.size()));
}

// One scanner match reduced to plain values, so that whole runs can be compared as vectors. An
// object header packs number and generation as number * 100000 + generation: "5\n7 obj" becomes
// 500007. Matches that are neither headers nor startxref carry 0.
struct Found {
    int32_t code;
    int64_t offset;
    int64_t value;  // number, or the startxref offset
    bool operator==(const Found& o) const { return code == o.code && offset == o.offset && value == o.value; }
};

// Lets a failed comparison print readable entries such as "code@offset:value"; it has to stay in
// the namespace of Found for the test library to find it.
std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << f.code << "@" << f.offset << ":" << f.value;
}

std::vector<Found> ScanAll(const std::string& content) {
    MemoryPDFFile file(content);
    GAFileStructureScanner scanner(file);
    std::vector<Found> found;
    // The bound ends the loop even if the scanner never reports kEndOfFile; normally that match is
    // stored too and is the last entry.
    for (int guard = 0; guard < 1000; ++guard) {
        const GAFileStructureScanner::Match& m = scanner.Next();
        int64_t value = m.code == GAFileStructureScanner::kStartXRef      ? m.startXRef
                        : m.code == GAFileStructureScanner::kObjectHeader ? m.number * 100000LL + m.generation
                                                                          : 0;
        found.push_back({m.code, m.offset, value});
        if (m.code == GAFileStructureScanner::kEndOfFile) break;
    }
    return found;
}

// The text mixes real sections with lookalikes: a name /xref, an "xref" followed by a letter and a
// startxref without a number, none of which may match. In "12 34 5\n7 obj" only the last two
// numbers form the header, so the match starts at the 5.
TEST(GAFileStructureScannerTest, FindsHeadersSectionsAndTrailers) {
    std::string content =
        "junk%PDF-1.4\n"
        "1 0 obj\n<< /Type /Catalog /xref 1 2 >>\nendobj\n"
        "12 34 5\n7 obj (s) endobj\n"
        "xref\n0 2\n0000000000 65535 f \n"
        "trailer\n<< /Size 2 >>\n"
        "startxref\n  42\n%%EOF\n"
        "xref x\nstartxref\n";
    std::vector<Found> found = ScanAll(content);
    auto at = [&](const char* text) { return static_cast<int64_t>(content.find(text)); };
    std::vector<Found> expected{
        {GAFileStructureScanner::kObjectHeader, at("1 0 obj"), 100000},
        {GAFileStructureScanner::kObjectHeader, at("5\n7 obj"), 500007},
        {GAFileStructureScanner::kXRef, at("xref\n0"), 0},
        {GAFileStructureScanner::kTrailer, at("trailer"), 0},
        {GAFileStructureScanner::kStartXRef, at("startxref\n  42"), 42},
    };
    ASSERT_GE(found.size(), expected.size() + 1);
    // Drops the closing kEndOfFile entry, which the expected list leaves out.
    found.pop_back();
    EXPECT_EQ(found, expected);
}

TEST(GAFileStructureScannerTest, AHeaderEndsWithinTheLookahead) {
    // The header's last byte at kMaxLookahead - 1 places from its start, and
    // one place beyond.
    for (int32_t blanks : {GAScanWindow::kMaxLookahead - 6, GAScanWindow::kMaxLookahead - 5}) {
        // With the 1 at place 0, the j of "obj" falls at blanks + 5. So kMaxLookahead - 6 blanks
        // put it at kMaxLookahead - 1, where the header is found, and one more blank puts it out
        // of reach.
        std::vector<Found> found =
            ScanAll("%PDF-1.4\n1" + std::string(blanks, ' ') + "0 obj null endobj" + kPad);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].code == GAFileStructureScanner::kObjectHeader,
                  blanks < GAScanWindow::kMaxLookahead - 5)
            << blanks;
    }
}

TEST(GAFileStructureScannerTest, EndOfFileAndSeekForward) {
    std::string content = "%PDF-1.4\n1 0 obj null endobj 2 0 obj null endobj" + kPad;
    MemoryPDFFile file(content);
    GAFileStructureScanner scanner(file);
    EXPECT_EQ(scanner.Next().number, 1);
    // One byte past the 2, only " 0 obj" remains, which lacks an object number and so is no
    // header.
    scanner.SeekForward(static_cast<int64_t>(content.find("2 0 obj")) + 1);
    // Moving back is ignored.
    scanner.SeekForward(0);
    // Had the seek to 0 taken effect, a header would be found again instead of the end.
    EXPECT_EQ(scanner.Next().code, GAFileStructureScanner::kEndOfFile);
    // A second scanner without the seek does reach object 2, so the seek alone hid it above.
    GAFileStructureScanner again(file);
    again.Next();
    EXPECT_EQ(again.Next().number, 2);
}

}  // namespace
