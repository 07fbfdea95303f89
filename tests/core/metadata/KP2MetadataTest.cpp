/*
 * Drives KP2Metadata over real PDF files: a model opens a session at construction, takes a user,
 * certificates and touched zones, and then writes, signs and saves, either in finishWriting or
 * when it is let go. The fixture runs the core layer, whose messages collect in heard, while
 * logged texts are fetched with TakeTexts. Results are checked by comparing file bytes, by
 * rereading with a second, read-only model and, where present, with qpdf and pdfsig. Tests that
 * sign must set credentials first, through UseKey or the host settings. Helper classes start child
 * processes to put file locks and descriptors under strain.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MetadataTestHost.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GRect.h"
#include "base/io/GFileBase.h"
#include "base/platform/PUNIXFileImp.h"
#include "base/platform/PUNIXSystemException.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2User.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "core/metadata/CertificationSettings.h"
#include "core/metadata/KP2Metadata.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/file/GADocSaveParams.h"
#include "support/FileSizeLimit.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/SignedSaveTestSupport.h"
#include "support/ToolTestSupport.h"

using MXCore::KP2Metadata;

namespace {

// Fills the fields every certificate must have.
void Complete(KP2::Certificate& certificate, const std::string& type) {
    // A certificate that lacks a required property such as type_id makes finishWriting fail, so a
    // test that wants its session saved passes its certificate through here first.
    certificate.SetTypeId(type);
    certificate.SetTypeVersion("1");
    certificate.GetTypeDesc().Clear("type " + type);
    certificate.SetImplId("impl." + type);
    certificate.SetImplVersion("1");
    certificate.GetStatementDesc().Clear("checked " + type);
    certificate.GetZones() = {"/All/Pages"};
}

// Standard error is merged into the result because the callers search the text for the tool's
// verdict. The result of RunTool is dropped, so a tool that fails shows itself by the missing
// phrase.
std::string Tool(const std::string& command) {
    std::string out;
    tooltest::RunTool(command + " 2>&1", out);
    return out;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

class KP2MetadataTest : public PdfDocTest {
protected:
    KP2MetadataTest() : PdfDocTest("vandrel-kp2metadata") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        // The layer starts after the base class is set up and stops before the base class is torn
        // down, so it runs within the life of the base fixture.
        layer = std::make_unique<workflowtest::CoreLayerScope>(heard);
        // Texts left over from earlier work are dropped, since several tests compare the exact
        // list of what they caused.
        metadatatest::TakeTexts();
    }
    void TearDown() override {
        layer.reset();
        PdfDocTest::TearDown();
    }

    // Signs with a credential of the signing fixtures; false without them.
    static bool UseKey() {
        // The caller tests the result and skips or fails through the fixtures macro; no setting of
        // the layer has been touched when this returns false.
        if (!signtest::Fixtures::Get().IsReady()) return false;
        // The key file's mode is set to owner-only before use, because a key file that others may
        // read is refused for signing, as a test further down shows with mode 0644.
        const std::string key = signtest::Fixtures::Get().KeyFile("rsa2048");
        ::chmod(key.c_str(), 0600);
        // This local pointer hides the fixture's member of the same name, which a static method
        // could not reach anyway. It needs a running layer: GetInstance gives null once the layer
        // has been stopped.
        GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
        layer->SetSigningKeyFolder(filetest::P(signtest::Fixtures::Get().Path("")));
        layer->SetSigningKeyFileName(GpwCoreLayer::kWorkflowKey, GString("rsa2048.p12"));
        layer->SetSigningKeyPassword(GBuffer("secret"));
        return true;
    }

    // A plain PDF of the engine's making, with pages; its path.
    std::string NewPdf(const std::string& name, int pages = 1) {
        const std::string path = folder.Native(name);
        GODocument doc;
        // The page width matters beyond the layout: a later test looks for the digits 612 in the
        // saved file and alters one of them.
        for (int i = 0; i < pages; ++i) doc.InsertNewPage(i, GRect{0, 0, 612, 792});
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }

    // A PDF whose XMP packet is the given one.
    std::string PdfWithPacket(const std::string& name, const std::string& packet) {
        const std::string path = folder.Native(name);
        GODocument doc;
        doc.InsertNewPage(0, GRect{0, 0, 612, 792});
        // The length is passed along with the data, so the packet does not depend on a terminating
        // zero.
        doc.GetXMPMetadata(true)->SetPacket(GBuffer(packet.data(), static_cast<int>(packet.size())));
        // The packet is set on the metadata object first and must be written into the document
        // before Save, or the file would not carry it.
        doc.GetXMPMetadata(false)->WriteToDocument(doc.GetGADoc());
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }

    // One certified session on the file: a user, a complete certificate of
    // the class, zones touched; written, signed and saved.
    // With byDestructor, the model is only let go.
    bool Certify(const std::string& path, const QString& classId, const std::string& user,
                 bool byDestructor = false) {
        // Measured before the model opens the file, because the new session has to start exactly
        // where the existing bytes end. For a file of 900 bytes the expected start byte is 900.
        const int64_t size = static_cast<int64_t>(filetest::ReadFile(path).size());
        KP2Metadata model(Q(path), true);
        if (!model.isValid() || !model.isWritable()) return false;
        // The session opened at construction starts at the file's end.
        if (model.getActiveSession()->GetStartByte() != size) return false;
        model.addActiveUser()->SetName(user);
        KP2::Certificate* certificate = model.addNewCertificate(classId);
        // An unknown class id gives null. Returning here still lets the model go, so its
        // destructor runs with whatever has been added so far.
        if (!certificate) return false;
        Complete(*certificate, "type." + user);
        model.touchZones({QStringLiteral("/All/Metadata")});
        // With byDestructor the expression is true before finishWriting is reached, and the saving
        // happens as the model leaves scope. The true returned then says nothing about the save,
        // so the caller has to look at the file.
        return byDestructor || model.finishWriting(false);
    }

    // Declared before the layer, which is built with it: members are destroyed in reverse order,
    // so the list outlives the layer.
    std::vector<std::string> heard;
    std::unique_ptr<workflowtest::CoreLayerScope> layer;
};

TEST_F(KP2MetadataTest, ConstructionOpensASessionAtTheFileSize) {
    const std::string path = NewPdf("plain.pdf");
    const qint64 size = static_cast<qint64>(filetest::ReadFile(path).size());
    {
        // The inner scope makes the destructor run before the texts and the file size are checked,
        // so that anything it logged or wrote would be noticed.
        KP2Metadata model(Q(path), false);
        ASSERT_TRUE(model.isValid());
        EXPECT_EQ(model.getType(), MXCore::MetadataType::Certification);
        EXPECT_FALSE(model.isWritable());
        KP2::Session* active = model.getActiveSession();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->GetStartByte(), size);
        EXPECT_EQ(active->GetId(), 1);
        // The list of all sessions includes the active one, while the previous sessions leave it
        // out; hence one against none on a file without history.
        EXPECT_EQ(model.getAllSessions().size(), 1u);
        EXPECT_TRUE(model.getPreviousSessions().empty());
        EXPECT_FALSE(model.hasPreviousSessions());
        EXPECT_TRUE(model.getAllUsers().empty());
        EXPECT_TRUE(model.getAllCertificates().empty());
        EXPECT_FALSE(model.hasProofOfPreflightCertificate());
        EXPECT_FALSE(model.hasValidSignature());
        // The map is handed over to the caller, who has to delete it; the unique_ptr does so.
        std::unique_ptr<MXCore::PrefixMap> map(model.createDefaultMap());
        ASSERT_TRUE(map);
        EXPECT_EQ(map->get("KP2"), QString::fromLatin1(KP2::Constants::kNamespaceURI));
    }
    const QStringList texts = metadatatest::TakeTexts();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(" # ").toStdString();
    EXPECT_EQ(filetest::ReadFile(path).size(), static_cast<size_t>(size))
        << "a read-only model writes nothing";
}

TEST_F(KP2MetadataTest, ClassIdsChooseTheCertificateClass) {
    const std::string path = NewPdf("classes.pdf");
    KP2Metadata model(Q(path), true);
    ASSERT_TRUE(model.isValid());
    // Holds an id, whether a certificate comes of it, and whether that certificate is of the
    // preflight class.
    struct Case {
        const char* id;
        bool made;
        bool preflight;
    };
    // The id is matched exactly: a small first letter or a trailing space is enough to be refused,
    // as "preflight" and "Preflight " show.
    for (const Case& c :
         {Case{"", true, false}, Case{"Preflight", true, true}, Case{"preflight", false, false},
          Case{"Generic", false, false}, Case{"Preflight ", false, false}}) {
        SCOPED_TRACE(c.id);
        KP2::Certificate* made = model.addNewCertificate(QString::fromLatin1(c.id));
        EXPECT_EQ(made != nullptr, c.made);
        // dynamic_cast on a null pointer gives null, so the same line serves the refused ids, for
        // which preflight is false.
        EXPECT_EQ(dynamic_cast<KP2::PreflightCertificate*>(made) != nullptr, c.preflight);
        const QStringList texts = metadatatest::TakeTexts();
        if (c.made) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(" # ").toStdString();
            // Looked at in this branch alone, since made is null in the other one.
            EXPECT_EQ(made->GetSession(), model.getActiveSession());
        } else {
            EXPECT_EQ(texts, QStringList{"KP2 error: Unknown class ID|addNewCertificate"});
        }
    }
    // Two of the five ids made a certificate; a refused id leaves no empty entry behind.
    EXPECT_EQ(model.getAllCertificates().size(), 2u);
    // Not finished: the file stays as it was.
    model.removeProvenatePDF2(false);
}

TEST_F(KP2MetadataTest, AProofOfPreflightTicketJoinsTheNewSession) {
    std::string ticket;
    // Each pair becomes one element in the gwg_preflight namespace, and the elements are joined
    // into the body of the packet's description. Its namespace is declared on the enclosing
    // rdf:Description, so the prefix here and there must agree.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"profile_name", "MagazineAds_1v4"},
                                                          {"profile_creator", "Preflight Tool"},
                                                          {"profile_creator_version", "8.0"},
                                                          {"profile_format_version", "1.4"},
                                                          {"preflight_results", "Success"},
                                                          {"preflight_results_description", "No problems"},
                                                          {"preflight_executed_date", "2024-01-02T03:04:05Z"},
                                                          {"profile_fingerprint", "9f86d081884c7d65"}})
        ticket += "<gwg_preflight:" + name + ">" + value + "</gwg_preflight:" + name + ">";
    const std::string path =
        PdfWithPacket("ticket.pdf", std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                                "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                                "<rdf:Description rdf:about='' xmlns:gwg_preflight='") +
                                        KP2::Constants::kGWGNamespaceURI + "'>" + ticket +
                                        "</rdf:Description></rdf:RDF></x:xmpmeta>");
    // The model is opened read-only, yet the ticket in the packet still turns into a certificate:
    // that happens in memory at construction and needs no right to write.
    KP2Metadata model(Q(path), false);
    ASSERT_TRUE(model.isValid());
    ASSERT_TRUE(model.hasProofOfPreflightCertificate());
    KP2::PreflightCertificate* proof = model.getProofOfPreflightCertificate();
    ASSERT_NE(proof, nullptr);
    // The ticket itself names no session, so the certificate made from it belongs to the one just
    // opened and is the sole certificate of the model.
    EXPECT_EQ(proof->GetSession(), model.getActiveSession());
    EXPECT_EQ(model.getAllCertificates().size(), 1u);
}

TEST_F(KP2MetadataTest, ReadOnlyModelsChangeNothing) {
    const std::string path = NewPdf("readonly.pdf");
    const std::string before = filetest::ReadFile(path);
    {
        KP2Metadata model(Q(path), false);
        ASSERT_TRUE(model.isValid());
        // Changing calls on a read-only model are refused through their return value, and the
        // check for no texts at the end shows that this is not logged as an error.
        EXPECT_EQ(model.addActiveUser(), nullptr);
        EXPECT_EQ(model.addNewCertificate(QString()), nullptr);
        EXPECT_FALSE(model.touchZones({QStringLiteral("/All")}));
        model.removeProvenatePDF2(true);
        // The removal just before had no effect, or the active session would be gone.
        EXPECT_NE(model.getActiveSession(), nullptr);
        // Nothing to save counts as success, so a caller may finish a read-only model without a
        // special case.
        EXPECT_TRUE(model.finishWriting(false));
    }
    EXPECT_EQ(filetest::ReadFile(path), before);
    EXPECT_TRUE(metadatatest::TakeTexts().isEmpty());
}

TEST_F(KP2MetadataTest, SavesAreIncrementalAndSigned) {
    if (!UseKey()) SIGNTEST_REQUIRE_FIXTURES();
    const std::string path = NewPdf("signed.pdf", 2);
    // Kept as the reference for all later revisions: an incremental save may append bytes but must
    // leave these at the front unchanged, because earlier signatures cover them.
    const std::string original = filetest::ReadFile(path);
    ASSERT_TRUE(Certify(path, QString(), "Ann")) << metadatatest::TakeTexts().join(" # ").toStdString();
    const std::string first = filetest::ReadFile(path);
    ASSERT_GT(first.size(), original.size());
    EXPECT_EQ(first.compare(0, original.size(), original), 0) << "the earlier bytes stay as they were";
    // Let go unfinished, the model still writes and signs.
    ASSERT_TRUE(Certify(path, QStringLiteral("Preflight"), "Bob", true));
    // Certify returned true without asking for the result of the save, so the proof that the
    // destructor wrote is in this file: its start, and the two sessions read below.
    const std::string second = filetest::ReadFile(path);
    EXPECT_EQ(second.compare(0, first.size(), first), 0);
    // The streamed part is evaluated when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(heard.empty()) << heard.front();
    filetest::WriteFile(folder.Native("original.pdf"), original);
    if (tooltest::RequireTool("cmp")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("cmp -n " + std::to_string(original.size()) + " '" +
                                          folder.Native("original.pdf") + "' '" + path + "' 2>&1",
                                      out))
            << out;
    }
    if (tooltest::RequireTool("qpdf")) {
        const std::string out = Tool("qpdf --check '" + path + "'");
        EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    }
    if (tooltest::RequireTool("pdfsig")) {
        // With -nocert pdfsig checks the signature but not the certificate behind it, so the
        // verdict does not depend on which authorities the machine trusts.
        const std::string out = Tool("pdfsig -nocert '" + path + "'");
        EXPECT_NE(out.find("Signature is Valid"), std::string::npos) << out;
        // This phrase means that a signature reaches the end of the file. It has to come from the
        // second one, since the first stops where Bob's update begins.
        EXPECT_NE(out.find("Total document signed"), std::string::npos) << out;
    }

    KP2Metadata reread(Q(path), false);
    ASSERT_TRUE(reread.isValid());
    // Rereading opens a third session of its own, which is left out here; the two that remain are
    // Ann's and Bob's, in the order of writing.
    const std::vector<KP2::Session*> sessions = reread.getPreviousSessions();
    ASSERT_EQ(sessions.size(), 2u);
    // The start bytes chain the revisions: Ann's session starts at the size of the plain file and
    // Bob's at the size Ann's save produced.
    EXPECT_EQ(sessions[0]->GetStartByte(), static_cast<int64_t>(original.size()));
    EXPECT_EQ(sessions[1]->GetStartByte(), static_cast<int64_t>(first.size()));
    EXPECT_TRUE(sessions[0]->HasEndTime());
    EXPECT_EQ(sessions[0]->GetZones(), (std::set<std::string>{"/All/Metadata"}));
    ASSERT_EQ(reread.getAllUsers().size(), 2u);
    EXPECT_EQ(reread.getAllUsers()[0]->GetName(), "Ann");
    ASSERT_EQ(reread.getAllCertificates().size(), 2u);
    EXPECT_NE(dynamic_cast<KP2::PreflightCertificate*>(reread.getAllCertificates()[1]), nullptr);
    // Ids go on from the sessions in the file: 1 and 2 are taken, so the session just opened gets
    // 3.
    EXPECT_EQ(reread.getActiveSession()->GetId(), 3);
    EXPECT_EQ(reread.getActiveSession()->GetStartByte(), static_cast<int64_t>(second.size()));
    EXPECT_TRUE(reread.hasValidSignature());
    // Path queries read the data as the layer wrote it, under "KP2".
    std::unique_ptr<MXCore::PrefixMap> map(reread.createDefaultMap());
    // The count is two and not three because the session opened by this reading exists in the
    // model but not in the data of the file.
    EXPECT_EQ(reread.getArrayItemCount("KP2:sessions", map.get()), 2);
    // Array items in these paths count from one, so sessions[2] is Bob's session, the same as
    // sessions[1] in the vector above.
    EXPECT_EQ(reread.getString("KP2:sessions[2]/KP2:start_byte", map.get()).toString(),
              QString::number(first.size()));
}

TEST_F(KP2MetadataTest, AnEarlierUserWithTheSameContactBecomesTheActiveOne) {
    if (!UseKey()) SIGNTEST_REQUIRE_FIXTURES();
    const std::string path = NewPdf("users.pdf");
    ASSERT_TRUE(Certify(path, QString(), "Ann"));
    {
        KP2Metadata model(Q(path), true);
        KP2::User* again = model.addActiveUser();
        // The name is given after the user has been added, so the match with the earlier Ann
        // cannot be made at addActiveUser; it shows in the file that is reread.
        again->SetName("Ann");
        again->GetMessage().Clear("a message is not compared");
        // While a user is active, asking for one again returns the same object and does not add a
        // second.
        EXPECT_EQ(model.addActiveUser(), again);
        // Finishing here fixes the moment of saving. What it achieved is checked from the file
        // below, as two sessions with one user between them.
        model.finishWriting(false);
    }
    KP2Metadata reread(Q(path), false);
    ASSERT_EQ(reread.getPreviousSessions().size(), 2u);
    EXPECT_EQ(reread.getAllUsers().size(), 1u);
    // The same pointer proves that both sessions refer to one user record, not to two records with
    // equal names.
    EXPECT_EQ(reread.getPreviousSessions()[0]->GetUser(), reread.getPreviousSessions()[1]->GetUser());
}

TEST_F(KP2MetadataTest, RemovingTheDataRewritesTheFileWithoutSigning) {
    if (!UseKey()) SIGNTEST_REQUIRE_FIXTURES();
    const std::string path = NewPdf("removed.pdf");
    ASSERT_TRUE(Certify(path, QString(), "Ann"));
    ASSERT_TRUE(Certify(path, QString(), "Bob"));
    {
        KP2Metadata model(Q(path), true);
        // The sessions of Ann and Bob, plus the one this model opened for itself.
        ASSERT_EQ(model.getAllSessions().size(), 3u);
        // With true the data leaves the file when the model finishes. Sessions, users'
        // certificates and the active session are gone from the model at once, before anything is
        // written.
        model.removeProvenatePDF2(true);
        EXPECT_TRUE(model.getAllSessions().empty());
        EXPECT_EQ(model.getActiveSession(), nullptr);
        // The certificates go with their sessions.
        EXPECT_TRUE(model.getAllCertificates().empty());
        // Clears what has been logged so far, because the two refusals that follow are compared as
        // an exact list.
        metadatatest::TakeTexts();
        EXPECT_EQ(model.addNewCertificate(QString()), nullptr);
        EXPECT_FALSE(model.touchZones({QStringLiteral("/All")}));
        // Without an active session these calls log why they were refused, unlike on a read-only
        // model, where the same calls fail silently. The part after the bar names the call.
        EXPECT_EQ(metadatatest::TakeTexts(),
                  (QStringList{"KP2 error: There is no active session.|addNewCertificate",
                               "KP2 error: There is no active session.|touchZones"}));
        EXPECT_TRUE(model.finishWriting(false));
    }
    const std::string file = filetest::ReadFile(path);
    // In a PDF the trailer key /Prev points to an earlier cross-reference section. Its absence
    // shows that the file has one revision, so the removed data does not survive in older bytes.
    EXPECT_EQ(file.find("/Prev"), std::string::npos) << "written anew, without the earlier revisions";
    if (tooltest::RequireTool("qpdf")) {
        const std::string out = Tool("qpdf --check '" + path + "'");
        EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    }
    if (tooltest::RequireTool("pdfsig")) {
        const std::string out = Tool("pdfsig '" + path + "'");
        EXPECT_NE(out.find("does not contain any signatures"), std::string::npos) << out;
    }
    KP2Metadata reread(Q(path), false);
    EXPECT_TRUE(reread.getPreviousSessions().empty());
    EXPECT_TRUE(reread.getAllCertificates().empty());
    EXPECT_FALSE(reread.hasValidSignature());
}

TEST_F(KP2MetadataTest, IndexOperationsKeepTheLastSession) {
    if (!UseKey()) SIGNTEST_REQUIRE_FIXTURES();
    const std::string path = NewPdf("index.pdf");
    ASSERT_TRUE(Certify(path, QString(), "Ann"));
    ASSERT_TRUE(Certify(path, QString(), "Bob"));
    KP2Metadata model(Q(path), true);
    // Indexes count from zero: 0 is Ann's session, 1 is Bob's and 2 is the active one. The two
    // certificates have the indexes 0 and 1.
    ASSERT_EQ(model.getAllSessions().size(), 3u);
    // For 2 the calls ask to remove up to the active session, to strip index 3 and to remove
    // certificate 2. The first would take the active session and the others lie past the end, so
    // nothing changes, and the same holds for 3 and 100.
    for (unsigned long beyond : {2ul, 3ul, 100ul}) {
        model.removeSessionsIncluding(beyond);
        model.stripSessionAt(beyond + 1);
        model.removeCertificateAt(beyond);
    }
    EXPECT_EQ(model.getAllSessions().size(), 3u);
    EXPECT_EQ(model.getAllCertificates().size(), 2u);
    // Stripping keeps the session in its place in the list but takes its user away, so the indexes
    // of the other sessions do not shift.
    model.stripSessionAt(1);
    EXPECT_TRUE(model.getAllSessions()[1]->IsStripped());
    EXPECT_EQ(model.getAllSessions()[1]->GetUser(), nullptr);
    model.removeCertificateAt(0);
    EXPECT_EQ(model.getAllCertificates().size(), 1u);
    // Removes the sessions from the first up to and including the given index. With 0 one session
    // goes and two remain, whose ids stay 2 and 3: ids are not renumbered.
    model.removeSessionsIncluding(0);
    ASSERT_EQ(model.getAllSessions().size(), 2u);
    EXPECT_EQ(model.getAllSessions()[0]->GetId(), 2);
    // The active user stays until it is removed; then a new empty one comes.
    model.addActiveUser()->SetName("Cy");
    // Reads the name back through a second call, which returns the active user and not a fresh
    // one.
    EXPECT_EQ(model.addActiveUser()->GetName(), "Cy");
    model.removeActiveUser();
    EXPECT_TRUE(model.addActiveUser()->GetName().empty());
    EXPECT_TRUE(metadatatest::TakeTexts().isEmpty());
    // Drops the changes made above, so that the destructor has none of them to save.
    model.removeProvenatePDF2(false);
}

// Models on two files certify at once; the PDF engine is used under its
// lock only.
TEST_F(KP2MetadataTest, ConcurrentModelsCertifyTheirFiles) {
    if (!UseKey()) SIGNTEST_REQUIRE_FIXTURES();
    const std::string paths[2] = {NewPdf("left.pdf"), NewPdf("right.pdf", 3)};
    // Each thread writes its own element, and the values are read after both threads are joined,
    // so plain bools need no lock.
    bool certified[2] = {false, false};
    // Both threads wait for each other here, so that the two certifications overlap instead of
    // running one after the other.
    std::latch start(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            certified[i] =
                Certify(paths[i], i == 0 ? QString() : QStringLiteral("Preflight"), i == 0 ? "Ann" : "Bob");
        });
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_TRUE(certified[i]);
        KP2Metadata reread(Q(paths[i]), false);
        // One session per file: neither model has written into the other's file.
        ASSERT_EQ(reread.getPreviousSessions().size(), 1u);
        EXPECT_EQ(reread.getAllUsers()[0]->GetName(), i == 0 ? "Ann" : "Bob");
        EXPECT_TRUE(reread.hasValidSignature());
    }
}

// Starts child processes until it goes, by turns with fork and exec and with
// popen, as the other threads of a server do. From its fork until its exec a
// child shares every open file description of this process; a forked child
// sets itself up for a moment first, as most do.
class ChildSpawner {
public:
    // Waits until the first start has been tried, so that the code after the constructor already
    // runs beside child processes. The thread uses the other members at once, which is why it is
    // declared last: members are built in the order of declaration.
    ChildSpawner() : thread([this] { Run(); }) { first.wait(); }
    // The flag has to be set before the join, as the loop ends by it alone as long as starting
    // works. No child remains afterwards, since both ways of starting wait for their child.
    ~ChildSpawner() {
        stop = true;
        thread.join();
    }
    ChildSpawner(const ChildSpawner&) = delete;
    ChildSpawner& operator=(const ChildSpawner&) = delete;

    int Started() const { return started; }

private:
    void Run() {
        for (int n = 0; !stop; ++n) {
            // Even rounds fork directly and odd rounds use popen, so that both ways of inheriting
            // descriptors occur.
            const bool ran = n % 2 == 0 ? ForkAndExec() : Popen();
            if (ran) ++started;
            // Counted down after the first round even if it failed, and before the return below;
            // otherwise the constructor would wait forever.
            if (n == 0) first.count_down();
            if (!ran) return;
        }
    }

    static bool ForkAndExec() {
        const pid_t child = ::fork();
        // The child leaves through exec or, if that fails, through _exit, which neither runs the
        // parent's exit handlers nor flushes the copied stdio buffers a second time.
        if (child == 0) {
            // Two million nanoseconds, that is two milliseconds. The pause widens the time between
            // fork and exec, in which the child still shares the parent's descriptors whether or
            // not they close on exec.
            const struct timespec setUp = {0, 2000000};
            ::nanosleep(&setUp, nullptr);
            ::execl("/bin/true", "true", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child < 0) return false;
        int status = 0;
        // A signal can interrupt the wait, so it is repeated; without reaping, each child would
        // stay behind as a zombie.
        while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
        }
        return true;
    }

    static bool Popen() {
        // The letter e makes the pipe's own descriptor close on exec, so that children started by
        // other threads do not keep it.
        FILE* out = ::popen("true", "re");
        return out != nullptr && ::pclose(out) != -1;
    }

    // Atomic because the destructor sets it in one thread while the loop reads it in another; the
    // counter below is shared in the same way.
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::latch first{1};
    std::thread thread;
};

// A child forked now that waits before its exec until it is let go: it
// holds every open file description of this process meanwhile.
class WaitingChild {
public:
    WaitingChild() {
        int ends[2];
        // Close-on-exec matters here: a child that another thread forks meanwhile also gets a copy
        // of the write end, and the waiting child would not see the end of the pipe while that
        // copy stayed open. If the pipe fails, child stays -1 and Started says so.
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        child = ::fork();
        // The child first closes its own copy of the write end. If it kept that copy, its read
        // below could not reach the end of the pipe and it would wait for itself.
        if (child == 0) {
            ::close(ends[1]);
            char go = 0;
            // No byte is ever sent. The read returns 0 once the last write end is closed, and that
            // is the signal to go on; a return of -1 by interruption repeats it.
            while (::read(ends[0], &go, 1) == -1 && errno == EINTR) {
            }
            ::execl("/bin/true", "true", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[0]);
        // The parent keeps the write end alone; holding it open is what keeps the child waiting.
        release = ends[1];
    }
    // The write end is closed before the wait. The other way round the two processes would wait
    // for each other: the child for the end of the pipe and the parent for the child.
    ~WaitingChild() {
        ::close(release);
        int status = 0;
        if (child > 0)
            while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
            }
    }
    WaitingChild(const WaitingChild&) = delete;
    WaitingChild& operator=(const WaitingChild&) = delete;

    bool Started() const { return child > 0; }

private:
    pid_t child = -1;
    int release = -1;
};

// The failures of the jobs of several threads, each with the engine's code
// and text.
class FailureList {
public:
    // The job runs without the lock, so jobs of different threads really overlap; the lock is
    // taken only to add a failure. Both a false result and a GException end up as a text, the
    // latter with its code, for example "certified save: " followed by code and message.
    void Run(const std::string& what, const std::function<bool()>& job) {
        std::string why = "returned false";
        try {
            if (job()) return;
        } catch (const GException& e) {
            why = std::to_string(e.GetCode()) + " " + workflowtest::Utf8(e.GetMessageText());
        }
        std::lock_guard<std::mutex> hold(lock);
        texts.push_back(what + ": " + why);
    }
    // Moves the collected texts out under the lock. It is called once, after the threads that add
    // to the list have been joined.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> hold(lock);
        return std::move(texts);
    }

private:
    std::mutex lock;
    std::vector<std::string> texts;
};

// New documents, incremental saves in place and certified saves on eight
// threads while another thread keeps starting child processes: a lock the
// engine let go is never held on by a child, so no open of the same file
// after it is refused.
TEST_F(KP2MetadataTest, ConcurrentJobsBesideChildProcesses) {
    if (!UseKey()) SIGNTEST_REQUIRE_FIXTURES();
    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    // Every thread gets two files of its own, so a refused open cannot come from a neighbour
    // thread and points to a lock that outlived its holder.
    std::vector<std::string> saved, certified;
    for (int i = 0; i < kThreads; ++i) {
        saved.push_back(NewPdf("saved" + std::to_string(i) + ".pdf"));
        certified.push_back(NewPdf("certified" + std::to_string(i) + ".pdf"));
    }
    FailureList failures;
    {
        // Declared before the threads in this scope, so the children keep starting until all jobs
        // are joined and the count has been read.
        ChildSpawner children;
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                const size_t at = static_cast<size_t>(i);
                start.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round) {
                    // Four documents are made in a round and the first of them is saved, over the
                    // file the thread wrote in the round before.
                    for (int n = 0; n < 4; ++n)
                        failures.Run("new document", [&] {
                            GODocument doc;
                            doc.InsertNewPage(0, GRect{0, 0, 612, 792});
                            if (n == 0)
                                doc.Save(GADocSaveParams(
                                    0, filetest::P(folder.Native("new" + std::to_string(i) + ".pdf")), 0, 0));
                            return true;
                        });
                    for (int n = 0; n < 3; ++n)
                        failures.Run("incremental save in place", [&] {
                            // The document is opened anew each time, so the open needs the lock
                            // that the previous round's document has just given up. A child still
                            // holding that lock would turn into a failure here.
                            GODocument doc(filetest::P(saved[at]));
                            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
                            return true;
                        });
                    // Each round adds another session to the same file, so after four rounds it
                    // has been certified four times in a row.
                    failures.Run("certified save", [&] {
                        return Certify(certified[at], QString(), "User" + std::to_string(i));
                    });
                }
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_GT(children.Started(), 0);
    }
    // Comparing with an empty list instead of asking for its size prints the failures themselves,
    // together with what the layer told.
    EXPECT_EQ(failures.Take(), std::vector<std::string>{}) << testing::PrintToString(heard);
    for (int i = 0; i < kThreads; ++i) {
        const std::string& path = certified[static_cast<size_t>(i)];
        KP2Metadata reread(Q(path), false);
        EXPECT_TRUE(reread.hasValidSignature()) << path;
    }
    if (tooltest::RequireTool("qpdf")) {
        for (const std::vector<std::string>* files : {&saved, &certified})
            for (const std::string& path : *files) {
                const std::string out = Tool("qpdf --check '" + path + "'");
                EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
            }
    }
}

// The locks of two separate opens of one file beside a thread that keeps
// starting child processes, and beside a child that waits before its exec:
// a write lock excludes every other open, read locks exclude writers only,
// and once the holder has closed the file the next open gets it.
TEST_F(KP2MetadataTest, ConcurrentChildProcessesLeaveLocksOfSeparateOpensExclusive) {
    const GPathName path = filetest::P(Write("locked.dat", "held"));
    using LockedFile = GFileBase<PUNIXFileImp>;
    // The reading mode takes a shared lock and the writing mode an exclusive one, as the table of
    // cases below spells out.
    constexpr int32_t kReading = LockedFile::kRead;
    constexpr int32_t kWriting = LockedFile::kRead | LockedFile::kWrite;
    struct Case {
        int32_t first;
        int32_t second;
        bool refused;
    };
    // Each case opens the file in the first mode, keeps it open and tries the second. Of the four
    // pairs, two readers are the one that must be let through.
    const Case cases[] = {
        {kWriting, kReading, true},
        {kWriting, kWriting, true},
        {kReading, kWriting, true},
        {kReading, kReading, false},
    };
    // Whether an open of the file with the mode is refused for a lock.
    auto refusedOpen = [&](int32_t mode) {
        // A separate object means a separate open of the file. It is destroyed on leaving, so a
        // successful try does not itself hold the lock for the next one.
        LockedFile file(path, false);
        try {
            file.OpenWith(mode);
        } catch (const PUNIXSystemException& e) {
            // Both error numbers are the usual answers for a lock held by someone else. Another
            // error would say nothing about locks, so it is thrown on and fails the test.
            if (e.GetErrorNumber() == EAGAIN || e.GetErrorNumber() == EACCES) return true;
            throw;
        }
        return false;
    };
    constexpr int kRounds = 300;
    ChildSpawner children;
    for (int round = 0; round < kRounds; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << ", modes " << c.first << " then " << c.second);
            {
                LockedFile holder(path, false);
                ASSERT_NO_THROW(holder.OpenWith(c.first));
                // Declared after the holder, so it is destroyed first: the child stays alive
                // through all the checks in this scope, including those after Close.
                std::optional<WaitingChild> waiting;
                // Rounds 0, 50, 100, 150, 200 and 250 use the waiting child, once per case, which
                // makes 24 of them. In the other rounds the children of the spawner meet the lock
                // by chance of timing.
                if (round % 50 == 0) {
                    waiting.emplace();
                    ASSERT_TRUE(waiting->Started());
                }
                // Both opens belong to this one process. Classic record locks are owned by the
                // process and would not conflict here, so the expected refusals need locks that
                // tell separate opens apart.
                ASSERT_EQ(refusedOpen(c.second), c.refused);
                // The waiting child still has a copy of the holder's descriptor. A lock tied to
                // the open file description would last as long as that copy, so closing has to
                // give the lock up and not just drop the descriptor.
                holder.Close();
                // A child forked while the lock was held has it no more.
                ASSERT_FALSE(refusedOpen(kWriting));
                // Asks the same by the file's native path, without an open that tries the lock
                // first.
                ASSERT_FALSE(PUNIXFileImp::IsLockedElsewhere(path.GetNativeBytes()));
            }
            // Checked again once the holder and the waiting child are gone, so that the next case
            // starts with a free file.
            ASSERT_FALSE(refusedOpen(kWriting));
        }
    }
    EXPECT_GT(children.Started(), 0);
}

// Every descriptor an open document, a writable model or a locked file
// holds closes on exec: no program a host starts keeps one.
TEST_F(KP2MetadataTest, DescriptorsOfOpenFilesCloseOnExec) {
    const std::string path = NewPdf("open.pdf");
    const std::string modelled = NewPdf("model.pdf");
    const GPathName locked = filetest::P(Write("locked.dat", "held"));
    // Taken after the files have been written, so that the difference shows what the objects
    // opened below hold.
    const std::set<int> before = filetest::OpenDescriptors();
    GODocument fresh;
    fresh.InsertNewPage(0, GRect{0, 0, 612, 792});
    GODocument opened(filetest::P(path));
    KP2Metadata model(Q(modelled), true);
    ASSERT_TRUE(model.isWritable());
    GFileBase<PUNIXFileImp> held(locked, false);
    // The file is opened for reading and writing and stays open until the end of the test, like
    // the documents and the model above.
    held.OpenWith(PUNIXFileImp::kRead | PUNIXFileImp::kWrite);
    int added = 0;
    // The list names descriptors that are new since before and would pass through exec; added
    // receives how many new ones were looked at.
    EXPECT_EQ(filetest::InheritedSince(before, added), std::vector<std::string>{});
    // The opened document, the model and the locked file account for at least three. Without this
    // bound the empty list above would also pass if no descriptor had been seen.
    EXPECT_GE(added, 3);
}

// A failed signing leaves the file as it was: the unsigned update the
// engine writes in its place is cut off again.
TEST_F(KP2MetadataTest, AFailedSigningLeavesTheFileAsItWas) {
    const std::string path = NewPdf("unsigned.pdf");
    const std::string before = filetest::ReadFile(path);
    // Points the layer to a key file that does not exist, so that the data can be written but the
    // signing step must fail.
    GpwCoreLayer::GetInstance()->SetSigningKeyFolder(folder.Path());
    GpwCoreLayer::GetInstance()->SetSigningKeyFileName(GpwCoreLayer::kWorkflowKey, GString("missing.p12"));
    {
        KP2Metadata model(Q(path), true);
        Complete(*model.addNewCertificate(QString()), "t");
        EXPECT_FALSE(model.finishWriting(false));
        // After the failure the model is no longer writable, which keeps its destructor from
        // trying to save again. The file is therefore compared after the scope has ended.
        EXPECT_FALSE(model.isWritable());
    }
    EXPECT_EQ(filetest::ReadFile(path), before);
    EXPECT_FALSE(heard.empty()) << "the signing failure is told";
}

// A finishWriting that fails saves nothing, and neither does the
// destructor afterwards: no half-written, unsigned packet reaches the file.
TEST_F(KP2MetadataTest, AFailedFinishSavesNothingLater) {
    const std::string path = NewPdf("incomplete.pdf");
    const std::string before = filetest::ReadFile(path);
    {
        KP2Metadata model(Q(path), true);
        // Required fields missing: ending the session fails.
        ASSERT_NE(model.addNewCertificate(QString()), nullptr);
        EXPECT_FALSE(model.finishWriting(false));
        // The certificate has no field set; the message names type_id, the property found missing,
        // and after the bar the call that failed.
        EXPECT_EQ(metadatatest::TakeTexts(),
                  QStringList{"KP2 error: A required property is absent or empty : type_id|finishWriting"});
        // The failed finish takes the right to write away, and the comparison after the scope
        // shows that letting the model go adds nothing.
        EXPECT_FALSE(model.isWritable());
    }
    EXPECT_EQ(filetest::ReadFile(path), before);
}

// A certified save that the engine refuses logs the engine's code and text,
// so that a host tells a full disk from a lock conflict or a damaged file:
// here a file size limit that the update does not fit.
TEST_F(KP2MetadataTest, AFailedSaveLogsTheEnginesCodeAndText) {
    if (!UseKey()) SIGNTEST_REQUIRE_FIXTURES();
    const std::string path = NewPdf("limited.pdf");
    const std::string before = filetest::ReadFile(path);
    {
        KP2Metadata model(Q(path), true);
        ASSERT_TRUE(model.isValid() && model.isWritable());
        model.addActiveUser()->SetName("Ann");
        Complete(*model.addNewCertificate(QString()), "t");
        // Clears the texts of the preparation, so that what is searched below was logged by the
        // save or by the model's end.
        metadatatest::TakeTexts();
        // Allows 64 bytes more than the present file: its own content fits, but the signed update
        // does not. The limit is destroyed before the model, so a destructor that tried to save
        // once more would succeed, and the comparison at the end would show it.
        filetest::FileSizeLimit limit(before.size() + 64);
        EXPECT_FALSE(model.finishWriting(false));
    }
    const QStringList texts = metadatatest::TakeTexts();
    // The path is escaped because it may contain characters with a meaning in patterns. The rest
    // asks for a five-digit code beginning with 4 and for the system's own text for an exceeded
    // file size.
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        QRegularExpression::escape("PDF library error happened when saving XMP metadata: %1|" + Q(path)) +
        " \\(4\\d{4}: .*File too large\\)"));
    bool told = false;
    // Other texts may be logged around the expected one, so one matching line among them is
    // enough.
    for (const QString& text : texts) told = told || line.match(text).hasMatch();
    EXPECT_TRUE(told) << texts.join("\n").toStdString();
    EXPECT_EQ(filetest::ReadFile(path), before);
}

// An invalid model over a writable PDF saves nothing when it goes.
TEST_F(KP2MetadataTest, InvalidModelsSaveNothing) {
    // The packet is well-formed XML in the right namespace, but its sessions are not in the shape
    // the model accepts. The PDF itself opens, so the failure comes from the data and not from the
    // file.
    const std::string bad = PdfWithPacket(
        "baddata.pdf", std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                   "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                   "<rdf:Description rdf:about='' xmlns:KP2='") +
                           KP2::Constants::kNamespaceURI +
                           "'><KP2:sessions><rdf:Bag><rdf:li rdf:parseType='Resource'><KP2:session_id>1"
                           "</KP2:session_id></rdf:li></rdf:Bag></KP2:sessions></rdf:Description></rdf:RDF>"
                           "</x:xmpmeta>");
    const std::string before = filetest::ReadFile(bad);
    {
        KP2Metadata model(Q(bad), true);
        EXPECT_FALSE(model.isValid());
        // Writing was asked for and the file would permit it; being invalid is what withdraws it.
        EXPECT_FALSE(model.isWritable());
        const QStringList texts = metadatatest::TakeTexts();
        ASSERT_EQ(texts.size(), 1) << texts.join(" # ").toStdString();
        EXPECT_TRUE(texts[0].startsWith("KP2 error: A property is of the wrong type"))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[0].endsWith("|KP2Metadata"));
        // A failed construction leaves no half-read sessions behind: the list is empty and there
        // is no active session.
        EXPECT_TRUE(model.getAllSessions().empty());
        EXPECT_EQ(model.getActiveSession(), nullptr);
    }
    EXPECT_EQ(filetest::ReadFile(bad), before);

    const std::string text = Write("notes.pdf", "not a PDF at all\n");
    // The outcome must not depend on the mode: a file that is no PDF makes the model invalid
    // whether or not writing was requested.
    for (bool writable : {false, true}) {
        KP2Metadata model(Q(text), writable);
        EXPECT_FALSE(model.isValid());
        const QStringList texts = metadatatest::TakeTexts();
        ASSERT_FALSE(texts.isEmpty());
        // Only the last text is compared, because the failed opening may log texts of its own
        // before the model adds its line.
        EXPECT_TRUE(texts.last().startsWith("KP2 error: ")) << texts.last().toStdString();
        EXPECT_TRUE(texts.last().endsWith("|KP2Metadata")) << texts.last().toStdString();
        // An invalid model can still be asked: pointers come back null, lists empty and changes
        // refused.
        EXPECT_EQ(model.getRoot(), nullptr);
        EXPECT_EQ(model.addNewCertificate(QString()), nullptr);
        EXPECT_FALSE(model.touchZones({QStringLiteral("/All")}));
        EXPECT_TRUE(model.getAllSessions().empty());
        EXPECT_FALSE(model.hasValidSignature());
    }
    EXPECT_EQ(filetest::ReadFile(text), "not a PDF at all\n");

    KP2Metadata empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.getActiveSession(), nullptr);
    // A model made without a file has nothing to save, which counts as success, just as for a
    // read-only model.
    EXPECT_TRUE(empty.finishWriting(false));
}

// The host's road: the credentials come from CertificationSettings, the
// core layer's own being unset, and the history is read back through the
// exported records.
class KP2HostSettingsTest : public KP2MetadataTest {
protected:
    void TearDown() override {
        // The settings outlive a single test, so they are reset here, before the base class stops
        // the layer; otherwise the next test would start with these credentials.
        MXCore::CertificationSettings::ResetSettings();
        KP2MetadataTest::TearDown();
    }

    // The signing fixtures' self-signed credential, trusted as an anchor
    // or by its pin; false without the fixtures.
    static bool HostSettings(MXCore::CertificationSettings::Settings& settings, bool pinned = false) {
        // Fills the given settings but does not put them in force; the test does that itself with
        // SetSettings, at the moment it wants to examine.
        if (!signtest::Fixtures::Get().IsReady()) return false;
        ::chmod(signtest::Fixtures::Get().KeyFile("rsa2048").c_str(), 0600);
        settings.signingKeyFolder = Q(signtest::Fixtures::Get().Path(""));
        settings.workflowKeyFileName = QStringLiteral("rsa2048.p12");
        settings.signingKeyPassword = "secret";
        const QByteArray pem =
            QByteArray::fromStdString(filetest::ReadFile(signtest::Fixtures::Get().Path("rsa2048.pem")));
        if (pinned) {
            // A pin is the SHA-256 digest of the certificate in binary form. The first line of the
            // PEM text is cut off, then everything from the END line on, the line breaks are
            // removed, and the decoded Base64 is hashed.
            QByteArray body = pem;
            body = body.mid(body.indexOf('\n') + 1);
            body = body.left(body.indexOf("-----END"));
            settings.pinnedCertificates = {QCryptographicHash::hash(
                QByteArray::fromBase64(body.replace('\n', "")), QCryptographicHash::Sha256)};
        } else {
            // As an anchor the certificate goes in whole, as PEM text, and the list of pins stays
            // empty; the two ways of trust are tested one at a time.
            settings.trustedCertificates = {pem};
        }
        return true;
    }

    // One session written through the exported calls only.
    static bool CertifyAsHost(const std::string& path, const QString& user, const QString& change) {
        KP2Metadata model(Q(path), true);
        if (!model.isValid()) return false;
        // The steps depend on each other from left to right: the contact, then the edit, then the
        // save. The first one that fails ends the chain and makes the result false. The mail
        // address is built from the user's name in small letters.
        return model.setActiveUserContact(user, user.toLower() + QStringLiteral("@example.org")) &&
               model.recordEdit(change, {QStringLiteral("/All/Pages")}) && model.finishWriting(false);
    }
};

// Certified through the host's settings: qpdf accepts the file, pdfsig calls
// the audit trail valid and the history reads the session in the workflow
// with its user and edit record; one changed byte of the first revision
// makes every recorded session corrupt and the signature invalid.
TEST_F(KP2HostSettingsTest, AHostCertifiesAndLearnsOfAnOutsideChange) {
    // Unlike the tests above, which skip single checks, this one needs both tools before it
    // starts, because their verdicts are half of what it compares.
    const bool tools = tooltest::RequireTool("qpdf") && tooltest::RequireTool("pdfsig");
    if (!tools) TOOLTEST_ORACLE_UNAVAILABLE("qpdf or pdfsig is missing");
    for (bool pinned : {false, true}) {
        SCOPED_TRACE(pinned ? "pinned" : "anchor");
        // Empties the layer's own key folder, so that a successful signing can be put down to the
        // host's settings.
        GpwCoreLayer::GetInstance()->SetSigningKeyFolder(GPathName());
        MXCore::CertificationSettings::Settings settings;
        if (!HostSettings(settings, pinned)) SIGNTEST_REQUIRE_FIXTURES();
        ASSERT_TRUE(MXCore::CertificationSettings::SetSettings(settings));
        EXPECT_TRUE(MXCore::CertificationSettings::HasSigningKey());
        const std::string path = NewPdf(pinned ? "pinned.pdf" : "host.pdf");
        // The size of the first revision, against which the position of the changed byte is
        // checked below.
        const int64_t original = static_cast<int64_t>(filetest::ReadFile(path).size());
        ASSERT_TRUE(CertifyAsHost(path, QStringLiteral("Ann"), QStringLiteral("Trimmed page 1")))
            << metadatatest::TakeTexts().join(" # ").toStdString();
        EXPECT_NE(Tool("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
        EXPECT_NE(Tool("pdfsig '" + path + "'").find("Signature is Valid"), std::string::npos);

        KP2Metadata reread(Q(path), false);
        EXPECT_EQ(reread.auditTrailState(), KP2Metadata::AuditTrailState::Valid);
        QList<KP2Metadata::SessionRecord> sessions = reread.readSessionHistory();
        // Two records for one certified session: the history begins with the document as it was
        // before the workflow, and the session follows it.
        ASSERT_EQ(sessions.size(), 2) << metadatatest::TakeTexts().join(" # ").toStdString();
        EXPECT_EQ(sessions[0].title, "Original document");
        EXPECT_EQ(sessions[0].state, KP2Metadata::SessionState::NotInWorkflow);
        EXPECT_EQ(sessions[1].state, KP2Metadata::SessionState::InWorkflow);
        EXPECT_EQ(sessions[1].userName, "Ann");
        EXPECT_EQ(sessions[1].userEmail, "ann@example.org");
        EXPECT_EQ(sessions[1].changes, QStringList{"Trimmed page 1"});
        EXPECT_EQ(sessions[1].zones, QStringList{"/All/Pages"});
        EXPECT_TRUE(sessions[1].startTime.isValid());
        EXPECT_TRUE(sessions[1].endTime.isValid());

        // One byte inside the first revision, outside the workflow.
        std::string bytes = filetest::ReadFile(path);
        // The page width from NewPdf: changing its last digit turns 612 into 613. The length stays
        // the same, so the offsets in the file still fit and the content is the one thing that
        // differs.
        const size_t at = bytes.find("612");
        // Also fails if the digits are not found, as npos is greater than any size.
        ASSERT_LT(at, static_cast<size_t>(original));
        bytes[at + 2] = '3';
        filetest::WriteFile(path, bytes);
        // The model was built before the change, and still reports it: the state and the history
        // are worked out from the bytes now in the file.
        EXPECT_EQ(reread.auditTrailState(), KP2Metadata::AuditTrailState::DoesNotVerify);
        sessions = reread.readSessionHistory();
        ASSERT_EQ(sessions.size(), 2);
        EXPECT_EQ(sessions[1].state, KP2Metadata::SessionState::Corrupt);
        EXPECT_EQ(Tool("pdfsig '" + path + "'").find("Signature is Valid"), std::string::npos);
    }
}

// Settings given before the certification layer starts hold once it runs,
// and across its stop and a new start.
TEST_F(KP2HostSettingsTest, SettingsGivenBeforeTheStartHold) {
    MXCore::CertificationSettings::Settings settings;
    if (!HostSettings(settings)) SIGNTEST_REQUIRE_FIXTURES();
    // Stops the layer that SetUp started. The settings are then given while no instance exists, so
    // they must be kept somewhere other than in the layer.
    layer.reset();
    ASSERT_EQ(GpwCoreLayer::GetInstance(), nullptr);
    ASSERT_TRUE(MXCore::CertificationSettings::SetSettings(settings));
    // The settings are given once, before the loop. The first round shows that a starting layer
    // takes them over, and the second that stopping it did not lose them.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        layer = std::make_unique<workflowtest::CoreLayerScope>(heard);
        const std::string path = NewPdf("early" + std::to_string(start) + ".pdf");
        EXPECT_TRUE(CertifyAsHost(path, QStringLiteral("Ann"), QStringLiteral("Edit")))
            << metadatatest::TakeTexts().join(" # ").toStdString();
        EXPECT_EQ(KP2Metadata(Q(path), false).auditTrailState(), KP2Metadata::AuditTrailState::Valid);
        layer.reset();
    }
    // Starts a layer again, so that TearDown meets the same state as after the other tests.
    layer = std::make_unique<workflowtest::CoreLayerScope>(heard);
}

// An update appended by another program, outside the workflow, reads as a
// session edited outside it after the sealed one, which stays intact; the
// audit trail no longer covers the whole file, for pdfsig neither.
TEST_F(KP2HostSettingsTest, AnUpdateOutsideTheWorkflowReadsEditedOutside) {
    GpwCoreLayer::GetInstance()->SetSigningKeyFolder(GPathName());
    MXCore::CertificationSettings::Settings settings;
    if (!HostSettings(settings)) SIGNTEST_REQUIRE_FIXTURES();
    ASSERT_TRUE(MXCore::CertificationSettings::SetSettings(settings));
    const std::string path = NewPdf("updated.pdf");
    ASSERT_TRUE(CertifyAsHost(path, QStringLiteral("Ann"), QStringLiteral("Trimmed page 1")));
    {
        // Uses the PDF engine directly, without a model, so the update carries no session and no
        // signature. Saving incrementally keeps the signed bytes as they were.
        GODocument document(filetest::P(path));
        document.InsertNewPage(1, GRect{0, 0, 612, 792});
        document.Save(GADocSaveParams(GADocSaveParams::kIncremental));
    }
    KP2Metadata reread(Q(path), false);
    // The signature still fits the bytes it covers, but the file goes on after them. That is a
    // different state from DoesNotVerify, which a change inside the covered bytes gives.
    EXPECT_EQ(reread.auditTrailState(), KP2Metadata::AuditTrailState::UpdatedAfter);
    const QList<KP2Metadata::SessionRecord> sessions = reread.readSessionHistory();
    // The original document, Ann's session and the update after it, in the order of their place in
    // the file.
    ASSERT_EQ(sessions.size(), 3);
    // The sealed session is intact; the update after it is recorded
    // afterwards as edited outside.
    EXPECT_EQ(sessions[1].userName, "Ann");
    EXPECT_EQ(sessions[1].state, KP2Metadata::SessionState::InWorkflow);
    EXPECT_EQ(sessions[2].state, KP2Metadata::SessionState::EditedOutside);
    // Nobody recorded a contact for this update, so the history has no name to give.
    EXPECT_TRUE(sessions[2].userName.isEmpty());
    if (tooltest::RequireTool("pdfsig")) {
        EXPECT_EQ(Tool("pdfsig '" + path + "'").find("Total document signed"), std::string::npos);
    }
}

// Without a key, or with a key file others may read, nothing is saved and
// the log says why.
TEST_F(KP2HostSettingsTest, WithoutAUsableKeyNothingIsSaved) {
    GpwCoreLayer::GetInstance()->SetSigningKeyFolder(GPathName());
    MXCore::CertificationSettings::Settings settings;
    if (!HostSettings(settings)) SIGNTEST_REQUIRE_FIXTURES();
    const std::string key = signtest::Fixtures::Get().KeyFile("rsa2048");
    struct Case {
        const char* name;
        bool set;
        mode_t mode;
        const char* told;
    };
    // The first case gives no settings at all; the second gives complete ones but lets the group
    // and others read the key file, which is mode 0644.
    for (const Case& c : {Case{"no key", false, 0600, "no audit-trail signing key is set"},
                          Case{"readable key", true, 0644, ""}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from no settings, so nothing of an earlier case can supply a key.
        MXCore::CertificationSettings::ResetSettings();
        if (c.set) {
            ASSERT_TRUE(MXCore::CertificationSettings::SetSettings(settings));
        }
        // The answer tells whether a key is configured, not whether it can be used: in the second
        // case it is true although signing will be refused for the file's mode.
        EXPECT_EQ(MXCore::CertificationSettings::HasSigningKey(), c.set);
        ::chmod(key.c_str(), c.mode);
        const std::string path = NewPdf("unsigned.pdf");
        const std::string before = filetest::ReadFile(path);
        metadatatest::TakeTexts();
        heard.clear();
        EXPECT_FALSE(CertifyAsHost(path, QStringLiteral("Ann"), QStringLiteral("Edit")));
        const QString texts = metadatatest::TakeTexts().join(" # ");
        EXPECT_TRUE(texts.contains(QLatin1String(c.told))) << texts.toStdString();
        // The reason may arrive as a logged text or through the layer's messages; one of the two
        // has to have something.
        EXPECT_TRUE(!texts.isEmpty() || !heard.empty());
        // The key's password must not leak into what is reported, so both channels are searched
        // for it.
        EXPECT_FALSE(texts.contains(QLatin1String("secret"))) << texts.toStdString();
        for (const std::string& told : heard) EXPECT_EQ(told.find("secret"), std::string::npos) << told;
        EXPECT_EQ(filetest::ReadFile(path), before);
        KP2Metadata reread(Q(path), false);
        const QList<KP2Metadata::SessionRecord> sessions = reread.readSessionHistory();
        // The failed session left no trace: the history holds the original document alone and
        // there is no audit trail.
        ASSERT_EQ(sessions.size(), 1);
        EXPECT_EQ(sessions[0].title, "Original document");
        EXPECT_EQ(sessions[0].state, KP2Metadata::SessionState::NotInWorkflow);
        EXPECT_EQ(reread.auditTrailState(), KP2Metadata::AuditTrailState::None);
    }
    ::chmod(key.c_str(), 0600);
}

// A certificate that cannot be read or a pin that is no SHA-256 digest is
// refused and the settings in force stay.
TEST_F(KP2HostSettingsTest, UnreadableTrustIsRefused) {
    MXCore::CertificationSettings::Settings good;
    if (!HostSettings(good)) SIGNTEST_REQUIRE_FIXTURES();
    // These settings must be in force first, so that a refusal has something to leave in place.
    ASSERT_TRUE(MXCore::CertificationSettings::SetSettings(good));
    metadatatest::TakeTexts();
    struct Case {
        QList<QByteArray> anchors;
        QList<QByteArray> pins;
        const char* told;
    };
    // In the second case the first pin has the 32 bytes of a SHA-256 digest and the second has 31,
    // so the message has to name number 2; the numbers count from one.
    for (const Case& c : {Case{{"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"},
                               {},
                               "trusted certificate 1 cannot be read (10004: Decoding error"},
                          Case{{}, {QByteArray(32, 'x'), QByteArray(31, 'x')}, "pinned certificate 2"}}) {
        SCOPED_TRACE(c.told);
        MXCore::CertificationSettings::Settings bad;
        // The refused set also names another folder, and gives no key file name. If any part of it
        // were taken over before the check, the key file asked for below would differ.
        bad.signingKeyFolder = QStringLiteral("/elsewhere");
        bad.trustedCertificates = c.anchors;
        bad.pinnedCertificates = c.pins;
        EXPECT_FALSE(MXCore::CertificationSettings::SetSettings(bad));
        const QStringList texts = metadatatest::TakeTexts();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains(QLatin1String(c.told))) << texts[0].toStdString();
        // The file name is still the one from the good settings, so the refusal came before
        // anything was changed.
        EXPECT_EQ(GpwCoreLayer::GetInstance()->GetSigningKeyFile(GpwCoreLayer::kWorkflowKey).GetName(),
                  GString("rsa2048.p12"));
    }
}

// Hosts certify documents on several threads while another thread gives the
// settings again and again: every save signs with a whole set of them.
TEST_F(KP2HostSettingsTest, ConcurrentHostsCertifyWhileSettingsChange) {
    GpwCoreLayer::GetInstance()->SetSigningKeyFolder(GPathName());
    MXCore::CertificationSettings::Settings settings;
    if (!HostSettings(settings)) SIGNTEST_REQUIRE_FIXTURES();
    ASSERT_TRUE(MXCore::CertificationSettings::SetSettings(settings));
    constexpr int kThreads = 3;
    std::vector<std::string> paths;
    for (int i = 0; i < kThreads; ++i) paths.push_back(NewPdf("job" + std::to_string(i) + ".pdf"));
    bool certified[kThreads] = {};
    // One more than the certifying threads, because the thread that gives the settings starts
    // together with them.
    std::latch start(kThreads + 1);
    // Counted down once by each certifying thread, after its save, so that the settings keep being
    // given until the last save is over.
    std::latch done(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            certified[i] = CertifyAsHost(paths[static_cast<size_t>(i)], QStringLiteral("User%1").arg(i),
                                         QStringLiteral("Edit %1").arg(i));
            done.count_down();
        });
    threads.emplace_back([&] {
        start.arrive_and_wait();
        // try_wait does not block, so the loop goes on giving settings. It may return false once
        // more after the count has reached zero, which costs one extra round.
        while (!done.try_wait()) {
            // The same values are given each time, so a failed save could not be blamed on
            // different credentials but on the moment of replacing them.
            MXCore::CertificationSettings::SetSettings(settings);
            // Asked right after the replacement, while the other threads are signing: a set that
            // was put in place piece by piece could be seen here without its key.
            EXPECT_TRUE(MXCore::CertificationSettings::HasSigningKey());
        }
    });
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(certified[i]);
        KP2Metadata reread(Q(paths[static_cast<size_t>(i)]), false);
        EXPECT_EQ(reread.auditTrailState(), KP2Metadata::AuditTrailState::Valid);
        const QList<KP2Metadata::SessionRecord> sessions = reread.readSessionHistory();
        ASSERT_EQ(sessions.size(), 2);
        EXPECT_EQ(sessions[1].state, KP2Metadata::SessionState::InWorkflow);
        // Each file carries the edit of its own thread, for instance "Edit 1" in the second one,
        // so the sessions have not been mixed up.
        EXPECT_EQ(sessions[1].changes, QStringList{QStringLiteral("Edit %1").arg(i)});
    }
}

}  // namespace
