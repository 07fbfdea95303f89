/*
 * Signs documents through GODocument::Save with key files from the signing fixtures and checks
 * both the files and the failures. A test builds a document with the field Sig1, hands over
 * parameters with SetSignatureParams, and then saves; the parameters have to be set before the
 * save they are meant for. Good signatures are judged by GOVerifySignatureField and by pdfsig,
 * mutool and openssl. Failures are judged by the error code, the logger's text, the signature
 * messages and the plain file that remains. The placeholder margin is a setting shared by all
 * documents, so tests that change it rely on TearDown to put it back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/color/GODigitalSignatureSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignedSave.h"
#include "pdf/document/GODocumentSigner.h"
#include "pdf/document/GODocumentSigning.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/document/GOSignatureFieldImp.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GASignaturePlaceholder.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/native/GADocSignals.h"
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

// All four coordinates are equal, so the rectangle has no width or height and the field shows
// nothing on the page.
constexpr std::array<int32_t, 4> kHidden{-10, -10, -10, -10};

// The signature-field messages, as "id" in order.
struct SignatureMessages : GReceiver<GADocDigSignatureMessage> {
    SignatureMessages() {
        // The range is wider than the ids 744 to 746 that the tests expect, so a stray message
        // would appear in seen and break the comparison.
        for (int32_t id = 744; id <= 750; ++id) Connect(id);
    }
    void Receive(int32_t id, const GADocDigSignatureMessage& message) override {
        // A plus sign marks a message that carries a valid value: "745+" came with one, "744" came
        // without.
        seen.push_back(std::to_string(id) + (message.value.IsValid() ? "+" : ""));
    }
    std::vector<std::string> seen;
};

struct Logger : GODocSignParams::ErrorLogger {
    // Keeps a reference, so the vector has to outlive the logger and any parameters that share it.
    // The fixture's member meets this, as the documents are local to the tests.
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
    // Stays false when the field is missing or has no V, and becomes true once the whole value has
    // been read.
    bool found = false;
    std::vector<int64_t> range;
    std::string contents;
    int32_t sigFlags = 0;
};

SavedValue ReadValue(const std::string& path, const char* field = "Sig1") {
    SavedValue out;
    // A fresh GADoc reads what lies on disk, independent of any document that is still open on the
    // same path.
    GADoc doc(filetest::P(path));
    const GADict dict = GODocumentSignedSave::FindSignatureField(doc, GString(field));
    const GAObject form = doc.GetRoot().Get(kAcroForm);
    if (form.IsValid() && form.GetType() == kGADictType && GADict(form).Has(kSigFlags))
        out.sigFlags = GANumber(GADict(form).Get(kSigFlags)).GetInt();
    // The flags are read before this return, so a file without a signature value still reports
    // them. The failure tests rely on that: they expect found to be false and sigFlags to be 1.
    if (!dict.IsValid() || !dict.Has(kV)) return out;
    const GADict value(dict.Get(kV));
    const GAArray range(value.Get(kByteRange));
    for (int32_t i = 0; i < range.GetCount(); ++i)
        out.range.push_back(static_cast<int64_t>(GANumber(range.Get(i)).GetValue()));
    const GBuffer bytes = GAString(value.Get(kContents)).GetBytes();
    // The length is passed along because a DER signature is binary and may hold zero bytes.
    out.contents.assign(bytes.GetData(), bytes.GetLength());
    out.found = true;
    return out;
}

class GODocumentSignedSaveTest : public PdfDocTest {
protected:
    GODocumentSignedSaveTest() : PdfDocTest("vandrel-signedsave") {}

    void TearDown() override {
        // The margin outlives the test that set it. Without this reset a test that used -400 would
        // make the signatures of later tests too large for their placeholders.
        GONativeDigitalSignatureSupportImp::SetPlaceholderMarginForTesting(64);
        PdfDocTest::TearDown();
    }

    // A new document of pages pages with the invisible field Sig1.
    std::unique_ptr<GODocument> Signable(int32_t pages) {
        auto doc = std::make_unique<GODocument>();
        // Pages are inserted at index 0, 1, 2 and so on, which appends each one after the last.
        // 612 by 792 points is US Letter.
        for (int32_t i = 0; i < pages; ++i) doc->InsertNewPage(i, GRect{0, 0, 612, 792});
        GODigitalSignatureSupport::AddSignatureField(doc->GetGADoc(), GString("Sig1"), 0, kHidden,
                                                     GAObject());
        return doc;
    }
    // The defaults name the right password and the field that Signable makes, so a failure case
    // needs to override just the argument it is about.
    GODocSignParams Params(const std::string& credential, const char* password = "secret",
                           const char* field = "Sig1") {
        GODocSignParams params(GString(field), filetest::P(signtest::Fixtures::Get().KeyFile(credential)),
                               GBuffer(password));
        // Each call makes a new logger, but all of them append to the same vector. A test that
        // runs several failing cases has to clear it between them.
        params.SetErrorLogger(std::make_shared<Logger>(heard));
        return params;
    }
    static GADocSaveParams To(const std::string& path, int32_t flags = 0) {
        return GADocSaveParams(flags, filetest::P(path), 0, 0);
    }
    std::string Tool(const std::string& command) {
        std::string out;
        // The tool's success flag is dropped, so callers judge by the returned text, which
        // includes the error stream.
        tooltest::RunTool(command + " 2>&1", out);
        return out;
    }
    // openssl's verdict on the ranges of a saved file.
    bool OpensslAccepts(const std::string& path) {
        const SavedValue value = ReadValue(path);
        // The element count is checked before the indexing below, so a malformed range gives false
        // instead of a read past the vector's end.
        if (!value.found || value.range.size() != 4) return false;
        const std::string file = filetest::ReadFile(path);
        // Joins the two signed ranges and leaves out the gap that holds the signature. With [0
        // 1000 5000 200] the data is bytes 0 to 999 followed by bytes 5000 to 5199, 1200 bytes in
        // all.
        const std::string data = file.substr(0, value.range[1]) + file.substr(value.range[2], value.range[3]);
        filetest::WriteFile(folder.Native("data.bin"), data);
        // The whole Contents string is written, filler included. DER states its own length, so
        // bytes after the signature do not disturb the reading.
        filetest::WriteFile(folder.Native("sig.der"), value.contents);
        std::string out;
        // -content supplies the detached data and -binary keeps openssl from translating line ends
        // in it. -noverify skips the certificate chain, so the verdict covers the digest and the
        // signature alone.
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
    // The credential table has no count; an entry with a null name ends it.
    for (const signtest::Credential* c = signtest::Credentials(); c->name; ++c) {
        SCOPED_TRACE(c->name);
        const std::string path = folder.Native(std::string(c->name) + ".pdf");
        {
            // The block ends the signing document, and with it the receiver, before the file is
            // examined.
            auto doc = Signable(3);
            doc->SetSignatureParams(Params(c->name));
            // Connected just before the save, so seen holds the messages of the save and none from
            // preparing the document.
            SignatureMessages messages;
            doc->Save(To(path));
            EXPECT_EQ(messages.seen, (std::vector<std::string>{"744", "745+"}));
        }
        // The streamed part is evaluated when the check fails, which means that heard is not empty
        // then and front() has an element to return.
        EXPECT_TRUE(heard.empty()) << heard.front();
        const SavedValue value = ReadValue(path);
        ASSERT_TRUE(value.found);
        const int64_t size = static_cast<int64_t>(filetest::ReadFile(path).size());
        ASSERT_EQ(value.range.size(), 4u);
        EXPECT_EQ(value.range[0], 0);
        // The second range starts at range[2] and has length range[3], so their sum is the offset
        // just past the last signed byte. With a start of 5000 and a length of 200 the file has to
        // be 5200 bytes long.
        EXPECT_EQ(value.range[2] + value.range[3], size) << "the ranges reach the end of the file";
        // 3 is both bits of SigFlags: 1 says that signature fields exist, 2 that the file may be
        // changed by appending alone.
        EXPECT_EQ(value.sigFlags, 3);
        const std::string pdfsig = Tool("pdfsig -nocert '" + path + "'");
        EXPECT_NE(pdfsig.find("Signature is Valid"), std::string::npos) << pdfsig;
        EXPECT_NE(pdfsig.find("Total document signed"), std::string::npos) << pdfsig;
        if (mutool) {
            const std::string verdict = Tool("mutool sign -v '" + path + "'");
            EXPECT_NE(verdict.find("The document is unchanged since signing."), std::string::npos) << verdict;
        }
        EXPECT_TRUE(OpensslAccepts(path));
        // The library's own check runs on a newly opened document, so it has to find the field and
        // the ranges from the file.
        GADoc reopened(filetest::P(path));
        GOSignatureCheck check;
        EXPECT_TRUE(GOVerifySignatureField(
            reopened, GODocumentSignedSave::FindSignatureField(reopened, GString("Sig1")), check));
        // The parts of the verdict are streamed because the single answer does not say which
        // condition failed.
        EXPECT_TRUE(check.CoversWholeFile())
            << check.readable << check.shapeSound << check.intact << " " << check.signedEnd << " "
            << check.fileSize << " " << check.laterSections;
        EXPECT_FALSE(check.trusted) << "no trust store: nobody is trusted";
    }
}

TEST_F(GODocumentSignedSaveTest, UpdatesAndObjectStreamsSignTheWholeFileToo) {
    SIGNTEST_REQUIRE_FIXTURES();
    if (!tooltest::RequireTool("pdfsig")) TOOLTEST_ORACLE_UNAVAILABLE("pdfsig is missing");
    const std::string plain = folder.Native("plain.pdf");
    // The unsigned input is written once and each case opens it again, so the cases start from the
    // same bytes.
    Signable(4)->Save(To(plain));
    struct Case {
        const char* what;
        int32_t flags;
        int32_t compression;
    };
    // The third case asks for options that rearrange the whole file. The signed result has to
    // verify all the same, whatever the save makes of those options.
    for (const Case& c : {Case{"an update", GADocSaveParams::kIncremental, 0}, Case{"object streams", 0, 3},
                          Case{"merged and linearisation asked",
                               GADocSaveParams::kMergeIdentical | GADocSaveParams::kLinearized, 0}}) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Native("signed.pdf");
        {
            GODocument doc{filetest::P(plain)};
            doc.SetSignatureParams(Params("ecp256"));
            GADocSaveParams params = To(path, c.flags);
            // Compression is set on the parameters after To() because that helper covers flags and
            // path alone.
            params.SetCompression(c.compression);
            doc.Save(params);
        }
        const std::string file = filetest::ReadFile(path);
        if (c.flags & GADocSaveParams::kIncremental) {
            // An incremental save appends, so the first n bytes of the result have to equal the n
            // bytes of the input. The comparison also fails if the result is shorter than that.
            EXPECT_EQ(file.compare(0, filetest::ReadFile(plain).size(), filetest::ReadFile(plain)), 0)
                << "the old revision stays as it was";
        }
        const std::string out = Tool("pdfsig -nocert '" + path + "'");
        EXPECT_NE(out.find("Signature is Valid"), std::string::npos) << out;
        EXPECT_NE(out.find("Total document signed"), std::string::npos) << out;
        EXPECT_TRUE(OpensslAccepts(path));
    }
}

TEST_F(GODocumentSignedSaveTest, TheValueHoldsItsEntriesInOrderAndSigFlagsGainsTwo) {
    SIGNTEST_REQUIRE_FIXTURES();
    const std::string path = folder.Native("order.pdf");
    {
        auto doc = Signable(1);
        // Adding the field sets bit 1. Signing adds bit 2, which gives the 3 checked after the
        // save.
        EXPECT_EQ(GOGetSigFlags(doc->GetGADoc()), 1) << "a field, not yet signed";
        doc->SetSignatureParams(Params("rsa2048"));
        doc->Save(To(path));
    }
    EXPECT_EQ(ReadValue(path).sigFlags, 3);
    const std::string file = filetest::ReadFile(path);
    const size_t start = file.find("/ByteRange");
    ASSERT_NE(start, std::string::npos);
    // Cuts the text from the first key of the value to the end of its object, so a key that occurs
    // elsewhere in the file cannot satisfy the search.
    const std::string value = file.substr(start, file.find("endobj", start) - start);
    size_t last = 0;
    for (const char* key : {"/ByteRange", "/Contents", "/Name", "/Type /Sig",
                            "/SubFilter /adbe.pkcs7.detached", "/Filter /Adobe.PPKLite", "/M "}) {
        // Each search starts at the beginning, not at last, so a misplaced key is reported as out
        // of order and not as missing. The blank after "/M" keeps longer names that begin with M
        // from matching.
        const size_t at = value.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, last) << key << " out of order";
        last = at;
    }
    EXPECT_NE(value.find("(S)"), std::string::npos) << "Name: the issuer's common name";
}

TEST_F(GODocumentSignedSaveTest, FailuresSaveThePlainDocumentTellTheLoggerAndThrow) {
    SIGNTEST_REQUIRE_FIXTURES();
    struct Case {
        const char* what;
        const char* password;
        const char* field;
        int32_t margin;
        int32_t code;  // 0: whatever the key file's reader raises
        const char* heardPart;
        std::vector<std::string> messages;
        bool encrypt = false;
    };
    // The first two cases fail before a signer is ready, so they expect no messages. In the third,
    // lowering the margin from 64 to -400 shrinks the reserved space until the finished signature
    // no longer fits, which happens after 744 has been sent.
    const Case cases[] = {
        {"wrong password", "wrong", "Sig1", 64, 0, "error while parsing", {}},
        {"no such field", "secret", "Nope", 64, GOExceptionCode::kSignatureNotFound, "Nope", {}},
        {"a signature larger than its placeholder",
         "secret",
         "Sig1",
         -400,
         GOExceptionCode::kSignatureTooLarge,
         "does not fit",
         {"744", "746"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector is shared by all cases; without this the count of 1 below would fail from the
        // second case on.
        heard.clear();
        GONativeDigitalSignatureSupportImp::SetPlaceholderMarginForTesting(c.margin);
        const std::string path = folder.Native("failed.pdf");
        // The path is the same for every case, so a file left by the last one would make the
        // existence check below pass without a save.
        std::remove(path.c_str());
        auto doc = Signable(2);
        doc->SetSignatureParams(Params("rsa2048", c.password, c.field));
        SignatureMessages messages;
        GADocSaveParams params = To(path);
        if (c.encrypt) params.SetOwnerPassword(GBuffer("owner"));
        // The save throws although it writes a file, so the code is caught here and the file is
        // examined afterwards.
        const int32_t code = CodeOf([&] { doc->Save(params); });
        EXPECT_NE(code, 0) << "a failed signing never passes for a save";
        // A 0 in the table stands for any failure; that the code is not 0 has already been
        // checked.
        if (c.code != 0) {
            EXPECT_EQ(code, c.code);
        }
        EXPECT_EQ(messages.seen, c.messages) << "746 only once the signer was loaded";
        // Stops the test if the logger heard nothing, because the lines below index heard[0].
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_NE(heard[0].find(c.heardPart), std::string::npos) << heard[0];
        EXPECT_EQ(heard[0].find("secret"), std::string::npos) << "the password is never told";
        ASSERT_TRUE(filetest::Exists(path)) << "the plain save";
        const SavedValue value = ReadValue(path);
        EXPECT_FALSE(value.found) << "no unfilled placeholder is kept";
        // The flag that signing adds must not survive a failed signing, so the value is the 1 that
        // an unsigned field gives.
        EXPECT_EQ(value.sigFlags, 1);
        if (!c.encrypt) {
            EXPECT_EQ(filetest::ReadFile(path).find("/ByteRange"), std::string::npos);
        }
        // A failed save uses its parameters up as a good one does, so a later save would not try
        // to sign again.
        EXPECT_FALSE(doc->Signing().HasParams());
    }
}

// A signer that signs nothing: the patcher's messages alone.
struct NoSigner : GODocumentSigner {
    GBuffer Sign(GInStream&) override { return GBuffer(); }
    int64_t GetSignatureSize() override { return 16; }
    GBuffer GetIssuerName() override { return GBuffer("none"); }
};

TEST_F(GODocumentSignedSaveTest, ThePatcherActsOnItsOwnDocumentsFirstSaveOnly) {
    GODocument own;
    GODocument other;
    GASignaturePlaceholder placeholder;  // never written: the patch fails
    NoSigner signer;
    // Declared after the documents, the placeholder and the signer it is given, so it is destroyed
    // before them.
    GONativeDigitalSignatureSupportImp::DigSigPatcher patcher(own.GetGADoc(), placeholder, signer);
    // The messages are built by hand and sent through the signal, so no save takes place and the
    // patcher's reaction can be watched alone.
    const GADocDidSaveMessage otherSaved{other.GetGADoc(), 0, false};
    const GADocDidSaveMessage ownSaved{own.GetGADoc(), 0, false};
    GSignal<GADocDidSaveMessage>::Instance(GADocSignal::kDidSave)->Send(otherSaved);
    EXPECT_TRUE(patcher.IsConnected(GADocSignal::kDidSave)) << "another document's save is not ours";
    EXPECT_EQ(CodeOf([&] { patcher.RethrowFailure(); }), 0);
    // The patcher's own document ends the connection even though the patch fails. The failure
    // waits in the patcher until RethrowFailure is called.
    GSignal<GADocDidSaveMessage>::Instance(GADocSignal::kDidSave)->Send(ownSaved);
    EXPECT_FALSE(patcher.IsConnected(GADocSignal::kDidSave)) << "once only";
    EXPECT_FALSE(patcher.HasPatched());
    EXPECT_EQ(CodeOf([&] { patcher.RethrowFailure(); }), GOExceptionCode::kSignaturePlaceholderLost)
        << "kept for the caller, not thrown through the signal";
}

// The file at path with its ByteRange array text replaced by text, padded
// to the same length; its copy's path.
std::string WithByteRange(const std::string& path, const std::string& out, std::string text) {
    std::string file = filetest::ReadFile(path);
    const size_t at = file.find("/ByteRange");
    const size_t open = file.find('[', at);
    const size_t close = file.find(']', open);
    // The length counts both brackets. For "[0 1000 5000 200]" it is 17, so a replacement of 14
    // characters gets three blanks after its closing bracket.
    const size_t length = close - open + 1;
    // The replacement may not be longer than the array it covers, since the resize below would cut
    // it.
    EXPECT_LE(text.size(), length);
    text.resize(length, ' ');
    // Replacing like for like keeps every offset in the file where it was, so the cross-reference
    // data still fits and the range is the single thing that differs.
    file.replace(open, length, text);
    filetest::WriteFile(out, file);
    return out;
}

TEST_F(GODocumentSignedSaveTest, VerifyReadsChangesUpdatesAndCraftedRanges) {
    SIGNTEST_REQUIRE_FIXTURES();
    const std::string path = folder.Native("signed.pdf");
    {
        auto doc = Signable(2);
        doc->SetSignatureParams(Params("rsa2048"));
        doc->Save(To(path));
    }
    const SavedValue value = ReadValue(path);
    ASSERT_EQ(value.range.size(), 4u);
    // The first range starts at 0, so its length o is also the offset at which the gap with the
    // Contents string begins; end is where that gap stops.
    const int64_t o = value.range[1], end = value.range[2];
    const int64_t rest = value.range[3];

    // A changed byte inside the first range.
    std::string changed = filetest::ReadFile(path);
    // Flips one bit halfway through the first range. The length and all offsets stay the same, so
    // the ranges still have a sound shape and the digest alone should disagree.
    changed[static_cast<size_t>(o / 2)] ^= 0x01;
    filetest::WriteFile(folder.Native("changed.pdf"), changed);

    // An update appended after signing.
    const std::string updated = folder.Native("updated.pdf");
    {
        GODocument doc{filetest::P(path)};
        // The new page goes in after the two existing ones. The incremental save leaves the signed
        // bytes alone, so the signature should stay valid while no longer reaching the end of the
        // file.
        doc.InsertNewPage(2, GRect{0, 0, 300, 300});
        doc.Save(To(updated, GADocSaveParams::kIncremental));
    }
    auto range = [](int64_t a, int64_t b, int64_t c, int64_t d) {
        return "[" + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(d) + "]";
    };
    struct Case {
        const char* what;
        std::string file;
        bool valid, readable, shapeSound, intact, whole;
    };
    // The crafted ranges each break one rule. With o = 1000, range(1, 999, ...) still ends at 1000
    // but misses the first byte, range(0, 1002, ...) takes in two bytes of the Contents string,
    // and rest + 1 points one byte past the end of the file. Three elements cannot be read as
    // ranges at all, so readable is false in that case alone.
    const Case cases[] = {
        {"as signed", path, true, true, true, true, true},
        {"a changed byte", folder.Native("changed.pdf"), false, true, true, false, false},
        {"an appended update", updated, true, true, true, true, false},
        {"not starting at 0", WithByteRange(path, folder.Native("a.pdf"), range(1, o - 1, end, rest)), false,
         true, false, false, false},
        {"a gap that is not the Contents string",
         WithByteRange(path, folder.Native("b.pdf"), range(0, o + 2, end, rest)), false, true, false, false,
         false},
        {"a second range past the end",
         WithByteRange(path, folder.Native("c.pdf"), range(0, o, end, rest + 1)), false, true, false, false,
         false},
        {"three elements",
         WithByteRange(path, folder.Native("d.pdf"),
                       "[0 " + std::to_string(o) + " " + std::to_string(end) + "]"),
         false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GADoc doc(filetest::P(c.file));
        // A new check for each case, so no flag carries over from the case before.
        GOSignatureCheck check;
        EXPECT_EQ(GOVerifySignatureField(doc, GODocumentSignedSave::FindSignatureField(doc, GString("Sig1")),
                                         check),
                  c.valid);
        EXPECT_EQ(check.readable, c.readable);
        EXPECT_EQ(check.shapeSound, c.shapeSound);
        EXPECT_EQ(check.intact, c.intact);
        EXPECT_EQ(check.CoversWholeFile(), c.whole);
    }
    if (tooltest::RequireTool("pdfsig")) {
        const std::string out = Tool("pdfsig -nocert '" + updated + "'");
        EXPECT_NE(out.find("Not total document signed"), std::string::npos) << out;
    }
    GADoc doc(filetest::P(updated));
    GOSignatureCheck check;
    GOVerifySignatureField(doc, GODocumentSignedSave::FindSignatureField(doc, GString("Sig1")), check);
    // The single incremental save after signing counts as one later section, and the signed part
    // ends before the file does.
    EXPECT_EQ(check.laterSections, 1);
    EXPECT_LT(check.signedEnd, check.fileSize);
}

// The patch of the signature writes into the file the document reads
// without taking the file for itself: other documents go on reading it, and
// open it, while the signing document is still open.
TEST_F(GODocumentSignedSaveTest, OtherDocumentsReadTheFileASignedSaveWrites) {
    SIGNTEST_REQUIRE_FIXTURES();
    struct Case {
        const char* what;
        bool inPlace;
        int32_t flags;
        bool reader;     // another document reads the input meanwhile
        int32_t margin;  // -400: the signature does not fit, the save is refused
        int32_t code;
    };
    const int32_t update = GADocSaveParams::kIncremental;
    const int32_t refused = GOExceptionCode::kSignatureTooLarge;
    // The cases cross three choices: writing over the input or to another file, a full save or an
    // update, and a second document reading the input or not. The refused ones take the margin of
    // -400, which ends in kSignatureTooLarge.
    const Case cases[] = {
        {"in place", true, 0, false, 64, 0},
        {"an update in place", true, update, false, 64, 0},
        {"another file", false, 0, false, 64, 0},
        {"an update to another file", false, update, false, 64, 0},
        {"in place, read meanwhile", true, 0, true, 64, 0},
        {"an update in place, read meanwhile", true, update, true, 64, 0},
        {"refused in place", true, 0, false, -400, refused},
        {"refused update in place, read meanwhile", true, update, true, -400, refused},
        {"refused to another file", false, 0, false, -400, refused},
    };
    const std::string input = folder.Native("input.pdf");
    const std::string other = folder.Native("other.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GONativeDigitalSignatureSupportImp::SetPlaceholderMarginForTesting(c.margin);
        // The input is made anew for each case because the in-place cases overwrite it.
        ASSERT_EQ(CodeOf([&] { Signable(2)->Save(To(input)); }), 0);
        // Removes the result of an earlier case, so a file found at this path was written by this
        // one.
        std::remove(other.c_str());
        const std::string target = c.inPlace ? input : other;
        std::unique_ptr<GODocument> reader;
        if (c.reader) {
            // Opened before the signing document and kept open over the save, so it holds the
            // input while that file may be rewritten.
            reader = std::make_unique<GODocument>(filetest::P(input));
            EXPECT_EQ(reader->GetPageCount(), 2);
        }
        GODocument signing{filetest::P(input)};
        signing.SetSignatureParams(Params("rsa2048"));
        EXPECT_EQ(CodeOf([&] { signing.Save(To(target, c.flags)); }), c.code);
        SavedValue value;
        // The target is read while the signing document, and in some cases the reader, are still
        // open. A file kept locked by the save would show up as an error code here.
        EXPECT_EQ(CodeOf([&] { value = ReadValue(target); }), 0);
        // A refused signature leaves a plain save, so a signature value is expected exactly when
        // the code is 0.
        EXPECT_EQ(value.found, c.code == 0);
        // For an in-place case both names are the same file, which is then opened twice. A refused
        // save has to leave a file of two pages as well.
        for (const std::string& path : {input, target}) {
            int32_t pages = 0;
            EXPECT_EQ(CodeOf([&] { pages = GODocument(filetest::P(path)).GetPageCount(); }), 0) << path;
            EXPECT_EQ(pages, 2) << path;
        }
        if (reader) {
            // The reader opened the file before it was written, and has to go on answering
            // afterwards.
            EXPECT_EQ(reader->GetPageCount(), 2);
        }
    }
}

}  // namespace
