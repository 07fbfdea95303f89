/*
 * Seals generated documents with an audit-trail signature and judges the result twice, by the
 * workflow's own lookups and by pdfsig, qpdf and openssl. Each test runs inside a core layer
 * started by the fixture, whose user messages are collected in heard. A test picks a key file,
 * requests the signature and saves, and the signing happens within that save. Trust is configured
 * separately and must be in place before a state is asked for, though sealing does not need it.
 * The remaining tests cover refused signings, key file paths, and finding, creating and removing
 * the field.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GUserMessage.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"
#include "base/pki/PKeyTestSupport.h"
#include "certification/workflow/AuditTrailCredentials.h"
#include "certification/workflow/GpwAuditTrailSignature.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwSignatureTracker.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/color/GODigitalSignatureSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using workflowtest::Credentials;
using workflowtest::HeardErrors;
using workflowtest::Utf8;

const GName kV("V");

class GpwAuditTrailSignatureTest : public PdfDocTest {
protected:
    GpwAuditTrailSignatureTest() : PdfDocTest("vandrel-audittrail") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        layer = std::make_unique<workflowtest::CoreLayerScope>(heard);
    }
    // Undoes SetUp in reverse: the core layer goes first, while what the base fixture set up still
    // exists.
    void TearDown() override {
        layer.reset();
        PdfDocTest::TearDown();
    }

    // Points the core layer at a key file of the credentials' folder.
    static void UseKey(const std::string& file, const char* password = "secret") {
        workflowtest::UseWorkflowKey(file, password);
    }
    // Both leaf certificates are issued by this CA, so they become trusted. The stranger's
    // certificate is self-signed and stays untrusted even after this call.
    static void TrustCA() {
        GTrustStore trust;
        const std::string pem = filetest::ReadFile(Credentials::Get().Path("ca.pem"));
        trust.AddAnchor(GX509Certificate(GBuffer(pem.data(), static_cast<int>(pem.size()))));
        GpwCoreLayer::GetInstance()->SetAuditTrailTrust(trust);
    }
    static std::unique_ptr<GODocument> NewDocument(int32_t pages) {
        auto doc = std::make_unique<GODocument>();
        for (int32_t i = 0; i < pages; ++i) doc->InsertNewPage(i, GRect{0, 0, 612, 792});
        return doc;
    }
    static GADocSaveParams To(const std::string& path, int32_t flags = 0) {
        return GADocSaveParams(flags, filetest::P(path), 0, 0);
    }
    // Seals a new document with the configured key; the file's path.
    std::string Seal(const std::string& name, int32_t pages = 2) {
        const std::string path = folder.Native(name);
        auto doc = NewDocument(pages);
        // This only registers the request; a bad key shows up as a failure of Save, not here. The
        // key file must therefore be configured before Seal is called.
        GpwSignAuditTrail(*doc, 0);
        doc->Save(To(path));
        return path;
    }
    static std::string Tool(const std::string& command) {
        std::string out;
        tooltest::RunTool(command + " 2>&1", out);
        return out;
    }

    // Declared before layer, so it is destroyed after the scope that was handed it.
    std::vector<std::string> heard;
    std::unique_ptr<workflowtest::CoreLayerScope> layer;
};

// The signature value of the audit-trail field of a saved file.
struct Value {
    std::vector<int64_t> range;
    std::string contents;
    std::vector<int32_t> rect;
    // The -1 defaults here and in page survive when no audit-trail field is found, so a missing
    // field cannot pass for real values.
    int32_t flags = -1;
    int32_t page = -1;
};

Value ReadValue(const std::string& path) {
    Value out;
    GADoc doc(filetest::P(path));
    const GRef<GOInteractiveFormField> field = GpwFindAuditTrailSignatureField(doc);
    if (!field) return out;
    const GADict dict = field->GetDict();
    const GAArray rect(dict.Get(GName("Rect")));
    for (int32_t i = 0; i < rect.GetCount(); ++i) out.rect.push_back(GANumber(rect.Get(i)).GetInt());
    out.flags = GANumber(dict.Get(GName("F"))).GetInt();
    const GADict value(dict.Get(kV));
    const GAArray range(value.Get(GName("ByteRange")));
    // These are file offsets and lengths, so they are kept in 64 bits instead of going through
    // GetInt as the rectangle does.
    for (int32_t i = 0; i < range.GetCount(); ++i)
        out.range.push_back(static_cast<int64_t>(GANumber(range.Get(i)).GetValue()));
    // The signature is binary and may contain zero bytes, so it is copied by length.
    const GBuffer bytes = GAString(value.Get(GName("Contents"))).GetBytes();
    out.contents.assign(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    const GAObject page = dict.Get(GName("P"));
    const GADict firstPage(GAArray(GADict(doc.GetRoot().Get(GName("Pages"))).Get(GName("Kids"))).Get(0));
    // 0 means that P is the very object listed first under Kids; 1 means anything else, including
    // a missing P, and is not a page index. This relies on the first kid being a page itself and
    // not a nested page node.
    out.page = page.IsValid() && page.IsSame(firstPage) ? 0 : 1;
    return out;
}

TEST_F(GpwAuditTrailSignatureTest, SealsWithRsa2048And4096ThatEveryOracleAccepts) {
    REQUIRE_CREDENTIALS();
    // The answers are kept in flags, so a missing pdfsig or qpdf drops its own checks while the
    // openssl check and the workflow's verdict still run.
    const bool pdfsig = tooltest::RequireTool("pdfsig");
    const bool qpdf = tooltest::RequireTool("qpdf");
    for (const char* key : {"leaf2048.p12", "leaf4096.p12"}) {
        SCOPED_TRACE(key);
        UseKey(key);
        TrustCA();
        const std::string path = Seal(std::string(key) + ".pdf");
        // The text after the check is evaluated only when it fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(heard.empty()) << heard.front();
        const Value value = ReadValue(path);
        // All four coordinates are equal, so the field has no area, and it lies outside the page.
        EXPECT_EQ(value.rect, (std::vector<int32_t>{-10, -10, -10, -10}));
        EXPECT_EQ(value.flags, 4);
        EXPECT_EQ(value.page, 0);
        // The elements up to index 3 are used as offsets below, so a shorter array must end the
        // test here.
        ASSERT_EQ(value.range.size(), 4u);
        if (pdfsig) {
            const std::string out = Tool("pdfsig '" + path + "'");
            EXPECT_NE(out.find("Signature is Valid"), std::string::npos) << out;
            EXPECT_NE(out.find("Total document signed"), std::string::npos) << out;
            EXPECT_NE(out.find("Audit Desk"), std::string::npos) << "who made it: " << out;
        }
        if (qpdf) {
            const std::string out = Tool("qpdf --check '" + path + "'");
            EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
        }
        const std::string file = filetest::ReadFile(path);
        // Rebuilds the signed bytes by joining the two ranges and leaving out the gap that holds
        // Contents. With a range of 0, 1000, 9000, 500 this takes the first 1000 bytes and then
        // 500 bytes from offset 9000.
        filetest::WriteFile(folder.Native("data.bin"), file.substr(0, static_cast<size_t>(value.range[1])) +
                                                           file.substr(static_cast<size_t>(value.range[2]),
                                                                       static_cast<size_t>(value.range[3])));
        filetest::WriteFile(folder.Native("sig.der"), value.contents);
        std::string out;
        // The signature is detached, so openssl needs the rebuilt bytes as content. The binary
        // option stops it from converting line ends, which would change the digest, and the CA
        // file supplies the trusted root.
        EXPECT_TRUE(
            tooltest::RunTool("openssl cms -verify -binary -inform DER -in '" + folder.Native("sig.der") +
                                  "' -content '" + folder.Native("data.bin") + "' -CAfile '" +
                                  Credentials::Get().Path("ca.pem") + "' -purpose any -out /dev/null 2>&1",
                              out))
            << out;
        GADoc reopened(filetest::P(path));
        EXPECT_EQ(GpwGetAuditTrailState(reopened), GpwAuditTrailState::kValid);
        EXPECT_TRUE(GpwHasValidAuditTrailSignature(reopened));
    }
}

// Found is not valid: integrity over the whole file, a trusted signer and
// no later revision, all three.
TEST_F(GpwAuditTrailSignatureTest, OnlyAnIntactWholeFileByATrustedSignerIsValid) {
    REQUIRE_CREDENTIALS();
    UseKey("leaf2048.p12");
    const std::string trusted = Seal("trusted.pdf");
    // The core layer holds one workflow key at a time, so the key is switched between the two
    // seals.
    UseKey("stranger.p12");
    const std::string stranger = Seal("stranger.pdf");

    // A byte inside the first range changed (the header's binary comment).
    std::string bytes = filetest::ReadFile(trusted);
    // Skips the newline and the percent sign after it. If the first newline is at offset 8, the
    // comment starts at 9 and the byte changed is at 10. Flipping one bit keeps the file length,
    // so every offset in the file still holds.
    const size_t at = bytes.find('\n') + 2;
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    const std::string changed = Write("changed.pdf", bytes);

    const std::string updated = folder.Native("updated.pdf");
    {
        GODocument doc{filetest::P(trusted)};
        doc.InsertNewPage(1, GRect{0, 0, 300, 300});
        // An incremental save appends to the sealed bytes instead of rewriting them. The signature
        // still matches its ranges, but they no longer reach the end of the file.
        doc.Save(To(updated, GADocSaveParams::kIncremental));
    }

    // An old tool's field name, signed by an unknown key through the signed
    // save directly.
    const std::string foreign = folder.Native("foreign.pdf");
    {
        auto doc = NewDocument(1);
        GODigitalSignatureSupport::AddSignatureField(doc->GetGADoc(), GString("Preflight Audit Trail"), 0,
                                                     {-10, -10, -10, -10}, GAObject());
        // The name must equal the one given to AddSignatureField, since it is what ties the key to
        // the field.
        doc->SetSignatureParams(GODocSignParams(GString("Preflight Audit Trail"),
                                                filetest::P(Credentials::Get().Path("stranger.p12")),
                                                GBuffer("secret")));
        doc->Save(To(foreign));
    }
    // A signing that failed above would make the states below meaningless, so the test stops here.
    ASSERT_TRUE(heard.empty()) << heard.front();

    // Set after all the files were sealed: trust counts when a state is asked for, not when the
    // signature is made.
    TrustCA();
    struct Case {
        const char* what;
        std::string path;
        GpwAuditTrailState state;
    };
    const Case cases[] = {
        {"our signer, trusted", trusted, GpwAuditTrailState::kValid},
        {"an unknown self-signed signer", stranger, GpwAuditTrailState::kUntrusted},
        {"a changed byte in a range", changed, GpwAuditTrailState::kDoesNotVerify},
        {"a later incremental update", updated, GpwAuditTrailState::kUpdatedAfter},
        {"a foreign field by an unknown key", foreign, GpwAuditTrailState::kUntrusted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GADoc doc(filetest::P(c.path));
        EXPECT_TRUE(GpwFindAuditTrailSignatureField(doc)) << "found, whatever its state";
        EXPECT_EQ(GpwGetAuditTrailState(doc), c.state);
        EXPECT_EQ(GpwHasValidAuditTrailSignature(doc), c.state == GpwAuditTrailState::kValid);
    }
}

// Every refused signing is user error 1201150 with its detail and a failed
// save, and the tracker never takes the document as sealed.
TEST_F(GpwAuditTrailSignatureTest, FailedSigningFailsTheSaveAndReportsIt) {
    REQUIRE_CREDENTIALS();
    struct Case {
        const char* what;
        const char* file;
        const char* password;
        const char* detail;
    };
    // The files come from Credentials: open.p12 has mode 0644, while mismatch.p12 joins the
    // stranger's key with the 2048-bit leaf's certificate. The file absent.p12 is never created.
    const Case cases[] = {
        {"a wrong password", "leaf2048.p12", "wrong", "Signing the digital signature failed: "},
        {"a missing key file", "absent.p12", "secret", "Signing the digital signature failed: "},
        {"a key file others can read", "open.p12", "secret", "other users"},
        {"a key that is not the certificate's", "mismatch.p12", "secret",
         "Signing the digital signature failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, messages from the previous case would break the check for exactly one
        // message.
        heard.clear();
        UseKey(c.file, c.password);
        const std::string path = folder.Native("failed.pdf");
        auto doc = NewDocument(1);
        GpwSignatureTracker tracker(doc->GetGADoc());
        GpwSignAuditTrail(*doc, 0);
        // Marks the request on the tracker before the save, so the checks below show that a failed
        // save leaves neither a seen signature nor a pending request.
        tracker.SetAuditSigningRequested(true);
        EXPECT_NE(testsupport::CodeOf([&] { doc->Save(To(path)); }), 0) << "the save fails";
        ASSERT_EQ(heard.size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The part before the bar is fixed, and the detail follows it.
        EXPECT_EQ(heard[0].rfind("Provenate PDF 2 signing failed|", 0), 0u) << heard[0];
        EXPECT_NE(heard[0].find(c.detail), std::string::npos) << heard[0];
        EXPECT_EQ(heard[0].find("secret"), std::string::npos) << "the password is never told";
        EXPECT_FALSE(tracker.IsSignatureSeen());
        EXPECT_FALSE(tracker.IsAuditSigningPending());
        // Whatever the failed save left at this path must not count as a valid seal.
        GADoc saved(filetest::P(path));
        EXPECT_NE(GpwGetAuditTrailState(saved), GpwAuditTrailState::kValid);
    }
}

// Nothing is built in: without a configured key no signing can succeed.
TEST_F(GpwAuditTrailSignatureTest, WithoutConfiguredKeysTheSaveFails) {
    // Needs no credentials from openssl: the fixture's core layer is used as it starts, without a
    // call to UseKey.
    auto doc = NewDocument(1);
    GpwSignAuditTrail(*doc, 0);
    EXPECT_NE(testsupport::CodeOf([&] { doc->Save(To(folder.Native("nokey.pdf"))); }), 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].rfind("Provenate PDF 2 signing failed|Signing the digital signature failed", 0), 0u);
}

TEST_F(GpwAuditTrailSignatureTest, ModeOneTakesTheTicketKeyFile) {
    GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    // Only the joining of folder and file name is checked, so the folder need not exist. One
    // folder serves both keys.
    layer->SetSigningKeyFolder(filetest::P("/keys"));
    layer->SetSigningKeyFileName(GpwCoreLayer::kWorkflowKey, GString("workflow.p12"));
    layer->SetSigningKeyFileName(GpwCoreLayer::kPreflightTicketKey, GString("ticket.p12"));
    EXPECT_EQ(Utf8(layer->GetSigningKeyFile(GpwCoreLayer::kWorkflowKey).GetPosixPath()),
              "/keys/workflow.p12");
    EXPECT_EQ(Utf8(layer->GetSigningKeyFile(GpwCoreLayer::kPreflightTicketKey).GetPosixPath()),
              "/keys/ticket.p12");
    // The file name is still set, yet without a folder the path must come back empty and not as a
    // bare name.
    layer->SetSigningKeyFolder(GPathName());
    EXPECT_TRUE(layer->GetSigningKeyFile(GpwCoreLayer::kWorkflowKey).IsEmpty())
        << "no resources-folder default";
}

// Candidates: which field the lookup takes and creates.
TEST_F(GpwAuditTrailSignatureTest, FindsCreatesAndRemovesTheWorkflowField) {
    auto doc = NewDocument(1);
    const GADoc& gadoc = doc->GetGADoc();
    // Starts at a value other than 0, so the check below proves that the lookup wrote the status.
    int32_t status = 7;
    EXPECT_FALSE(GpwFindAuditTrailSignature(gadoc, status));
    EXPECT_EQ(status, 0);
    GODigitalSignatureSupport::AddSignatureField(gadoc, GString("Approval"), 0, {-10, -10, -10, -10},
                                                 GAObject());
    EXPECT_FALSE(GpwFindAuditTrailSignatureField(gadoc)) << "another signature is no audit trail";
    // The lookup just above found nothing, so this call has to create the field. Unlike the Find
    // functions, it changes the document.
    const GRef<GOInteractiveFormField> made = GpwGetAuditTrailSignatureField(gadoc);
    ASSERT_TRUE(made);
    EXPECT_EQ(Utf8(made->GetFullName()), "Orvanta Preflight");
    EXPECT_TRUE(GpwGetAuditTrailSignatureField(gadoc)) << "found again, not made twice";
    GArray<GRef<GOInteractiveFormField>> fields;
    GOObjectFactory::GetInstance()->GetInteractiveFormManager(gadoc)->FindFields(GBuffer("Sig"), 2, fields);
    // Approval and the one field created above. A second creation by the repeated call would make
    // it 3.
    EXPECT_EQ(fields.GetCount(), 2);
    GpwRemoveAuditTrailSignature(gadoc);
    EXPECT_FALSE(GpwFindAuditTrailSignatureField(gadoc));
    // Starts from an empty array, so the count belongs to the second search alone.
    fields = GArray<GRef<GOInteractiveFormField>>();
    GOObjectFactory::GetInstance()->GetInteractiveFormManager(gadoc)->FindFields(GBuffer("Sig"), 2, fields);
    // Only Approval is left: removal must not touch signatures that are no audit trail.
    EXPECT_EQ(fields.GetCount(), 1);
    EXPECT_TRUE(heard.empty());

    // Added after the workflow's own field was removed, so the lookup can find only this name.
    GODigitalSignatureSupport::AddSignatureField(gadoc, GString("Preflight Audit Trail"), 0,
                                                 {-10, -10, -10, -10}, GAObject());
    const GRef<GOInteractiveFormField> old = GpwFindAuditTrailSignatureField(gadoc);
    ASSERT_TRUE(old) << "an older tool's name is still found";
    EXPECT_EQ(Utf8(old->GetFullName()), "Preflight Audit Trail");
}

// The signed save's placeholder is sized by its trial signature; the
// locator finds both placeholders of the saved value.
TEST_F(GpwAuditTrailSignatureTest, LocatesThePlaceholdersOfTheSavedValue) {
    REQUIRE_CREDENTIALS();
    UseKey("leaf4096.p12");
    const std::string path = Seal("located.pdf");
    const std::string file = filetest::ReadFile(path);
    GADoc doc(filetest::P(path));
    const GRef<GOInteractiveFormField> field = GpwFindAuditTrailSignatureField(doc);
    ASSERT_TRUE(field);
    int64_t contents = -1, contentsLength = -1, range = -1, rangeLength = -1;
    GpwLocateSignaturePlaceholders(field->GetDict(), contents, contentsLength, range, rangeLength);
    const Value value = ReadValue(path);
    ASSERT_EQ(value.range.size(), 4u);
    // The first range starts at 0, so its length is also the offset where Contents begins, and the
    // second range starts where Contents ends. With 0, 1000, 9000, 500 the locator must report
    // offset 1000 and length 8000, delimiters included.
    EXPECT_EQ(contents, value.range[1]);
    EXPECT_EQ(contents + contentsLength, value.range[2]);
    // Guards the indexing below: a range left at -1 would turn into a huge index. The reported
    // span includes both brackets, so the last one sits at range + rangeLength - 1.
    ASSERT_GT(range, 0);
    EXPECT_EQ(file[static_cast<size_t>(range)], '[');
    EXPECT_EQ(file[static_cast<size_t>(range + rangeLength - 1)], ']');
}

}  // namespace
