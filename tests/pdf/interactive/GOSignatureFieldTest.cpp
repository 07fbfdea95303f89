/*
 * Builds small PDF files in memory, signs them with openssl, writes them out and checks the status
 * the signature field reports when the file is opened again. Where pdfsig is installed, its
 * verdict is compared as a second opinion. Signing follows a fixed order: the ByteRange is written
 * first because it lies within the signed bytes, then the signature goes into Contents, and
 * updates or changed bytes come last. Numbers and signature are overwritten in place, so offsets
 * taken from the unsigned layout stay right throughout.
 */
#include <gtest/gtest.h>

#include <string>

#include "FormTestSupport.h"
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
        // EXPECT_EQ does not stop the function, so the count is tested again before fields[0] is
        // touched. With any other count the result is -1, and the document is still closed.
        const int32_t status =
            fields.GetCount() == 1 ? static_cast<GOSignatureField&>(*fields[0]).GetStatus() : -1;
        doc.Close();
        return status;
    }
    // pdfsig's line on coverage: "Total document signed" or "Not total
    // document signed"; empty without pdfsig.
    std::string PdfsigCoverage(const std::string& path) {
        if (!tooltest::RequireTool("pdfsig")) return "";
        // -nocert leaves out the certificate check, which a self-signed certificate could not
        // pass. The single quotes let the path hold spaces but not a quote of its own.
        const std::string out = tooltest::RunCommand("pdfsig -nocert '" + path + "' 2>&1");
        // The search is case sensitive, so "Total document signed" does not match inside the "Not
        // total" line. Output with neither phrase is returned whole, so that a failed comparison
        // shows it.
        if (out.find("Not total document signed") != std::string::npos) return "Not total document signed";
        if (out.find("Total document signed") != std::string::npos) return "Total document signed";
        return out;
    }
    std::string PdfsigValidity(const std::string& path) {
        if (!tooltest::RequireTool("pdfsig")) return "";
        const std::string out = tooltest::RunCommand("pdfsig -nocert '" + path + "' 2>&1");
        const size_t at = out.find("Signature Validation: ");
        // 22 is the length of "Signature Validation: ". With the label at 100 and the line end at
        // 141, the text taken is 141 - 100 - 22 = 19 characters, the length of "Signature is
        // Valid."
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
    // These four numbers must equal the ones PutWholeRange wrote, or the signature would be over
    // other bytes than the file names.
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
        // Each row starts from a fresh copy, so updates do not pile up from row to row.
        std::string text = layout.text;
        for (int i = 0; i < row.updates; ++i) signedpdf::AppendUpdate(text, i);
        const std::string path = Write("signed" + std::to_string(row.updates) + ".pdf", text);
        const std::string coverage = PdfsigCoverage(path);
        if (!coverage.empty()) {
            EXPECT_EQ(coverage, row.pdfsig);
            // Valid is expected in all rows: updates are only appended, so the signed bytes stay
            // as they were and just the coverage changes.
            EXPECT_EQ(PdfsigValidity(path), "Signature is Valid.");
        }
        EXPECT_EQ(StatusOf(path), row.status);
    }
}

// Files whose signature must not count: a byte changed inside a signed
// range fails, and ranges of the wrong shape are refused before any
// verification, whatever was signed.
TEST_F(SignatureFieldTest, ChangedBytesAndMisshapenRangesDoNotCount) {
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl");
    ASSERT_TRUE(signedpdf::MakeSigner(folder.Native("")));
    const signedpdf::Layout base = signedpdf::Unsigned();
    const long long begin = static_cast<long long>(base.contentsBegin);
    const long long end = static_cast<long long>(base.contentsEnd);
    const long long size = static_cast<long long>(base.text.size());
    // Digits whose change keeps the file readable: the page's width before
    // Contents, the signing date after it.
    const long long first = static_cast<long long>(base.text.find("612"));
    // The search starts after Contents so that the digit found lies in the second range.
    const long long second = static_cast<long long>(base.text.find("2024", base.contentsEnd));
    // Every row is signed over its own ranges, so a refused shape is not explained by a bad
    // signature. "gap inside Contents" also signs the "<" and ">", and "gap wider than Contents"
    // leaves the byte before "<" unsigned. "short of the end" is well shaped but omits the last 40
    // bytes, which reads like a later update.
    const struct {
        const char* name;
        // The ranges written and signed.
        long long a, b, c, d;
        // A byte changed after signing (0 for none).
        long long changed;
        int32_t status;
    } rows[] = {
        {"whole", 0, begin, end, size - end, 0, GOSignatureField::kCoversRevision},
        {"changed in the first range", 0, begin, end, size - end, first, GOSignatureField::kDoesNotVerify},
        {"changed in the second range", 0, begin, end, size - end, second, GOSignatureField::kDoesNotVerify},
        {"not from 0", 1, begin - 1, end, size - end, 0, GOSignatureField::kNotVerified},
        {"gap wider than Contents", 0, begin - 1, end, size - end, 0, GOSignatureField::kNotVerified},
        {"gap inside Contents", 0, begin + 1, end - 1, size - end + 1, 0, GOSignatureField::kNotVerified},
        {"short of the end", 0, begin, end, size - end - 40, 0, GOSignatureField::kUpdatedAfter},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        signedpdf::Layout layout = base;
        signedpdf::PutRange(layout, row.a, row.b, row.c, row.d);
        ASSERT_TRUE(signedpdf::Sign(layout, folder.Native(""), row.a, row.b, row.c, row.d));
        if (row.changed) {
            char& digit = layout.text[static_cast<size_t>(row.changed)];
            // The digit becomes another digit, 6 to 7 or 9 to 8, so the file keeps its length and
            // its cross-reference offsets.
            digit = digit == '9' ? '8' : static_cast<char>(digit + 1);
        }
        const std::string path = Write("case.pdf", layout.text);
        EXPECT_EQ(StatusOf(path), row.status);
        if (row.changed && tooltest::RequireTool("pdfsig")) {
            EXPECT_NE(PdfsigValidity(path), "Signature is Valid.");
        }
    }
}

// Nothing to verify answers 0: no value, a value without Contents, a
// ByteRange of other than four numbers.
TEST_F(SignatureFieldTest, UnsignedAndMalformedValuesAnswerZero) {
    // The last value has both entries in proper form, but its Contents is only the first two bytes
    // of a DER sequence, not a signature.
    const char* values[] = {
        "",
        "/V << /Type /Sig /ByteRange [0 1 2 3] >>",
        "/V << /Type /Sig /Contents <00> /ByteRange [0 1 2] >>",
        "/V << /Type /Sig /Contents <00> /ByteRange [0 1 2 (x)] >>",
        "/V << /Type /Sig /Contents <00> /ByteRange 4 >>",
        "/V (not a dictionary)",
        "/V << /Type /Sig /Contents <3082> /ByteRange [0 10 20 30] >>",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        FormPdf pdf;
        const int field = pdf.Add(
            std::string("<< /FT /Sig /T (s) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] ") + value + " >>");
        pdf.Root(field);
        pdf.Widget(field);
        // StatusOf also expects exactly one field, so a malformed value must not make the field
        // itself disappear.
        EXPECT_EQ(StatusOf(Write("plain.pdf", pdf.Build())), GOSignatureField::kNotVerified);
    }
}

}  // namespace
