#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HistoryFixtureSupport.h"
#include "base/io/GFileSystem.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwHistoryCheckSum.h"
#include "certification/sessions/GpwHistoryCheckSumVerifier.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObject.h"
#include "support/PdfDocTestSupport.h"

namespace {

const char kPlaceholder[] = "[0 2147483647 2147483647 2147483647]";

class GpwHistoryCheckSumVerifierTest : public PdfDocTest {
protected:
    GpwHistoryCheckSumVerifierTest() : PdfDocTest("histverify") {}
    void TearDown() override {
        Close();
        PdfDocTest::TearDown();
    }

    bool Write(const std::string& name, const std::string& revisions) {
        written = histtest::WriteFixture(folder.Native(""), name,
                                         R"({"header": "1.4", "revisions": [)" + revisions + "]}");
        if (written.path.empty()) return false;
        bytes = filetest::ReadFile(written.path);
        return true;
    }
    void Open(const std::string& path) {
        Close();
        doc = GADoc(filetest::P(path), GBuffer(""), false);
        parts = histtest::ReadParts(doc);
    }
    void Close() {
        parts.clear();
        doc = GADoc();
    }
    // The indices of the sessions whose stamps do not match.
    std::set<size_t> Failing(GpwHistoryCheckSumVerifier& verifier) {
        std::set<size_t> failing;
        for (size_t i = 0; i < parts.size(); ++i)
            if (!verifier.VerifySession(*parts[i], static_cast<int32_t>(i))) failing.insert(i);
        return failing;
    }
    // The first offset of text at or after from.
    size_t Find(const std::string& text, size_t from = 0) const {
        const size_t at = bytes.find(text, from);
        EXPECT_NE(at, std::string::npos) << text;
        return at;
    }
    // openssl's MD4 of a file, hex; empty without the tool.
    static std::string OpensslMd4(const std::string& command) {
        std::string out;
        if (!tooltest::RunTool(command + " | openssl dgst -md4 -provider legacy -provider default -r", out))
            return "";
        return out.substr(0, 32);
    }

    GADoc doc;
    histtest::Written written;
    std::string bytes;
    std::vector<std::unique_ptr<GpwHistorySessionCertify1>> parts;
};

// Revisions: 1 a signed session, 2 a session with a DocMDP signature, 3 a
// session that raises the header to 1.7 and writes session 1 again with the
// zero placeholder, 4 a record made afterwards for the revision before it.
const char kHistory[] = R"(
    {"session": {"docstate": 1}, "signature": true},
    {"session": {"docstate": 3}, "signature": "perms"},
    {"session": {"docstate": 1}, "raise": "1.7", "signature": true, "rewrite_previous": true},
    {"session": {"docstate": 4, "stamp": "history"}})";

TEST_F(GpwHistoryCheckSumVerifierTest, FileChangedOnlyByTheWorkflowsOwnPatchesVerifies) {
    if (!Write("own.pdf", kHistory)) return;
    if (tooltest::RequireTool("qpdf")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + written.path + "' 2>&1", out)) << out;
    }
    EXPECT_EQ(bytes.compare(0, 8, "%PDF-1.7"), 0);
    Open(written.path);
    ASSERT_EQ(parts.size(), 4u);
    GpwHistoryCheckSumVerifier verifier(doc, nullptr);
    EXPECT_EQ(verifier.GetSignatureCount(), 3u);
    EXPECT_EQ(Failing(verifier), std::set<size_t>());
    // Again in the same verifier: the digests continue or start over.
    EXPECT_TRUE(verifier.VerifySession(*parts[1], 1));
    EXPECT_TRUE(verifier.VerifySession(*parts[0], 0));

    // The original document's stamp, from its bytes as they were.
    std::string original = bytes.substr(0, static_cast<size_t>(written.ends[0]));
    original[7] = '4';
    const std::string path = PdfDocTest::Write("original.pdf", original);
    GBuffer stamp;
    {
        GADoc first(filetest::P(path), GBuffer(""), false);
        ASSERT_TRUE(GpwHistoryCheckSumGenerator(first).ComputeDocumentStamp(stamp));
    }
    EXPECT_TRUE(verifier.VerifyDocumentStamp(stamp));
    GBuffer wrong = stamp;
    wrong.GetWritableData()[3] ^= 1;
    EXPECT_FALSE(verifier.VerifyDocumentStamp(wrong));
    EXPECT_FALSE(verifier.VerifyDocumentStamp(GBuffer("short")));
    // Bytes 12 to 15 beyond the file: false without reading.
    GBuffer beyond = stamp;
    beyond.GetWritableData()[12] = '\x7f';
    EXPECT_FALSE(verifier.VerifyDocumentStamp(beyond));
}

TEST_F(GpwHistoryCheckSumVerifierTest, ForeignByteFailsExactlyTheSessionsWhosePrefixHoldsIt) {
    if (!Write("foreign.pdf", kHistory)) return;
    const std::vector<int64_t>& e = written.ends;
    const size_t sig1 = Find("/Contents <", static_cast<size_t>(e[0])) + 11;
    const size_t stamp1 = Find("/Stamp <", static_cast<size_t>(e[0])) + 9;
    struct Case {
        const char* name;
        size_t offset;
        char value;
        std::set<size_t> failing;
        bool documentFails;
        bool unreadable = false;
    };
    const std::vector<Case> cases = {
        {"original revision", 11, 'x', {0, 1, 2, 3}, true},
        {"second revision's old catalog",
         Find("/Catalog", static_cast<size_t>(e[1])) + 2,
         'b',
         {1, 2, 3},
         false},
        {"third revision's page",
         Find("MediaBox [0 0 200", static_cast<size_t>(e[2])) + 16,
         '1',
         {2, 3},
         false},
        {"after the last stamped prefix",
         Find("/Version 1 /Sessions", static_cast<size_t>(e[3])) + 9,
         '2',
         {},
         false},
        // Inside a part the workflow fills: the session whose stamp was
        // taken before it was filled sees no change while the byte keeps the
        // form the workflow writes there, and fails when it does not.
        {"signature value, hex digit", sig1 + 40, bytes[sig1 + 40] == 'a' ? 'b' : 'a', {1, 2, 3}, false},
        {"signature value, no hex digit", sig1 + 40, 'x', {0, 1, 2, 3}, false},
        // The stamp itself: its session's record is changed too.
        {"own stamp, hex digit", stamp1 + 5, bytes[stamp1 + 5] == 'a' ? 'b' : 'a', {0, 1, 2, 3}, false},
        // A record the PDF layer cannot read: the verifier cannot be made.
        {"own stamp, no hex digit", stamp1 + 5, 'x', {}, false, true},
        // A header digit the version change put back: whatever stands
        // there, the stamps taken before the change see the old digit; the
        // later ones fail.
        {"header digit, no digit", 7, 'x', {2, 3}, false},
        {"header, beside the digits", 6, ',', {0, 1, 2, 3}, true},
    };
    std::string original = bytes.substr(0, static_cast<size_t>(e[0]));
    original[7] = '4';
    GBuffer documentStamp;
    {
        GADoc first(filetest::P(PdfDocTest::Write("original.pdf", original)), GBuffer(""), false);
        ASSERT_TRUE(GpwHistoryCheckSumGenerator(first).ComputeDocumentStamp(documentStamp));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = bytes;
        ASSERT_NE(changed[c.offset], c.value);
        changed[c.offset] = c.value;
        Close();
        Open(PdfDocTest::Write("changed.pdf", changed));
        if (c.unreadable) {
            EXPECT_THROW(GpwHistoryCheckSumVerifier(doc, nullptr), GAException);
            GBuffer stamp;
            EXPECT_FALSE(parts.at(0)->GetStamp(stamp));
            EXPECT_EQ(parts.at(0)->GetStoredDocState(), GpwDocState::kUnverified);
            continue;
        }
        GpwHistoryCheckSumVerifier verifier(doc, nullptr);
        EXPECT_EQ(Failing(verifier), c.failing);
        EXPECT_EQ(!verifier.VerifyDocumentStamp(documentStamp), c.documentFails);
    }
}

TEST_F(GpwHistoryCheckSumVerifierTest, StepsEndingTogetherDigestAsAnIndependentRecomputation) {
    const bool oracle = tooltest::RequireTool("openssl");
    // A signature whose Contents are the session's own Stamp text: the
    // restored Contents, the signature's own steps and the stamp's end at the
    // same offsets.
    if (!Write("coincide.pdf", R"({"session": {"docstate": 1, "stamp": "zero"}, "signature": "over_stamp"},
                                  {"session": {"docstate": 4, "stamp": "history"}})"))
        return;
    const int64_t n = written.ends[1];
    {
        // The record made afterwards has the one step N: head -c N digested.
        Open(written.path);
        ASSERT_EQ(parts.size(), 2u);
        GBuffer stamp;
        ASSERT_TRUE(parts[1]->GetStamp(stamp));
        EXPECT_EQ(parts[1]->GetHistoryLength(), static_cast<uint32_t>(n));
        const std::string head = OpensslMd4("head -c " + std::to_string(n) + " '" + written.path + "'");
        if (oracle) {
            EXPECT_EQ(histtest::Hex(stamp).substr(0, 24), head.substr(0, 24));
        }
        GpwHistoryCheckSumVerifier verifier(doc, nullptr);
        EXPECT_TRUE(verifier.VerifySession(*parts[1], 1));
        EXPECT_FALSE(verifier.VerifySession(*parts[0], 0));
    }
    const size_t stamp = Find("/Stamp <", static_cast<size_t>(written.ends[0])) + 7;
    const size_t range = Find("/ByteRange [", static_cast<size_t>(written.ends[0])) + 11;
    // What the stamp saw: the Contents as zeros, the array as the
    // placeholder.
    std::string view = bytes.substr(0, static_cast<size_t>(n));
    view.replace(stamp, 34, "<" + std::string(32, '0') + ">");
    view.replace(range, 36, kPlaceholder);
    const std::string digest = OpensslMd4("cat '" + PdfDocTest::Write("view.bin", view) + "'");
    if (!oracle || digest.size() != 32) return;
    char length[9];
    std::snprintf(length, sizeof length, "%08llx", static_cast<unsigned long long>(n));
    std::string patched = bytes;
    patched.replace(stamp + 1, 32, digest.substr(0, 24) + length);
    Open(PdfDocTest::Write("patched.pdf", patched));
    ASSERT_EQ(parts.size(), 2u);
    GpwSignaturePlaceholder found;
    GpwHistoryCheckSumVerifier verifier(doc, nullptr);
    ASSERT_TRUE(verifier.FindSignature(n, found));
    EXPECT_EQ(found.contentsStart, static_cast<int64_t>(stamp));
    EXPECT_EQ(found.contentsEnd, static_cast<int64_t>(stamp) + 34);
    EXPECT_EQ(found.byteRangeStart, static_cast<int64_t>(range));
    EXPECT_TRUE(verifier.VerifySession(*parts[0], 0));
}

TEST_F(GpwHistoryCheckSumVerifierTest, SignaturesAreFoundBySignedLength) {
    if (!Write("signatures.pdf", R"({"session": {"docstate": 1}, "signature": true},
                                    {"session": {"docstate": 1}, "signature": "perms"},
                                    {"session": {"docstate": 1}, "signature": "ur3"},
                                    {"session": {"docstate": 1}, "signature": "removed"},
                                    {"session": {"docstate": 1}, "signature": "orphan"})"))
        return;
    Open(written.path);
    // The orphan: only the open session's list of removed signatures has it.
    const size_t orphanAt = bytes.rfind("<< /Type /Sig");
    const size_t numberAt = bytes.rfind("\n", orphanAt - 6);
    ASSERT_NE(numberAt, std::string::npos);
    const int32_t orphanNumber = std::stoi(bytes.substr(numberAt + 1));
    GPathName temp = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
    GpwActiveSessionCertify1 active(nullptr, nullptr, doc, temp);
    active.Receive(GpwRemovedSignatures::kRemovedSignature, doc, GADict(), doc.GetObject(orphanNumber));
    ASSERT_EQ(active.GetRemovedSignatures().size(), 1u);

    GpwHistoryCheckSumVerifier verifier(doc, &active);
    GpwHistoryCheckSumVerifier without(doc, nullptr);
    EXPECT_EQ(verifier.GetSignatureCount(), 5u);
    EXPECT_EQ(without.GetSignatureCount(), 4u);
    for (size_t k = 1; k < written.ends.size(); ++k) {
        SCOPED_TRACE(k);
        const int64_t n = written.ends[k];
        const size_t sig = Find("<< /Type /Sig", static_cast<size_t>(written.ends[k - 1]));
        const size_t contents = Find("/Contents <", sig) + 10;
        const size_t open = Find("/ByteRange [", sig) + 11;
        GpwSignaturePlaceholder found;
        ASSERT_TRUE(verifier.FindSignature(n, found));
        EXPECT_EQ(found.contentsStart, static_cast<int64_t>(contents));
        EXPECT_EQ(found.contentsEnd, static_cast<int64_t>(contents) + 514);
        EXPECT_EQ(found.byteRangeStart, static_cast<int64_t>(open));
        EXPECT_EQ(found.byteRangeEnd, static_cast<int64_t>(Find("]", open)));
        EXPECT_FALSE(verifier.FindSignature(n - 1, found));
    }
    EXPECT_EQ(Failing(verifier), std::set<size_t>());
}

}  // namespace
