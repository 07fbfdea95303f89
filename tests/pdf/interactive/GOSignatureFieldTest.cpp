#include <gtest/gtest.h>

#include <string>

#include "SignedPdfFixture.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

namespace {

class SignatureFieldTest : public PdfDocTest {
protected:
    SignatureFieldTest() : PdfDocTest("sigfield") {}

    // The status of the one signature field of the file.
    int32_t StatusOf(const std::string& path) {
        GADoc doc(filetest::P(path));
        GArray<GRef<GOInteractiveFormField>> fields;
        GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc)->FindFields(
            GOSignatureField::GetTypeName(), GOInteractiveFormManager::kTerminalFields, fields);
        EXPECT_EQ(fields.GetCount(), 1);
        const int32_t status =
            fields.GetCount() == 1 ? static_cast<GOSignatureField&>(*fields[0]).GetStatus() : -1;
        doc.Close();
        return status;
    }
    // pdfsig's line on coverage: "Total document signed" or "Not total
    // document signed"; empty without pdfsig.
    std::string PdfsigCoverage(const std::string& path) {
        if (!tooltest::RequireTool("pdfsig")) return "";
        const std::string out = tooltest::RunCommand("pdfsig -nocert '" + path + "' 2>&1");
        if (out.find("Not total document signed") != std::string::npos) return "Not total document signed";
        if (out.find("Total document signed") != std::string::npos) return "Total document signed";
        return out;
    }
    std::string PdfsigValidity(const std::string& path) {
        if (!tooltest::RequireTool("pdfsig")) return "";
        const std::string out = tooltest::RunCommand("pdfsig -nocert '" + path + "' 2>&1");
        const size_t at = out.find("Signature Validation: ");
        return at == std::string::npos ? out : out.substr(at + 22, out.find('\n', at) - at - 22);
    }
};

// Signed files with 0, 1 and 2 later revisions: only the file without one
// is wholly signed, as pdfsig says too.
TEST_F(SignatureFieldTest, StatusFollowsLaterRevisionsAsPdfsigDoes) {
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl");
    ASSERT_TRUE(signedpdf::MakeSigner(folder.Native("")));
    signedpdf::Layout layout = signedpdf::Unsigned();
    signedpdf::PutWholeRange(layout);
    const long long size = static_cast<long long>(layout.text.size());
    ASSERT_TRUE(signedpdf::Sign(layout, folder.Native(""), 0, static_cast<long long>(layout.contentsBegin),
                                static_cast<long long>(layout.contentsEnd),
                                size - static_cast<long long>(layout.contentsEnd)));
    const struct {
        int updates;
        int32_t status;
        const char* pdfsig;
    } rows[] = {
        {0, GOSignatureField::kCoversRevision, "Total document signed"},
        {1, GOSignatureField::kUpdatedAfter, "Not total document signed"},
        {2, GOSignatureField::kUpdatedAfter, "Not total document signed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.updates);
        std::string text = layout.text;
        for (int i = 0; i < row.updates; ++i) signedpdf::AppendUpdate(text, i);
        const std::string path = Write("signed" + std::to_string(row.updates) + ".pdf", text);
        const std::string coverage = PdfsigCoverage(path);
        if (!coverage.empty()) {
            EXPECT_EQ(coverage, row.pdfsig);
            EXPECT_EQ(PdfsigValidity(path), "Signature is Valid.");
        }
        EXPECT_EQ(StatusOf(path), row.status);
    }
}

}  // namespace
