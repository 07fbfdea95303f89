// Text strings as two independent PDF readers decode them: the bytes the
// factory makes are put into the Title of a small PDF, and qpdf (UTF-16 and
// UTF-8 marks) or pdfinfo (PDFDocEncoding and UTF-16) reads them back.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/core/GString.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAString.h"
#include "support/FileTestSupport.h"
#include "support/GATestDoc.h"
#include "support/ToolTestSupport.h"

namespace {

// A one-page PDF whose Info Title is a hexadecimal string of bytes.
std::string MinimalPDF(const GBuffer& title) {
    std::string hex;
    char pair[3];
    for (int i = 0; i < title.GetLength(); ++i) {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(title.GetData()[i]));
        hex += pair;
    }
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Title <" + hex + "> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
    };
    std::string out = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 5\n0000000000 65535 f \n";
    char entry[32];
    for (size_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size 5 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

struct OracleCase {
    int32_t mode;
    int32_t major;
    const char* utf8;
};

std::string TitleBytesFor(const OracleCase& c) {
    gatest::ScopedDoc doc;
    doc->GetSettings().SetTextEncoding(c.mode);
    doc->SetVersion(c.major, 0);
    GAString s(*doc, GString::FromUTF8(c.utf8), kGADirect);
    GBuffer bytes = s.GetBytes();
    return std::string(bytes.GetData(), bytes.GetLength());
}

// Writes each case's title into a PDF and looks for expected(case) in what
// the command prints for it.
template <size_t N, class Expected>
void CheckWithTool(const char* tool, const std::string& command, const OracleCase (&cases)[N],
                   Expected expected) {
    if (!tooltest::RequireTool(tool)) GTEST_SKIP() << tool << " missing";
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Native("t.pdf");
    for (const OracleCase& c : cases) {
        const std::string bytes = TitleBytesFor(c);
        filetest::WriteFile(path, MinimalPDF(GBuffer(bytes.data(), static_cast<int>(bytes.size()))));
        const std::string out = tooltest::RunCommand(command + " '" + path + "' 2>/dev/null");
        EXPECT_NE(out.find(expected(c)), std::string::npos) << tool << " " << c.mode << " " << c.major << "\n"
                                                            << out;
    }
}

TEST(GATextStringOracleTest, QpdfReadsUnicodeMarks) {
    const OracleCase cases[] = {
        {0, 1, "\xE4\xB8\xAD text \xF0\x9F\x98\x80"},
        {1, 1, "caf\xC3\xA9 \xE4\xB8\xAD"},
        {2, 2, "\xCE\xA9mega"},
        {2, 1, "\xCE\xA9mega"},
    };
    CheckWithTool("qpdf", "qpdf --json=2 --json-key=qpdf", cases,
                  [](const OracleCase& c) { return std::string("\"/Title\": \"u:") + c.utf8 + "\""; });
}

TEST(GATextStringOracleTest, PdfinfoReadsPDFDocEncoding) {
    const OracleCase cases[] = {
        {0, 1, "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94 \xC5\x93"},
        {2, 1, "\xC2\xAB quoted \xC2\xBB"},
        {0, 2, "\xE4\xB8\xAD"},
    };
    CheckWithTool("pdfinfo", "pdfinfo -enc UTF-8", cases,
                  [](const OracleCase& c) { return std::string("Title:           ") + c.utf8 + "\n"; });
}

}  // namespace
