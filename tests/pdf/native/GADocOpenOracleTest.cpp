// Damaged and unusual files that qpdf opens: a lost header, a leftover
// trailer of an encrypted file overwritten in place, AES-256 dictionaries
// written otherwise than qpdf writes them. Each opens here with the pages
// qpdf counts and the contents written, and a full save of it passes qpdf's
// check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../fuzz/DocFuzzEntries.h"
#include "base/core/GException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

constexpr int kPages = 12;

std::string PageText(int i) { return "BT /F1 12 Tf 72 700 Td (page " + std::to_string(i + 1) + ") Tj ET"; }

// Moves the value after the last "startxref" by delta bytes.
std::string MoveStartXRef(const std::string& pdf, int delta) {
    const size_t at = pdf.rfind("startxref\n") + 10;
    const size_t end = pdf.find('\n', at);
    return pdf.substr(0, at) + std::to_string(std::stoll(pdf.substr(at, end - at)) + delta) + pdf.substr(end);
}

// The file with the text of its last object before the table, the one qpdf
// gives the Encrypt dictionary, passed through edit; the table stays right.
std::string EditLastObject(const std::string& pdf, std::string (*edit)(const std::string&)) {
    const size_t xref = pdf.rfind("\nxref\n");
    const size_t begin = pdf.rfind(" 0 obj\n", xref) + 7;
    const std::string before = pdf.substr(begin, xref - begin);
    const std::string after = edit(before);
    return MoveStartXRef(pdf.substr(0, begin) + after + pdf.substr(xref),
                         static_cast<int>(after.size()) - static_cast<int>(before.size()));
}

// Headerless files of cross-reference streams, as damaged files hold them.
// Entries of a table stream with W [1 4 2].
std::string XRefEntry(int type, int64_t field2, int field3) {
    std::string out(7, '\0');
    out[0] = static_cast<char>(type);
    for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<char>((field2 >> (8 * (3 - i))) & 0xFF);
    out[5] = static_cast<char>((field3 >> 8) & 0xFF);
    out[6] = static_cast<char>(field3 & 0xFF);
    return out;
}

std::string Object(int number, const std::string& body) {
    return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

std::string StreamBody(const std::string& dict, const std::string& data, int lengthDelta = 0) {
    return "<< " + dict + " /Length " + std::to_string(static_cast<int>(data.size()) + lengthDelta) +
           " >>\nstream\n" + data + "\nendstream";
}

constexpr const char* kBinaryComment = "%\xe2\xe3\xcf\xd3\n";
const std::string kHeaderlessPage = "BT /F1 12 Tf 72 100 Td (page 1) Tj ET";

// A catalog and one page behind a line that is no header, in a table
// stream of all objects and an update whose stream (with Prev and Index)
// holds the page again: contentLengthDelta makes its content's Length wrong.
std::string HeaderlessUpdatedFile(int contentLengthDelta, const std::string& prefix = kBinaryComment,
                                  int shift = 0) {
    std::string out = prefix;
    std::vector<size_t> at(7, 0);
    auto add = [&](int number, const std::string& body) {
        at[number] = out.size();
        out += Object(number, body);
    };
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    add(4, StreamBody("", kHeaderlessPage, contentLengthDelta));
    at[5] = out.size();
    std::string entries = XRefEntry(0, 0, 65535);
    for (int n = 1; n <= 5; ++n) entries += XRefEntry(1, static_cast<int64_t>(at[n]) + shift, 0);
    out += Object(5, StreamBody("/Type /XRef /Size 6 /W [1 4 2] /Index [0 6] /Root 1 0 R", entries));
    add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>");
    at[6] = out.size();
    entries = XRefEntry(1, static_cast<int64_t>(at[3]) + shift, 0) +
              XRefEntry(1, static_cast<int64_t>(at[6]) + shift, 0);
    out += Object(6, StreamBody("/Type /XRef /Size 7 /W [1 4 2] /Index [3 1 6 1] /Prev " +
                                    std::to_string(at[5] + shift) + " /Root 1 0 R",
                                entries));
    return out + "startxref\n" + std::to_string(at[6] + shift) + "\n%%EOF\n";
}

// The file with the newest trailer's Root (or every trailer's) replaced by
// root, of the same length.
std::string RenamedRoot(std::string pdf, const std::string& root, bool every) {
    for (size_t at = pdf.rfind("/Root 1 0 R"); at != std::string::npos; at = pdf.rfind("/Root 1 0 R", at)) {
        pdf.replace(at, root.size(), root);
        if (!every || at == 0) break;
    }
    return pdf;
}

// No catalog at all: an object stream of two other objects and a table
// stream, whose trailer names root (or nothing).
std::string HeaderlessObjectStreamFile(const std::string& root) {
    std::string out = kBinaryComment;
    const std::string first = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n";
    const std::string second = "<< /A 1 >>\n";
    const std::string head = "2 0 3 " + std::to_string(first.size()) + " ";
    const size_t objects = out.size();
    out += Object(
        1, StreamBody("/Type /ObjStm /N 2 /First " + std::to_string(head.size()), head + first + second));
    const size_t table = out.size();
    const std::string entries = XRefEntry(0, 0, 65535) + XRefEntry(1, static_cast<int64_t>(objects), 0) +
                                XRefEntry(2, 1, 0) + XRefEntry(2, 1, 1) +
                                XRefEntry(1, static_cast<int64_t>(table), 0);
    out += Object(4, StreamBody("/Type /XRef /Size 5 /W [1 4 2] " + root, entries));
    return out + "startxref\n" + std::to_string(table) + "\n%%EOF\n";
}

class GADocOpenOracleTest : public PdfDocTest {
protected:
    GADocOpenOracleTest() : PdfDocTest("vandrel-openoracle-") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    }

    std::string Qpdf(const std::string& arguments) {
        return tooltest::RunCommand("qpdf " + arguments + " 2>&1");
    }

    // The plain file qpdf writes of kPages pages; empty when it wrote none.
    std::string Plain() {
        const std::string path = QpdfFixture("plain.pdf", RawPagesPdf(kPages, PageText), "");
        return path.empty() ? "" : filetest::ReadFile(path);
    }

    // qpdf's encryption of the plain file with its arguments.
    std::string Encrypted(const std::string& name, const std::string& arguments) {
        const std::string plain = folder.Native("plain.pdf");
        const std::string target = folder.Native(name);
        Qpdf("--encrypt " + arguments + " -- '" + plain + "' '" + target + "'");
        return filetest::Exists(target) ? filetest::ReadFile(target) : "";
    }

    // qpdf reads kPages pages from the file; the document opens, its pages
    // hold the texts written, and its full save passes qpdf's check.
    void ExpectReadsAsQpdf(const std::string& name, const std::string& bytes) {
        SCOPED_TRACE(name);
        const std::string path = Write(name, bytes);
        ASSERT_EQ(Qpdf("--show-npages '" + path + "' 2>/dev/null | head -1"), std::to_string(kPages));
        std::vector<std::string> texts;
        const std::string copy = folder.Native("saved-" + name);
        try {
            GADoc doc(filetest::P(path));
            vandrelfuzz::WalkDocPages(Native(doc), [&](const std::string& text) { texts.push_back(text); });
            doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
            doc.Close();
        } catch (const GException& e) {
            ADD_FAILURE() << "opening fails with " << e.GetCode();
            return;
        }
        ASSERT_EQ(texts.size(), static_cast<size_t>(kPages));
        for (int i = 0; i < kPages; ++i) EXPECT_EQ(texts[i], PageText(i)) << i;
        EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + copy + "' >/dev/null 2>&1; echo $?"), "0");
        EXPECT_EQ(Qpdf("--show-npages '" + copy + "'"), std::to_string(kPages));
    }
};

TEST_F(GADocOpenOracleTest, FileWithoutHeaderOpensAtItsStart) {
    const std::string plain = Plain();
    ASSERT_EQ(plain.compare(0, 9, "%PDF-1.4\n"), 0);
    // The header line overwritten with a binary comment: the table holds.
    const std::string overwritten = "%\xe2\xe3\xcf\xd3\x80\x81\x82\n" + plain.substr(9);
    // The header line lost: every offset is 9 bytes off and the table is
    // rebuilt.
    const std::string cut = plain.substr(9);
    for (const std::string& bytes : {overwritten, cut}) {
        EXPECT_NE(Qpdf("--check '" + Write("probe.pdf", bytes) + "'").find("can't find PDF header"),
                  std::string::npos);
    }
    ExpectReadsAsQpdf("header-overwritten.pdf", overwritten);
    ExpectReadsAsQpdf("header-cut.pdf", cut);
}

TEST_F(GADocOpenOracleTest, JunkWithoutHeaderStaysNoPdf) {
    for (const char* junk : {"not a pdf at all", "%\xe2\xe3\xcf\xd3\nstartxref\n5\n%%EOF\n", ""}) {
        const std::string path = Write("junk.pdf", junk);
        EXPECT_EQ(testsupport::CodeOf([&] { GADoc doc(filetest::P(path)); }), GAExceptionCode::kNoHeader)
            << junk;
    }
}

TEST_F(GADocOpenOracleTest, HeaderlessTableStreamsWithUpdateOpenWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        bool qpdfWarnsOfMore;  // beyond the missing header
        bool qpdfReads = true;
    };
    const Case cases[] = {
        {"updated.pdf", HeaderlessUpdatedFile(0), false},
        // The content's Length too short: qpdf reads it with errors.
        {"updated-short-length.pdf", HeaderlessUpdatedFile(-6), true},
        // Read whole here where qpdf reads nothing: the header lines lost
        // (every offset 15 bytes off, which qpdf cannot mend without a
        // trailer keyword), or no line at all before the first object
        // (which qpdf takes for no offset).
        {"updated-header-cut.pdf", HeaderlessUpdatedFile(0, "", 15), true, false},
        {"updated-header-cut-short-length.pdf", HeaderlessUpdatedFile(-6, "", 15), true, false},
        {"updated-bare.pdf", HeaderlessUpdatedFile(0, ""), true, false},
        // The newest trailer's Root names the older table stream, or both
        // name the page: the catalog in the body is found.
        {"updated-root-names-table.pdf", RenamedRoot(HeaderlessUpdatedFile(0), "/Root 5 0 R", false), true,
         false},
        {"updated-root-names-page.pdf", RenamedRoot(HeaderlessUpdatedFile(0), "/Root 3 0 R", true), true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        const std::string check = Qpdf("--check '" + path + "'");
        ASSERT_NE(check.find("can't find PDF header"), std::string::npos) << check;
        if (c.qpdfReads) {
            EXPECT_EQ(check.find("WARNING", check.find("can't find PDF header") + 1) != std::string::npos,
                      c.qpdfWarnsOfMore)
                << check;
            ASSERT_EQ(tooltest::RunCommand("qpdf --show-npages '" + path + "' 2>/dev/null"), "1");
            // qpdf takes the updated page: its MediaBox is the update's.
            ASSERT_NE(Qpdf("--show-object=3 '" + path + "'").find("300"), std::string::npos);
        } else {
            const std::string pages = tooltest::RunCommand("qpdf --show-npages '" + path + "' 2>/dev/null");
            ASSERT_TRUE(pages.empty() || pages == "0") << check;
        }
        const std::string copy = folder.Native(std::string("saved-") + c.name);
        std::vector<std::string> texts;
        try {
            GADoc doc(filetest::P(path));
            vandrelfuzz::WalkDocPages(Native(doc), [&](const std::string& text) { texts.push_back(text); });
            doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
            doc.Close();
        } catch (const GException& e) {
            // What qpdf cannot read may be refused as no PDF; nothing that
            // opens fails later.
            if (c.qpdfReads || e.GetCode() != GAExceptionCode::kNoHeader || !texts.empty())
                ADD_FAILURE() << "fails with " << e.GetCode();
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], kHeaderlessPage);
        EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + copy + "' >/dev/null 2>&1; echo $?"), "0");
        EXPECT_EQ(Qpdf("--show-npages '" + copy + "'"), "1");
        EXPECT_NE(Qpdf("--show-pages '" + copy + "'").find("page 1"), std::string::npos);
        EXPECT_NE(tooltest::RunCommand("qpdf --qdf --object-streams=disable '" + copy + "' - 2>/dev/null")
                      .find("300"),
                  std::string::npos);
    }
}

TEST_F(GADocOpenOracleTest, HeaderlessFileWithoutCatalogStaysNoPdf) {
    // The trailer names the object stream, one of its objects that is no
    // catalog, an object the file lacks, or nothing: qpdf finds no pages.
    for (const char* root : {"/Root 1 0 R", "/Root 2 0 R", "/Root 9 0 R", ""}) {
        SCOPED_TRACE(root);
        const std::string path = Write("no-catalog.pdf", HeaderlessObjectStreamFile(root));
        const std::string qpdf = Qpdf("--show-npages '" + path + "'");
        EXPECT_TRUE(qpdf.find("unable to find /Root dictionary") != std::string::npos ||
                    qpdf.find("\n0\n") != std::string::npos)
            << qpdf;
        EXPECT_EQ(testsupport::CodeOf([&] { GADoc doc(filetest::P(path)); }), GAExceptionCode::kNoHeader);
    }
}

TEST_F(GADocOpenOracleTest, LeftoverTrailerOfAnOverwrittenEncryptedFile) {
    // A decrypted copy written over its encrypted original, which was
    // longer: behind the copy's own end remain the original's last table
    // rows and its trailer, whose Encrypt names the dictionary the copy
    // kept unreferenced. The last startxref is the original's.
    if (Plain().empty()) return;
    const std::string locked = Encrypted("locked.pdf", "secret owner 256");
    Qpdf("--decrypt --password=secret --preserve-unreferenced '" + folder.Native("locked.pdf") + "' '" +
         folder.Native("unlocked.pdf") + "'");
    const std::string unlocked = filetest::ReadFile(folder.Native("unlocked.pdf"));
    ASSERT_LT(unlocked.size(), locked.size());
    const std::string leftover = locked.substr(unlocked.size());
    ASSERT_NE(leftover.find("trailer"), std::string::npos) << leftover;
    ASSERT_NE(leftover.find("/Encrypt"), std::string::npos) << leftover;
    ASSERT_NE(unlocked.find("/Filter /Standard"), std::string::npos);
    const std::string damaged = unlocked + leftover;
    EXPECT_NE(Qpdf("--show-encryption '" + Write("probe.pdf", damaged) + "'").find("File is not encrypted"),
              std::string::npos);
    ExpectReadsAsQpdf("overwritten.pdf", damaged);
}

TEST_F(GADocOpenOracleTest, AES256WithEmptyUserPasswordAsOthersWriteIt) {
    if (Plain().empty()) return;
    const std::string locked = Encrypted("aes256.pdf", "'' owner 256");
    ASSERT_NE(locked.find("/UE <"), std::string::npos);
    struct Case {
        const char* name;
        std::string (*edit)(const std::string&);
    };
    const Case cases[] = {
        // UE one byte longer than its 32; only the first 32 count.
        {"ue-longer.pdf",
         [](const std::string& dict) {
             std::string out = dict;
             const size_t ue = out.find("/UE <") + 5;
             return out.insert(out.find('>', ue), "00");
         }},
        // The crypt filter under another name than StdCF.
        {"named-filter.pdf",
         [](const std::string& dict) {
             std::string out = dict;
             for (size_t at = out.find("/StdCF"); at != std::string::npos; at = out.find("/StdCF", at))
                 out.replace(at, 6, "/DefaultCryptFilter");
             return out;
         }},
        // Both, and OE longer too.
        {"both.pdf",
         [](const std::string& dict) {
             std::string out = dict;
             for (const char* key : {"/UE <", "/OE <"}) {
                 const size_t at = out.find(key) + 5;
                 out.insert(out.find('>', at), "0000");
             }
             for (size_t at = out.find("/StdCF"); at != std::string::npos; at = out.find("/StdCF", at))
                 out.replace(at, 6, "/AESFilter");
             return out;
         }},
    };
    for (const Case& c : cases) {
        const std::string edited = EditLastObject(locked, c.edit);
        const std::string path = Write(std::string("probe-") + c.name, edited);
        // qpdf opens it without a warning.
        EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0")
            << c.name;
        EXPECT_NE(Qpdf("--show-encryption '" + path + "'").find("R = 6"), std::string::npos) << c.name;
        ExpectReadsAsQpdf(c.name, edited);
    }
}

}  // namespace
