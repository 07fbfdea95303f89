// Saving hostile files: numbers at the edges of the 64-bit range, nesting to
// the parser's limit on a small thread stack, and the writer's exact syntax
// and offsets as other readers check them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GAFileSaveSource.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAScalarNativeImp.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/SmallStack.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

// A classic file of the given object bodies, numbered from 1; object 1 is
// the catalog.
std::string MakePdf(const std::vector<std::string>& bodies) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string CatalogWith(const std::string& entries) {
    return MakePdf(
        {"<< /Type /Catalog /Pages 2 0 R " + entries + " >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

void SaveAs(const std::string& source, const std::string& target, int32_t compression = 0, bool merge = false,
            int32_t flags = 0) {
    GAFileSaveSource doc(filetest::P(source));
    GADocSaveParams params(flags, filetest::P(target), 0, 0);
    params.SetCompression(compression);
    params.SetMergeIdentical(merge);
    DocumentSaver::Save(doc, params);
}

void ExpectQpdfChecks(const std::string& path) {
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// The tokens of the array under /V in object 1, as qpdf prints them.
std::vector<std::string> QpdfArray(const std::string& path) {
    const std::string shown = tooltest::RunCommand("qpdf --show-object=1 '" + path + "'");
    const size_t open = shown.find("/V [");
    const size_t close = shown.find(']', open);
    std::vector<std::string> tokens;
    if (open == std::string::npos || close == std::string::npos) return tokens;
    const std::string inner = shown.substr(open + 4, close - open - 4);
    size_t at = 0;
    while (at < inner.size()) {
        while (at < inner.size() && inner[at] == ' ') ++at;
        size_t end = inner.find(' ', at);
        if (end == std::string::npos) end = inner.size();
        if (end > at) tokens.push_back(inner.substr(at, end - at));
        at = end;
    }
    return tokens;
}

bool IsIntegerToken(const std::string& token) { return token.find('.') == std::string::npos; }

class GADocumentSaverHostileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    TempFolder folder{"/tmp", "docsavehostile"};
};

struct NumberCase {
    const char* text;     // in the source file
    const char* written;  // the token the save writes
};

// Integers the 64-bit range holds and a double represents are written as
// such; everything else stays a real, with a point and no exponent.
const NumberCase kNumberCases[] = {
    {"2147483647", "2147483647"},
    {"2147483648", "2147483648"},
    {"-2147483649", "-2147483649"},
    {"9007199254740992", "9007199254740992"},
    {"-9007199254740992", "-9007199254740992"},
    {"-9223372036854775808", "-9223372036854775808"},
    {"9223372036854775807", "9223372036854775808.0"},
    {"9223372036854775808.0", "9223372036854775808.0"},
    {"-9223372036854777856.0", "-9223372036854777856.0"},
    {"18446744073709551616.0", "18446744073709551616.0"},
    {"3.00000000001", "3.00000000001"},
    {"2.5", "2.5"},
    {"-0.5", "-0.5"},
    {"123456.789", "123456.789"},
};

TEST_F(GADocumentSaverHostileTest, NumbersAtTheEdgesOfTheRangeKeepTheirValueAndKind) {
    std::string values;
    for (const NumberCase& c : kNumberCases) values += std::string(c.text) + " ";
    const std::string source = folder.Native("in.pdf");
    const std::string target = folder.Native("out.pdf");
    filetest::WriteFile(source, CatalogWith("/V [ " + values + "]"));
    SaveAs(source, target);
    const std::string bytes = filetest::ReadFile(target);
    std::string expected = "/V\r[";
    for (const NumberCase& c : kNumberCases) expected += std::string(" ") + c.written;
    expected += "\r]";
    EXPECT_NE(bytes.find(expected), std::string::npos) << bytes;
    if (!tooltest::RequireTool("qpdf")) return;
    ExpectQpdfChecks(target);
    const std::vector<std::string> before = QpdfArray(source);
    const std::vector<std::string> after = QpdfArray(target);
    ASSERT_EQ(before.size(), std::size(kNumberCases));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i]);
        // The same double, and an integer stays one unless no double holds it.
        EXPECT_EQ(std::strtod(after[i].c_str(), nullptr), std::strtod(before[i].c_str(), nullptr))
            << after[i];
        const double value = std::strtod(before[i].c_str(), nullptr);
        if (IsIntegerToken(before[i]) && value < 9.2e18) {
            EXPECT_TRUE(IsIntegerToken(after[i])) << after[i];
        }
        if (!IsIntegerToken(before[i])) {
            EXPECT_FALSE(IsIntegerToken(after[i])) << after[i];
        }
    }
}

// Both kinds write, hash and truncate a number alike; only IsInteger
// differs by kind (in memory an exact 32-bit integer, file-backed one near
// a 64-bit integer), while the writer's own test stays exact.
TEST(GANumberKinds, InMemoryAndFileBackedNumbersAgreeOnIntegers) {
    const struct {
        double value;
        bool integer;  // written as an integer
        int64_t asInt64;
        bool inlineInteger;
        bool nativeInteger;
    } cases[] = {
        {3.0, true, 3, true, true},
        {-0.0, true, 0, true, true},
        {3.00000000001, false, 3, false, true},
        {2147483648.0, true, 2147483648LL, false, true},
        {-2147483649.0, true, -2147483649LL, false, true},
        {9007199254740992.0, true, 9007199254740992LL, false, true},
        {-9007199254740992.0, true, -9007199254740992LL, false, true},
        {-9223372036854775808.0, true, INT64_MIN, false, true},
        {9223372036854775808.0, false, INT64_MAX, false, false},
        {-9223372036854775808.0 * 2, false, INT64_MIN, false, false},
        {1e300, false, INT64_MAX, false, false},
        {std::numeric_limits<double>::infinity(), false, INT64_MAX, false, false},
        {std::numeric_limits<double>::quiet_NaN(), false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        GANumberNativeImp native(c.value);
        GANumberInlineImp inlined(nullptr, c.value);
        EXPECT_EQ(GAIsIntegralNumber(c.value), c.integer);
        EXPECT_EQ(native.IsInteger(), c.nativeInteger);
        EXPECT_EQ(inlined.IsInteger(), c.inlineInteger);
        EXPECT_EQ(native.GetInt64(), c.asInt64);
        EXPECT_EQ(inlined.GetInt64(), c.asInt64);
        GBuffer a, b;
        GANumberText(native, a);
        GANumberText(inlined, b);
        EXPECT_EQ(std::string(a.GetData(), a.GetLength()), std::string(b.GetData(), b.GetLength()));
        EXPECT_EQ(std::string(a.GetData(), a.GetLength()).find('e'), std::string::npos);
    }
}

// Arrays, or dictionaries under /A, nested as deep as the parser reads.
std::string Nested(bool dicts, int32_t depth) {
    std::string text;
    for (int32_t i = 0; i < depth; ++i) text += dicts ? "<< /A " : "[ ";
    text += "1";
    for (int32_t i = 0; i < depth; ++i) text += dicts ? " >>" : " ]";
    return text;
}

// Near the deepest nesting the parser reads: its stack holds two symbols per
// open array, three per open dictionary.
int32_t Deepest(bool dicts) { return PdfObjectParser::kMaxStack / (dicts ? 3 : 2) - 8; }

TEST_F(GADocumentSaverHostileTest, DeepNestingSavesOnASmallThreadStack) {
    for (bool dicts : {false, true}) {
        SCOPED_TRACE(dicts ? "dictionaries" : "arrays");
        const int32_t depth = Deepest(dicts);
        const std::string source = folder.Native("deep.pdf");
        const std::string target = folder.Native("deep-out.pdf");
        // Twice, so that merging compares two deep objects.
        filetest::WriteFile(source, MakePdf({"<< /Type /Catalog /Pages 2 0 R /D1 3 0 R /D2 4 0 R >>",
                                             "<< /Type /Pages /Kids [] /Count 0 >>", Nested(dicts, depth),
                                             Nested(dicts, depth)}));
        for (bool merge : {false, true}) {
            for (int32_t compression : {0, 3}) {
                int32_t code = 0;
                testsupport::OnSmallStack(
                    [&] { code = testsupport::CodeOf([&] { SaveAs(source, target, compression, merge); }); });
                ASSERT_EQ(code, 0) << merge << " " << compression;
                const std::string bytes = filetest::ReadFile(target);
                const std::string open = dicts ? "\r<< /A" : "\r[";
                size_t count = 0;
                for (size_t at = bytes.find(open); at != std::string::npos; at = bytes.find(open, at + 1))
                    ++count;
                // Packed objects are compressed, so only the top-level copies
                // count (and the empty Kids array). Merging compares a few
                // hundred levels at most and keeps both copies.
                if (compression == 0) {
                    EXPECT_EQ(count, static_cast<size_t>(depth) * 2 + (dicts ? 0 : 1));
                }
                // qpdf stops at a few hundred levels: the copy is read back by
                // the reader here, and saves again to the same bytes.
                if (compression == 0 && !merge) {
                    const std::string again = folder.Native("deep-again.pdf");
                    testsupport::OnSmallStack([&] { SaveAs(target, again); });
                    EXPECT_EQ(filetest::ReadFile(again), bytes);
                }
            }
        }
    }
}

// The objects of a saved file at the offsets its table gives, as qpdf lists
// them: every offset points at the object's number.
void ExpectOffsetsAtObjectNumbers(const std::string& path) {
    const std::string bytes = filetest::ReadFile(path);
    const std::string listing = tooltest::RunCommand("qpdf --show-xref '" + path + "'");
    size_t checked = 0;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        const size_t offsetAt = line.find("uncompressed; offset = ");
        if (offsetAt == std::string::npos) continue;
        const int number = std::atoi(line.c_str());
        const int generation = std::atoi(line.c_str() + line.find('/') + 1);
        const size_t offset = std::strtoull(line.c_str() + offsetAt + 23, nullptr, 10);
        const std::string head = std::to_string(number) + " " + std::to_string(generation) + " obj";
        EXPECT_EQ(bytes.substr(offset, head.size()), head) << line;
        ++checked;
    }
    EXPECT_GT(checked, 1u) << listing;
}

TEST_F(GADocumentSaverHostileTest, TableOffsetsPointAtTheObjectNumber) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "no qpdf";
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(
        source, MakePdf({"<< /Type /Catalog /Pages 2 0 R /Extra 3 0 R >>",
                         "<< /Type /Pages /Kids [] /Count 0 >>", "<< /Hello (world) /N 4 0 R >>", "42"}));
    for (int32_t compression : {0, 3}) {
        SCOPED_TRACE(compression);
        const std::string target = folder.Native("out.pdf");
        SaveAs(source, target, compression);
        ExpectQpdfChecks(target);
        ExpectOffsetsAtObjectNumbers(target);
        // An update appended to the copy points at its own objects as well.
        {
            GAFileSaveSource doc(filetest::P(target));
            GASaveObject changed = doc.Load(GAObjectID(3, 0), true);
            GADict(changed.value).Put("Again", GADict(changed.value).Get("Hello"));
            doc.Put(GAObjectID(3, 0), changed);
            DocumentSaver::Save(doc,
                                GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(target), 0, 0));
        }
        ExpectQpdfChecks(target);
        ExpectOffsetsAtObjectNumbers(target);
    }
}

TEST_F(GADocumentSaverHostileTest, ObjectsAndTrailerUseTheWritersTokens) {
    const std::string source = folder.Native("in.pdf");
    const std::string target = folder.Native("out.pdf");
    filetest::WriteFile(
        source, MakePdf({"<< /Type /Catalog /Pages 2 0 R /V 3 0 R /S 4 0 R /N 5 0 R >>",
                         "<< /Type /Pages /Kids [] /Count 0 >>",
                         "[ /Name true false null 1.5 -2 (a\\)b) <0aff> [ ] << >> << /K [ 1 ] >> ]", "(text)",
                         "42"}));
    SaveAs(source, target);
    const std::string bytes = filetest::ReadFile(target);
    EXPECT_NE(bytes.find(" 0 obj\r[ /Name true false null 1.5 -2 (a\\)b) <0aff>\r[\r]\r<<\r>>\r<< /K\r[ "
                         "1\r]\r>>\r]\rendobj\r"),
              std::string::npos)
        << bytes;
    // An indirect number starts its own line; other scalars follow " obj".
    EXPECT_NE(bytes.find(" 0 obj (text)\rendobj\r"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(" 0 obj\r42\rendobj\r"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\rendobj\rxref\r0 6\r"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("trailer\r\r<< /Root 1 0 R /Size 6\r>>\rstartxref\r"), std::string::npos) << bytes;
    if (tooltest::RequireTool("qpdf")) ExpectQpdfChecks(target);
}

// A classic file of the numbered bodies; the numbers in free are listed as
// free entries, every other number up to the highest is left out.
std::string NumberedPdf(const std::map<int, std::string>& bodies, const std::vector<int>& free) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, std::string> rows;
    char entry[32];
    for (const auto& [number, body] : bodies) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", out.size());
        rows[number] = entry;
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    for (int number : free) rows[number] = "0000000000 00001 f \n";
    rows[0] = "0000000000 65535 f \n";
    const size_t xref = out.size();
    out += "xref\n";
    for (auto it = rows.begin(); it != rows.end();) {
        auto end = it;
        int next = it->first;
        while (end != rows.end() && end->first == next) {
            ++end;
            ++next;
        }
        out += std::to_string(it->first) + " " + std::to_string(next - it->first) + "\n";
        for (; it != end; ++it) out += it->second;
    }
    return out + "trailer\n<< /Size " + std::to_string(rows.rbegin()->first + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A form on two pages' worth of page tree, every link of it through one
// reference, link: the second kid of the page tree, the second contents
// stream of the page, the second field of the form, the widget's Parent and
// the form's DR.
std::map<int, std::string> FormPdf(const std::string& link) {
    return {
        {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R " + link + "] /Count 2 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] /Contents [6 0 R " + link +
                "] >>"},
        {4, "<< /Fields [5 0 R " + link + "] /DR " + link + " /DA (/Helv 0 Tf 0 g) >>"},
        {5, "<< /FT /Tx /T (a) /Subtype /Widget /Rect [0 0 10 10] /P 3 0 R /Parent " + link + " >>"},
        {6, "<< /Length 9 >>\nstream\nBT (x) Tj\nendstream"},
    };
}

TEST_F(GADocumentSaverHostileTest, ReferencesToNoObjectKeepTheCopyAsSoundAsTheSource) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "no qpdf";
    struct Case {
        const char* name;
        const char* link;
        std::map<int, std::string> more;  // objects added to the form's
        std::vector<int> free;
    };
    const Case cases[] = {
        {"missing", "9 0 R", {}, {}},
        {"free", "7 0 R", {}, {7}},
        {"null object", "8 0 R", {{8, "null"}}, {}},
        {"reference to a missing one", "10 0 R", {{10, "9 0 R"}}, {}},
    };
    for (const Case& c : cases) {
        std::map<int, std::string> bodies = FormPdf(c.link);
        bodies.insert(c.more.begin(), c.more.end());
        const std::string source = folder.Native("form.pdf");
        filetest::WriteFile(source, NumberedPdf(bodies, c.free));
        const tooltest::QpdfCheck before = tooltest::CheckWithQpdf(source);
        ASSERT_EQ(before.status, 3) << c.name;
        const std::string pages = tooltest::RunCommand("qpdf --show-npages '" + source + "' 2>/dev/null");
        for (int32_t flags : {0, int32_t{GADocSaveParams::kLinearized}}) {
            for (bool merge : {false, true}) {
                for (int32_t compression : {0, 3}) {
                    SCOPED_TRACE(std::string(c.name) + (flags ? ", linearised" : "") +
                                 (merge ? ", merged" : "") + ", compression " + std::to_string(compression));
                    const std::string target = folder.Native("form-out.pdf");
                    SaveAs(source, target, compression, merge, flags);
                    const tooltest::QpdfCheck after = tooltest::CheckWithQpdf(target);
                    EXPECT_TRUE(after.status == 0 || after.status == 3) << after.status;
                    for (const std::string& finding : after.findings) {
                        // qpdf counts the null kid as a page, the linearised
                        // copy's hints do not.
                        if (flags && finding == "WARNING:: /N does not match number of pages") continue;
                        EXPECT_TRUE(std::find(before.findings.begin(), before.findings.end(), finding) !=
                                    before.findings.end())
                            << finding;
                    }
                    EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "' 2>/dev/null"), pages);
                }
            }
        }
    }
}

}  // namespace
