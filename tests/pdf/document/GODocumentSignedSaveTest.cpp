#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/color/GODigitalSignatureSupport.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignedSave.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/document/GOSignatureFieldImp.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/SignedSaveTestSupport.h"

namespace {

using testsupport::CodeOf;

const GName kV("V");
const GName kByteRange("ByteRange");
const GName kContents("Contents");
const GName kAcroForm("AcroForm");
const GName kSigFlags("SigFlags");

constexpr std::array<int32_t, 4> kHidden{-10, -10, -10, -10};

// The signature-field messages, as "id" in order.
struct SignatureMessages : GReceiver<GADocDigSignatureMessage> {
    SignatureMessages() {
        for (int32_t id = 744; id <= 750; ++id) Connect(id);
    }
    void Receive(int32_t id, const GADocDigSignatureMessage& message) override {
        seen.push_back(std::to_string(id) + (message.value.IsValid() ? "+" : ""));
    }
    std::vector<std::string> seen;
};

struct Logger : GODocSignParams::ErrorLogger {
    explicit Logger(std::vector<std::string>& heard) : heard(heard) {}
    void ReportError(const GString& message) override {
        GString copy(message);
        const GBuffer bytes = copy.ToBuffer(GEncoding::GetUTF8());
        heard.emplace_back(bytes.GetData(), bytes.GetLength());
    }
    std::vector<std::string>& heard;
};

// The signature value of a saved file as its dictionary holds it.
struct SavedValue {
    bool found = false;
    std::vector<int64_t> range;
    std::string contents;
    int32_t sigFlags = 0;
};

SavedValue ReadValue(const std::string& path, const char* field = "Sig1") {
    SavedValue out;
    GADoc doc(filetest::P(path));
    const GADict dict = GODocumentSignedSave::FindSignatureField(doc, GString(field));
    const GAObject form = doc.GetRoot().Get(kAcroForm);
    if (form.IsValid() && form.GetType() == kGADictType && GADict(form).Has(kSigFlags))
        out.sigFlags = GANumber(GADict(form).Get(kSigFlags)).GetInt();
    if (!dict.IsValid() || !dict.Has(kV)) return out;
    const GADict value(dict.Get(kV));
    const GAArray range(value.Get(kByteRange));
    for (int32_t i = 0; i < range.GetCount(); ++i)
        out.range.push_back(static_cast<int64_t>(GANumber(range.Get(i)).GetValue()));
    const GBuffer bytes = GAString(value.Get(kContents)).GetBytes();
    out.contents.assign(bytes.GetData(), bytes.GetLength());
    out.found = true;
    return out;
}

class GODocumentSignedSaveTest : public PdfDocTest {
protected:
    GODocumentSignedSaveTest() : PdfDocTest("vandrel-signedsave") {}

    void TearDown() override {
        GONativeDigitalSignatureSupportImp::SetPlaceholderMarginForTesting(64);
        PdfDocTest::TearDown();
    }

    // A new document of pages pages with the invisible field Sig1.
    std::unique_ptr<GODocument> Signable(int32_t pages) {
        auto doc = std::make_unique<GODocument>();
        for (int32_t i = 0; i < pages; ++i) doc->InsertNewPage(i, GRect{0, 0, 612, 792});
        GODigitalSignatureSupport::AddSignatureField(doc->GetGADoc(), GString("Sig1"), 0, kHidden,
                                                     GAObject());
        return doc;
    }
    GODocSignParams Params(const std::string& credential, const char* password = "secret",
                           const char* field = "Sig1") {
        GODocSignParams params(GString(field), filetest::P(signtest::Fixtures::Get().KeyFile(credential)),
                               GBuffer(password));
        params.SetErrorLogger(std::make_shared<Logger>(heard));
        return params;
    }
    static GADocSaveParams To(const std::string& path, int32_t flags = 0) {
        return GADocSaveParams(flags, filetest::P(path), 0, 0);
    }
    std::string Tool(const std::string& command) {
        std::string out;
        tooltest::RunTool(command + " 2>&1", out);
        return out;
    }
    // openssl's verdict on the ranges of a saved file.
    bool OpensslAccepts(const std::string& path) {
        const SavedValue value = ReadValue(path);
        if (!value.found || value.range.size() != 4) return false;
        const std::string file = filetest::ReadFile(path);
        const std::string data = file.substr(0, value.range[1]) + file.substr(value.range[2], value.range[3]);
        filetest::WriteFile(folder.Native("data.bin"), data);
        filetest::WriteFile(folder.Native("sig.der"), value.contents);
        std::string out;
        return tooltest::RunTool("openssl cms -verify -inform DER -binary -noverify -in '" +
                                     folder.Native("sig.der") + "' -content '" + folder.Native("data.bin") +
                                     "' -out /dev/null 2>&1",
                                 out);
    }

    std::vector<std::string> heard;
};

TEST_F(GODocumentSignedSaveTest, SignedSavesVerifyInEveryOracleForEveryCredential) {
    SIGNTEST_REQUIRE_FIXTURES();
    if (!tooltest::RequireTool("pdfsig")) TOOLTEST_ORACLE_UNAVAILABLE("pdfsig is missing");
    const bool mutool = tooltest::RequireTool("mutool");
    for (const signtest::Credential* c = signtest::Credentials(); c->name; ++c) {
        SCOPED_TRACE(c->name);
        const std::string path = folder.Native(std::string(c->name) + ".pdf");
        {
            auto doc = Signable(3);
            doc->SetSignatureParams(Params(c->name));
            SignatureMessages messages;
            doc->Save(To(path));
            EXPECT_EQ(messages.seen, (std::vector<std::string>{"744", "745+"}));
        }
        EXPECT_TRUE(heard.empty()) << heard.front();
        const SavedValue value = ReadValue(path);
        ASSERT_TRUE(value.found);
        const int64_t size = static_cast<int64_t>(filetest::ReadFile(path).size());
        ASSERT_EQ(value.range.size(), 4u);
        EXPECT_EQ(value.range[0], 0);
        EXPECT_EQ(value.range[2] + value.range[3], size) << "the ranges reach the end of the file";
        EXPECT_EQ(value.sigFlags, 3);
        const std::string pdfsig = Tool("pdfsig -nocert '" + path + "'");
        EXPECT_NE(pdfsig.find("Signature is Valid"), std::string::npos) << pdfsig;
        EXPECT_NE(pdfsig.find("Total document signed"), std::string::npos) << pdfsig;
        if (mutool) {
            const std::string verdict = Tool("mutool sign -v '" + path + "'");
            EXPECT_NE(verdict.find("The document is unchanged since signing."), std::string::npos) << verdict;
        }
        EXPECT_TRUE(OpensslAccepts(path));
        GADoc reopened(filetest::P(path));
        GOSignatureCheck check;
        EXPECT_TRUE(GOVerifySignatureField(
            reopened, GODocumentSignedSave::FindSignatureField(reopened, GString("Sig1")), check));
        EXPECT_TRUE(check.CoversWholeFile())
            << check.readable << check.shapeSound << check.intact << " " << check.signedEnd << " "
            << check.fileSize << " " << check.laterSections;
        EXPECT_FALSE(check.trusted) << "no trust store: nobody is trusted";
    }
}

}  // namespace
