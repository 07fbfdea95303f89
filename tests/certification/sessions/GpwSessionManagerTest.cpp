#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HistoryFixtureSupport.h"
#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "base/core/GSubjectT.h"
#include "base/core/GUserMessage.h"
#include "base/io/GStringFileManager.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwEditLogger.h"
#include "certification/sessions/GpwHistorySessionCertify1.h"
#include "certification/sessions/GpwSession.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/AuditTrailCredentials.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwSignatureTracker.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationFactory.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/KP2DocTestSupport.h"

namespace {

using workflowtest::Credentials;
using workflowtest::HeardErrors;
using workflowtest::Utf8;

std::string Title(const GpwSession& session) {
    GString text;
    session.GetTitle(text);
    return Utf8(text);
}

// Counts the manager's notices (a session started, certificates reset).
class Notices : public GObserverT<> {
public:
    void Update(GSubjectT<>* subject) override {
        (void)subject;
        ++count;
    }
    int count = 0;
};

// Runs a check at one message id, after the manager heard it.
template <class M>
class After : public GReceiver<M> {
public:
    After(int32_t id, std::function<void(const M&)> check) : id(id), check(std::move(check)) {
        GReceiver<M>::Connect(id);
    }
    ~After() override { GReceiver<M>::Disconnect(id); }
    void Receive(int32_t, const M& message) override { check(message); }

private:
    int32_t id;
    std::function<void(const M&)> check;
};

class GpwSessionManagerTest : public KP2DocTest {
protected:
    GpwSessionManagerTest() : KP2DocTest("vandrel-sesmgr") {}

    void SetUp() override {
        KP2DocTest::SetUp();
        GpwHostIdentity::Release();
        GpwHostIdentity::SetSource(&source);
        workflowtest::RegisterProductTexts();
        GpwCoreLayer::Start();
        GUserMessage::SetInstance(new HeardErrors(heard));
    }
    void TearDown() override {
        GUserMessage::SetInstance(nullptr);
        while (GpwCoreLayer::GetStartCount() > 0) GpwCoreLayer::Stop();
        GpwHostIdentity::SetSource(nullptr);
        GpwHostIdentity::Release();
        KP2DocTest::TearDown();
    }

    static void UseKey(const std::string& file) { workflowtest::UseWorkflowKey(file); }

    // A file of n pages written by the engine; its path.
    std::string NewFile(const std::string& name, int32_t pages = 2) {
        const std::string path = folder.Native(name);
        GODocument doc;
        for (int32_t i = 0; i < pages; ++i) doc.InsertNewPage(i, GRect{0, 0, 612, 792});
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }
    // A new file taken into the workflow in mode and saved incrementally
    // saves times; its path.
    std::string CertifiedFile(const std::string& name, uint32_t mode, int32_t saves) {
        const std::string path = NewFile(name);
        GADoc doc(filetest::P(path));
        {
            GpwSessionManager manager(doc, mode);
            manager.StartCertification();
            for (int32_t n = 0; n < saves; ++n) doc.Save(Incremental());
        }
        doc.Close();
        return path;
    }
    // A hand-written file with the given header version; its path.
    std::string RawFile(const std::string& name, const std::string& version) {
        std::string raw = RawPagesPdf(1, [](int) { return std::string("0 0 m 10 10 l S"); });
        raw.replace(5, 3, version);
        return QpdfFixture(name, raw, "");
    }
    static GADocSaveParams Incremental() { return GADocSaveParams(GADocSaveParams::kIncremental); }
    static std::string Tool(const std::string& command) {
        std::string out;
        tooltest::RunTool(command + " 2>&1", out);
        return out;
    }
    // A signature value removed from the document, as the signature layer
    // tells it.
    static void RemoveSignature(const GADoc& doc) {
        GADict field(doc, kGADirect);
        GADict value(doc, kGAIndirect);
        value.Put(GName("Type"), GAName(doc, GBuffer("Sig"), kGADirect));
        field.Put(GName("V"), value);
        GASendDocMessage(GpwRemovedSignatures::kRemovedField,
                         GADocDigSignatureMessage{doc, field, GAObject()});
    }
    // The names of the session files in the temporary folder.
    std::set<std::string> SessionFiles() {
        const std::vector<std::string> names = histtest::SessionFileNames(folder.Native("tmp"));
        return std::set<std::string>(names.begin(), names.end());
    }
    static int32_t SessionRecords(const GpwSessionManager& manager) {
        GAArray array = manager.GetV1SessionsArray();
        return array.IsValid() ? array.GetCount() : 0;
    }

    const GpwHostIdentity::Source source = {workflowtest::Login, workflowtest::Host, workflowtest::Macs};
    std::vector<std::string> heard;
};

TEST_F(GpwSessionManagerTest, ModeBitsChooseTheRecordedVersions) {
    struct Case {
        uint32_t mode;
        bool v1;
        bool v2;
    };
    const Case cases[] = {
        {0, true, true}, {1, true, false}, {2, false, true}, {3, true, true}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GADoc doc;
        doc.Open();
        GpwSessionManager manager(doc, c.mode);
        EXPECT_EQ(manager.IsRecordingVersion1(), c.v1);
        EXPECT_EQ(manager.IsRecordingVersion2(), c.v2);
        doc.Close();
    }
}

TEST_F(GpwSessionManagerTest, WithoutCertificationDataOnlyPlaceholdersStand) {
    const std::string path = NewFile("plain.pdf");
    struct Case {
        const char* what;
        bool fromFile;
        std::vector<std::string> titles;
    };
    const Case cases[] = {{"a saved file", true, {"Original document", "Active Session"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GADoc doc;
        if (c.fromFile)
            doc = GADoc(filetest::P(path));
        else
            doc.Open();
        {
            GpwSessionManager manager(doc, 0);
            EXPECT_FALSE(manager.HasCertificationData(false));
            EXPECT_EQ(manager.GetActiveSession(), nullptr);
            std::vector<std::string> titles;
            for (const auto& session : manager.GetSessions()) titles.push_back(Title(*session));
            EXPECT_EQ(titles, c.titles);
            EXPECT_EQ(manager.GetSessions().back()->GetState(), GpwSessionState::kNotInWorkflow);
        }
        doc.Close();
    }
}

// Starting on a document with unsaved changes says so in the edit log, once.
TEST_F(GpwSessionManagerTest, StartingOnAModifiedDocumentRecordsIt) {
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        GADoc doc(filetest::P(NewFile("start.pdf")));
        {
            GpwSessionManager manager(doc, 0);
            doc.SetModified(modified);
            manager.StartCertification();
            ASSERT_NE(manager.GetActiveSession(), nullptr);
            EXPECT_TRUE(manager.HasCertificationData(false));
            const GpwEditLog& log = manager.GetActiveSession()->GetCertify1().GetEditLog();
            ASSERT_EQ(log.GetRecordCount(), modified ? 1 : 0);
            if (modified) {
                GString text;
                log.GetRecord(0).GetDescriptionText(GString("enUS"), text);
                EXPECT_EQ(Utf8(text), "Modified before Edit Log was started");
            }
            EXPECT_EQ(manager.GetSessions().back().get(), manager.GetActiveSession());
        }
        doc.Close();
    }
}

// The header takes the document's version in place only when the text
// keeps its length; otherwise the catalog keeps its Version.
TEST_F(GpwSessionManagerTest, HeaderVersionIsPatchedOnlyInPlace) {
    if (!tooltest::RequireTool("qpdf")) TOOLTEST_ORACLE_UNAVAILABLE("qpdf is missing");
    struct Case {
        const char* header;
        int32_t major;
        int32_t minor;
        const char* written;
        bool catalogKeepsVersion;
    };
    const Case cases[] = {{"1.4", 1, 7, "%PDF-1.7", false}, {"1.7", 1, 10, "%PDF-1.7", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string path = RawFile(std::string("v") + c.header + ".pdf", c.header);
        ASSERT_FALSE(path.empty());
        ASSERT_EQ(filetest::ReadFile(path).substr(0, 8), std::string("%PDF-") + c.header);
        {
            GADoc doc(filetest::P(path));
            GpwSessionManager manager(doc, 0);
            manager.SetAlwaysRemoveVersionKey(true);
            doc.SetVersion(c.major, c.minor);
            doc.Save(Incremental());
            doc.Close();
        }
        const std::string bytes = filetest::ReadFile(path);
        EXPECT_EQ(bytes.substr(0, 8), c.written);
        EXPECT_TRUE(bytes[8] == '\r' || bytes[8] == '\n') << "the end of line stays";
        EXPECT_NE(Tool("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
        GADoc reread(filetest::P(path));
        int32_t major = 0;
        int32_t minor = 0;
        reread.GetVersion(major, minor);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor) << "the version is never lost";
        EXPECT_EQ(reread.GetRoot().Has(GName("Version")), c.catalogKeepsVersion);
        reread.Close();
    }
}

// A save that throws after its will-save message leaves the open session,
// its removed signatures and the version-1 records as they were.
TEST_F(GpwSessionManagerTest, FailedSaveKeepsTheOpenSession) {
    const std::string path = NewFile("failing.pdf");
    const std::string original = filetest::ReadFile(path);
    GADoc doc(filetest::P(path));
    {
        GpwSessionManager manager(doc, 0);
        manager.StartCertification();
        GpwActiveSession* active = manager.GetActiveSession();
        ASSERT_NE(active, nullptr);
        RemoveSignature(doc);
        ASSERT_EQ(active->GetCertify1().GetRemovedSignatures().size(), 1u);
        const int32_t records = SessionRecords(manager);
        KP2::Session* open = manager.GetRoot()->GetActiveSession();
        ASSERT_NE(open, nullptr);
        {
            filetest::FileSizeLimit limit(original.size() + 64);
            EXPECT_ANY_THROW(doc.Save(Incremental()));
        }
        EXPECT_EQ(filetest::ReadFile(path), original);
        EXPECT_EQ(manager.GetActiveSession(), active);
        EXPECT_EQ(active->GetCertify1().GetRemovedSignatures().size(), 1u);
        EXPECT_EQ(SessionRecords(manager), records);
        EXPECT_EQ(manager.GetRoot()->GetActiveSession(), open) << "the version-2 session stays open";
        EXPECT_NE(open->GetStartByte(), 0);
        EXPECT_TRUE(active->GetEditLogger().IsStarted());
        // The next save goes through and records the session with the
        // removed signature.
        doc.Save(Incremental());
        EXPECT_NE(manager.GetActiveSession(), active);
        EXPECT_EQ(SessionRecords(manager), records + 1);
    }
    doc.Close();
}

// A signing pass defers the reload until its end; a failed signing puts the
// open session back for the plain save that follows, which records it; the
// history is never taken as sealed.
TEST_F(GpwSessionManagerTest, SigningDefersTheReloadAndAFailedSigningKeepsTheSession) {
    REQUIRE_CREDENTIALS();
    UseKey("leaf2048.p12");
    struct Case {
        const char* what;
        bool signs;
    };
    for (const Case& c : {Case{"signed", true}, Case{"the signature cannot be patched in", false}}) {
        SCOPED_TRACE(c.what);
        const std::string path = NewFile(std::string("sign-") + (c.signs ? "ok" : "failed") + ".pdf");
        GODocument document(filetest::P(path));
        GADoc doc = document.GetGADoc();
        GpwSessionManager manager(doc, 0);
        manager.StartCertification();
        GpwActiveSession* active = manager.GetActiveSession();
        RemoveSignature(doc);
        Notices notices;
        manager.Attach(&notices, 0);
        int didSaves = 0;
        int ends = 0;
        After<GADocDidSaveMessage> atDidSave(GADocSignal::kDidSave, [&](const GADocDidSaveMessage& m) {
            if (!m.doc.IsSame(doc)) return;
            ++didSaves;
            if (didSaves == 1) {
                EXPECT_TRUE(manager.IsReloadDeferred());
                EXPECT_EQ(manager.GetActiveSession(), active) << "no reload while signing";
                // Heard before the signature is patched in: the patch fails.
                if (!c.signs) throw GOSimpleException(GOExceptionCode::kSignaturePlaceholderLost);
            }
        });
        auto atEnd = [&](const GADocDigSignatureMessage& m) {
            if (!m.doc.IsSame(doc)) return;
            ++ends;
            EXPECT_FALSE(manager.IsReloadDeferred());
            if (c.signs) {
                EXPECT_NE(manager.GetActiveSession(), active) << "the reload ran at the end";
            } else {
                EXPECT_EQ(manager.GetActiveSession(), active);
                EXPECT_EQ(active->GetCertify1().GetRemovedSignatures().size(), 1u);
                EXPECT_NE(manager.GetRoot()->GetActiveSession(), nullptr);
            }
        };
        After<GADocDigSignatureMessage> atSigned(GODigSignatureSignal::kSigned, atEnd);
        After<GADocDigSignatureMessage> atFailed(GODigSignatureSignal::kSigningFailed, atEnd);
        const int32_t records = SessionRecords(manager);
        if (c.signs)
            document.Save(Incremental());
        else
            EXPECT_ANY_THROW(document.Save(Incremental()));
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(notices.count, 1) << "one reload per save";
        EXPECT_EQ(SessionRecords(manager), records + 1) << "one record of the session";
        EXPECT_FALSE(manager.GetTracker().IsAuditSigningPending());
        manager.Detach(&notices);
    }
}

// The restart drops the unsaved open session and starts the next one.
TEST_F(GpwSessionManagerTest, RestartStartsTheNextOpenSession) {
    GADoc doc(filetest::P(NewFile("restart.pdf")));
    {
        GpwSessionManager manager(doc, 0);
        manager.StartCertification();
        const size_t sessions = manager.GetSessionCount();
        const size_t containerSessions = manager.GetRoot()->GetSessions().size();
        manager.RestartActiveSession();
        ASSERT_NE(manager.GetActiveSession(), nullptr);
        EXPECT_EQ(manager.GetSessionCount(), sessions);
        EXPECT_EQ(manager.GetRoot()->GetSessions().size(), containerSessions);
        EXPECT_NE(manager.GetRoot()->GetActiveSession(), nullptr);
        EXPECT_TRUE(manager.GetActiveSession()->GetEditLogger().IsStarted());
    }
    doc.Close();
}

}  // namespace

namespace {

// Recomputes, with openssl, the stamp of each session of a file: the prefix
// up to the session's end as it was when the stamp was made (the stamp text
// left out, the signature's ByteRange, with the blanks that pad it, as the
// placeholder and its Contents as zeros). One line per session: "ok <end>" or "bad <end>".
const char* const kStampScript = R"PY(
import re, subprocess, sys
data = open(sys.argv[1], 'rb').read()
previous = 0
for end in map(int, sys.argv[2:]):
    part = data[previous:end]
    prefix = bytearray(data[:end])
    stamp = re.search(rb'/Stamp\s*(<[0-9A-Fa-f]{32}>)', part)
    if stamp is None:
        print('bad', end, 'no stamp'); previous = end; continue
    byte_range = re.search(rb'/ByteRange\s*(\[[^\]]*\] *)', part)
    if byte_range:
        width = len(byte_range.group(1))
        text = b'[0 2147483647 2147483647 2147483647]'
        text += b' ' * (width - len(text))
        prefix[previous + byte_range.start(1):previous + byte_range.end(1)] = text
    for contents in re.finditer(rb'/Contents\s*<([0-9A-Fa-f]*)>', part):
        if len(contents.group(1)) > 1000:
            prefix[previous + contents.start(1):previous + contents.end(1)] = b'0' * len(contents.group(1))
    start = previous + stamp.start(1)
    del prefix[start:start + len(stamp.group(1))]
    digest = subprocess.run(['openssl', 'dgst', '-md4', '-provider', 'legacy', '-provider', 'default',
                             '-binary'], input=bytes(prefix), capture_output=True).stdout
    value = bytes.fromhex(stamp.group(1)[1:-1].decode())
    good = len(digest) == 16 and digest[:12] == value[:12] and int.from_bytes(value[12:], 'big') == end
    print('ok' if good else 'bad', end)
    previous = end
)PY";

}  // namespace

// Five rounds of open, edit (an annotation, a page, a field), incremental
// save and reopen of a generated document under certification: after each
// save the history lists every session in the workflow, the audit trail
// seals the whole file, qpdf accepts it and each stamp is the MD4 that
// openssl recomputes.
TEST_F(GpwSessionManagerTest, FiveRoundsOfEditAndSaveKeepTheHistoryWhole) {
    REQUIRE_CREDENTIALS();
    const bool tools =
        tooltest::RequireTool("qpdf") && tooltest::RequireTool("pdfsig") && tooltest::HavePython();
    if (!tools) TOOLTEST_ORACLE_UNAVAILABLE("qpdf, pdfsig or python3 is missing");
    UseKey("leaf2048.p12");
    {
        GTrustStore trust;
        const std::string pem = filetest::ReadFile(Credentials::Get().Path("ca.pem"));
        trust.AddAnchor(GX509Certificate(GBuffer(pem.data(), static_cast<int>(pem.size()))));
        GpwCoreLayer::GetInstance()->SetAuditTrailTrust(trust);
    }
    const std::string path = NewFile("rounds.pdf", 2);
    const std::string script = Write("stamps.py", kStampScript);
    std::vector<int64_t> ends;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            GODocument document(filetest::P(path));
            GADoc doc = document.GetGADoc();
            GpwSessionManager manager(doc, 0);
            if (round == 1) {
                EXPECT_FALSE(manager.HasCertificationData(false));
                manager.StartCertification();
            }
            ASSERT_NE(manager.GetActiveSession(), nullptr);
            // The edits.
            GRef<GOPage> page = document.GetPage(0);
            page->AddAnnot(GOAnnotationFactory::CreateNewAnnotation(
                doc, GBuffer("Square"), GRect{10.0 * round, 10, 60.0 * round, 60}));
            document.InsertNewPage(document.GetPageCount(), GRect{0, 0, 612, 792});
            GOObjectFactory::GetInstance()->CreateField(
                doc, GBuffer("Tx"), GString(("field" + std::to_string(round)).c_str()), nullptr);
            document.Save(Incremental());
            ends.push_back(static_cast<int64_t>(filetest::ReadFile(path).size()));
            // After the save: the original document, one session per save,
            // each in the workflow, and the next open session.
            const auto& sessions = manager.GetSessions();
            ASSERT_EQ(sessions.size(), static_cast<size_t>(round) + 2);
            EXPECT_EQ(Title(*sessions[0]), "Original document");
            EXPECT_EQ(sessions[0]->GetState(), GpwSessionState::kNotInWorkflow);
            for (int i = 1; i <= round; ++i) {
                SCOPED_TRACE("session " + std::to_string(i));
                EXPECT_TRUE(
                    sessions[static_cast<size_t>(i)]->IsKindOf(GpwSessionTypeName(GpwSessionKind::kHistory)));
                EXPECT_EQ(sessions[static_cast<size_t>(i)]->GetState(), GpwSessionState::kInWorkflow);
            }
            EXPECT_EQ(sessions.back().get(), manager.GetActiveSession());
            EXPECT_FALSE(manager.IsAuditTrailInvalid());
        }
        const std::string sig = Tool("pdfsig '" + path + "'");
        EXPECT_NE(sig.find("Signature is Valid"), std::string::npos) << sig;
        EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
        EXPECT_NE(Tool("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
        std::string command = "python3 '" + script + "' '" + path + "'";
        for (int64_t end : ends) command += " " + std::to_string(end);
        std::string expected;
        for (int64_t end : ends) expected += "ok " + std::to_string(end) + "\n";
        EXPECT_EQ(Tool(command), expected);
    }
    // Reopened once more, the history reads the same.
    GODocument document(filetest::P(path));
    GpwSessionManager manager(document.GetGADoc(), 0);
    ASSERT_EQ(manager.GetSessionCount(), 7u);
    for (size_t i = 1; i <= 5; ++i)
        EXPECT_EQ(manager.GetSession(i)->GetState(), GpwSessionState::kInWorkflow);
}

// The version-2 data is read from the packet as it stands: the engine's XMP
// object of the document when one is kept (with what it holds unsaved),
// else the catalog's Metadata stream, without the engine parsing it.
TEST_F(GpwSessionManagerTest, TheContainerReadsThePacketAsItStands) {
    const std::string path = CertifiedFile("packet.pdf", 2, 2);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        GADoc doc(filetest::P(path));
        // A kept object without the data: the document as edited since.
        if (kept) {
            ASSERT_NE(factory->GetXMPMetadata(doc, true, false), nullptr);
        }
        {
            GpwSessionManager manager(doc, 2);
            // The two saved sessions and the open one; nothing from an
            // empty packet.
            EXPECT_EQ(manager.GetRoot()->GetSessions().size(), kept ? 0u : 3u);
            EXPECT_EQ(factory->GetXMPMetadata(doc, false, false) != nullptr, kept);
        }
        doc.Close();
    }
}

// An incremental save leaves the records before it where they were: the
// reload after it keeps their history parts and the session files they
// opened, so a history of n saves writes n session files, not one per
// record and save. A record the save wrote again is read anew, and so is
// every record after a full save.
TEST_F(GpwSessionManagerTest, SavesKeepTheHistoryPartsOfRecordsTheyDidNotRewrite) {
    const std::string path = NewFile("keep.pdf");
    GADoc doc(filetest::P(path));
    {
        GpwSessionManager manager(doc, 1);
        manager.StartCertification();
        doc.Save(Incremental());
        ASSERT_EQ(manager.GetV1HistorySessions().GetCount(), 1);
        GpwHistorySessionCertify1* first = manager.GetV1HistorySessions()[0];
        const std::string firstPath = Utf8(first->GetSessionFilePath().GetNativePath());
        ASSERT_FALSE(firstPath.empty());
        const int held = ::open(firstPath.c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        std::set<std::string> seen = SessionFiles();
        constexpr int32_t kSaves = 6;
        for (int32_t n = 2; n <= kSaves; ++n) {
            doc.Save(Incremental());
            const std::set<std::string> now = SessionFiles();
            seen.insert(now.begin(), now.end());
            ASSERT_EQ(manager.GetV1HistorySessions().GetCount(), n);
            EXPECT_EQ(now.size(), static_cast<size_t>(n));
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(kSaves)) << "one session file per record";
        EXPECT_EQ(manager.GetV1HistorySessions()[0], first);
        EXPECT_EQ(Utf8(first->GetSessionFilePath().GetNativePath()), firstPath);
        struct stat info {};
        ASSERT_EQ(::fstat(held, &info), 0);
        EXPECT_EQ(info.st_nlink, 1u) << "the first session file was never deleted";
        for (int32_t j = 0; j < kSaves; ++j) {
            const GpwHistorySessionCertify1* part = manager.GetV1HistorySessions()[j];
            EXPECT_EQ(part->GetPrevious(), j == 0 ? nullptr : manager.GetV1HistorySessions()[j - 1]);
            EXPECT_EQ(part->GetStoredDocState(), GpwDocState::kDefault);
            EXPECT_EQ(manager.GetSession(static_cast<size_t>(j) + 1)->GetState(),
                      GpwSessionState::kInWorkflow);
        }
        EXPECT_EQ(manager.GetActiveSession()->GetCertify1().GetPrevious(),
                  manager.GetV1HistorySessions()[kSaves - 1]);

        // The first record changed in memory goes into the next save again:
        // its part reads the new record.
        GAStream(manager.GetV1SessionsArray().Get(0)).GetDict().Remove(GName("Version"));
        doc.Save(Incremental());
        ASSERT_EQ(::fstat(held, &info), 0);
        EXPECT_EQ(info.st_nlink, 0u);
        const GpwHistorySessionCertify1* reread = manager.GetV1HistorySessions()[0];
        EXPECT_NE(Utf8(reread->GetSessionFilePath().GetNativePath()), firstPath);
        EXPECT_EQ(reread->GetStoredDocState(), GpwDocState::kUnverified);
        EXPECT_EQ(manager.GetV1HistorySessions()[1]->GetStoredDocState(), GpwDocState::kDefault);
        ::close(held);

        // A full save writes every record again.
        const std::set<std::string> before = SessionFiles();
        doc.Save(GADocSaveParams(0, filetest::P(folder.Native("keep-full.pdf")), 0, 0));
        const std::set<std::string> after = SessionFiles();
        ASSERT_EQ(after.size(), before.size() + 1);
        for (const std::string& name : after) EXPECT_EQ(before.count(name), 0u) << name;
    }
    doc.Close();
}

// A full save keeps the version-1 history of the file it replaces: the new
// record's Zorvik dictionary lists every earlier record and names the
// files by identities "FID<n>" of the workflow's FileMapping.
TEST_F(GpwSessionManagerTest, FullSaveWritesTheZorvikRecordAndFileIdentities) {
    if (!tooltest::RequireTool("qpdf")) TOOLTEST_ORACLE_UNAVAILABLE("qpdf is missing");
    const std::string path = CertifiedFile("full.pdf", 1, 2);
    const std::string copies[] = {folder.Native("copy1.pdf"), folder.Native("copy2.pdf")};
    std::string source = path;
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        GADoc doc(filetest::P(source));
        {
            GpwSessionManager manager(doc, 1);
            ASSERT_NE(manager.GetActiveSession(), nullptr);
            doc.Save(GADocSaveParams(0, filetest::P(copies[n]), 0, 0));
        }
        doc.Close();
        EXPECT_NE(Tool("qpdf --check '" + copies[n] + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
        GADoc saved(filetest::P(copies[n]));
        {
            GpwSessionManager manager(saved, 1);
            const GADict workflow = manager.GetV1WorkflowDict();
            ASSERT_TRUE(workflow.IsValid());
            const GAObject mapping = workflow.Get(GName("FileMapping"));
            ASSERT_TRUE(mapping.IsValid() && mapping.GetType() == kGADictType);
            EXPECT_EQ(GADict(mapping).GetCount(), n + 1) << "one new identity per full save";
            const std::string fid = "FID" + std::to_string(n);
            EXPECT_TRUE(GADict(mapping).Has(GName(fid.c_str())));
            // The newest session's record holds the Zorvik list of the
            // records before it.
            GpwSession* newest = manager.GetSession(manager.GetSessionCount() - 2);
            EXPECT_TRUE(newest->HasZorvikRecord());
            GBuffer id;
            EXPECT_TRUE(newest->GetZorvikFileID(0, id));
            EXPECT_EQ(std::string(id.GetData(), static_cast<size_t>(id.GetLength())), "FID0");
        }
        saved.Close();
        source = copies[n];
    }
}
