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
