/*
 * Tests the parts around an open session: certificate and operator edits on a KP2 container, the
 * private session file, the list of removed signatures and the stamp in the saved PDF. The edit
 * tests run on a memory store and compare container order, faces and the document's modified flag.
 * The file tests follow one chain: Embed turns the session document into a stream, FinishStream
 * adds the stamp placeholder and the removed signatures, the edited document is saved, and Patch
 * fills in the stamp on the reopened file. That order matters, because the stamp covers the saved
 * bytes. The openssl and qpdf comparisons run when those tools are found.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../kp2/KP2TestSupport.h"
#include "CertificateHostSupport.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2User.h"
#include "certification/sessions/GpwActiveSessionCertify2.h"
#include "certification/sessions/GpwActiveSessionFile.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwContactInfo.h"
#include "certification/sessions/GpwRemovedSignatures.h"
#include "certification/sessions/GpwSessionStamp.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "support/ClassicPdf.h"
#include "support/KP2DocTestSupport.h"

namespace {

class GpwActiveSessionTest : public KP2DocTest {
protected:
    GpwActiveSessionTest() : KP2DocTest("actses") {}
    void SetUp() override { KP2DocTest::SetUp(); }
    void TearDown() override { KP2DocTest::TearDown(); }

    // The document has no page tree here. A test whose saved file goes through qpdf --check adds
    // one itself.
    static GADoc NewDoc() {
        GADoc doc;
        doc.Open();
        doc.SetModified(false);
        return doc;
    }

    // Reduces the container to its type ids in list order. The tests use a different id for each
    // certificate, so comparing these lists is enough to check a move.
    static std::vector<std::string> Types(KP2::Root& root) {
        std::vector<std::string> out;
        for (KP2::Certificate* c : root.GetCertificates()) out.push_back(c->GetTypeId());
        return out;
    }

    // Computes the reference digest with openssl, independently of the code under test. With -r
    // the digest comes first on the line, hence the first 32 characters. If the tool fails the
    // result is empty, which cannot equal 24 stamp digits, so the comparison fails instead of
    // passing unnoticed.
    std::string Md4Hex(const std::string& bytes) {
        const std::string path = Write("md4.bin", bytes);
        std::string out;
        if (!tooltest::RunTool(
                "openssl dgst -md4 -provider legacy -provider default -r '" + path + "' 2>/dev/null", out))
            return "";
        std::filesystem::remove(path);
        return out.substr(0, 32);
    }
};

TEST_F(GpwActiveSessionTest, MoveTargetsWrapAroundTheList) {
    struct Case {
        size_t index;
        int64_t offset;
        size_t count;
        size_t target;
    };
    // The target is index plus offset, wrapped into 0 to count - 1 for negative sums too: 1 - 4 =
    // -3 gives 0 in a list of 3. The extreme offsets show that the sum must not be formed
    // directly, as 2 + INT64_MAX overflows. INT64_MAX leaves 1 when divided by 3, so that row ends
    // at 2 + 1 = 3, which wraps to 0.
    const Case cases[] = {
        {0, -1, 3, 2}, {0, 0, 3, 0},         {0, 1, 3, 1},         {0, 4, 3, 1},  {2, 1, 3, 0},
        {1, -4, 3, 0}, {0, INT64_MIN, 3, 1}, {2, INT64_MAX, 3, 0}, {0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "+" + std::to_string(c.offset));
        EXPECT_EQ(GpwActiveSessionCertify2::MoveTarget(c.index, c.offset, c.count), c.target);
    }
    // An empty list has no valid target, and index 3 lies one past the end of a list of 3. Both
    // are refused, not wrapped: wrapping applies to the offset alone.
    EXPECT_THROW(GpwActiveSessionCertify2::MoveTarget(0, 1, 0), std::out_of_range);
    EXPECT_THROW(GpwActiveSessionCertify2::MoveTarget(3, 1, 3), std::out_of_range);
}

using sessionstest::Host;

// Makes a face that is complete enough to be added. Only the type differs between calls, and it is
// what Types later reports.
std::unique_ptr<GpwCertificateInSession> NewFace(const char* type, GpwCertificateHost& host) {
    auto face = std::make_unique<GpwCertificateInSession>(
        GpwCertificateID(GBuffer(type), GBuffer("1.0"), GString("type"), GpwCertificateKind::kGeneric), host);
    face->SetStatementDescription(GString("states"));
    face->SetZones(4);
    return face;
}

TEST_F(GpwActiveSessionTest, CertificateEditsOnTheOpenSession) {
    GADoc doc = NewDoc();
    KP2::Root root(std::make_unique<kp2test::MemoryStore>());
    // A host without a KP2 root is refused in the constructor, before an edit could reach a
    // container that is not there.
    Host noData(doc, nullptr);
    EXPECT_EQ(kp2test::CodeOf([&] { GpwActiveSessionCertify2 none(noData); }), KP2::Code::kNoActiveSession);
    Host host(doc, &root);
    GpwActiveSessionCertify2 active(host);
    // No open session: the container's error passes unchanged.
    EXPECT_EQ(kp2test::CodeOf([&] { active.SetComment("x"); }), KP2::Code::kNoActiveSession);
    // The face is moved into a call that throws. The point is the order inside the edit: the
    // document may be marked only after the container has accepted the change.
    auto early = NewFace("a", host);
    doc.SetModified(false);
    EXPECT_EQ(kp2test::CodeOf([&] { active.AddCertificate(std::move(early)); }), KP2::Code::kNoActiveSession);
    EXPECT_FALSE(doc.IsModified());
    root.StartSession(false);
    doc.SetModified(false);

    // With false as second argument the start time is stored without marking the document, unlike
    // the comment and the end time below.
    active.SetStartTime(KP2::CurrentTime(), false);
    EXPECT_FALSE(doc.IsModified());
    // The bytes c3 b6 are one UTF-8 character and must come back unchanged. The letter l is no hex
    // digit, so the escape ends where it should.
    active.SetComment("Zw\xc3\xb6lf");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(active.GetSession().GetComment().GetPairs().size(), 1u);
    EXPECT_EQ(active.GetSession().GetComment().GetDefaultText(), "Zw\xc3\xb6lf");
    doc.SetModified(false);
    active.SetEndTime(KP2::CurrentTime());
    EXPECT_TRUE(active.GetSession().HasEndTime());
    EXPECT_TRUE(doc.IsModified());

    // Edits, each followed by the order it leaves and the document marked.
    struct Step {
        const char* what;
        std::function<void()> edit;
        std::vector<std::string> order;
    };
    // 99 is no index in these lists, so it stands for "no move yet" until the first move step
    // assigns a result.
    size_t moved = 99;
    GpwCertificateInSession* faceOfB = nullptr;
    // The steps build on one another: each starts from the order the previous one left. Moving 0
    // by -1 in a, b, c wraps to 2 and gives b, c, a. Moving 0 by 4 in c, b, a lands on 4 mod 3 = 1
    // and gives b, c, a.
    const std::vector<Step> steps = {
        {"add a", [&] { active.AddCertificate(NewFace("a", host)); }, {"a"}},
        {"add c", [&] { active.AddCertificate(NewFace("c", host)); }, {"a", "c"}},
        {"insert b",
         [&] {
             auto face = NewFace("b", host);
             // The address must be taken before the move empties face; it is the yardstick for the
             // identity check in the loop.
             faceOfB = face.get();
             active.InsertCertificate(1, std::move(face));
         },
         {"a", "b", "c"}},
        {"move 0 by -1", [&] { moved = active.MoveCertificate(0, -1); }, {"b", "c", "a"}},
        {"move 2 by 0", [&] { moved = active.MoveCertificate(2, 0); }, {"b", "c", "a"}},
        {"move 0 by 1", [&] { moved = active.MoveCertificate(0, 1); }, {"c", "b", "a"}},
        {"move 0 by N+1", [&] { moved = active.MoveCertificate(0, 4); }, {"b", "c", "a"}},
        {"remove 1", [&] { active.RemoveCertificateAt(1); }, {"b", "a"}},
    };
    // The value of moved after each step. The three adding steps leave it at 99, and the removal
    // at the end leaves the 1 of the last move.
    const size_t movedTo[] = {99, 99, 99, 2, 2, 1, 1, 1};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        doc.SetModified(false);
        steps[i].edit();
        EXPECT_EQ(Types(root), steps[i].order);
        EXPECT_EQ(active.GetCertificateCount(), steps[i].order.size());
        // This also covers the move by 0: the order stays the same, yet the document is marked.
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(moved, movedTo[i]);
        // One face per certificate, in the container's order; the inserted
        // face is the one shown.
        std::vector<GpwCertificateInSession*> faces;
        active.GetCertificates(faces);
        ASSERT_EQ(faces.size(), steps[i].order.size());
        for (size_t k = 0; k < faces.size(); ++k) {
            EXPECT_EQ(faces[k]->GetKP2Certificate(), root.GetCertificates()[k]);
            // The face handed in for b has to survive later moves and the removal of a neighbour,
            // so faces go with their certificate and not with a position.
            if (steps[i].order[k] == "b") {
                EXPECT_EQ(faces[k], faceOfB);
            }
        }
    }
    doc.SetModified(false);
    // Two certificates are left, so index 2 is just past the end. A refused edit must change
    // neither the order nor the modified flag.
    EXPECT_THROW(active.MoveCertificate(2, 1), std::out_of_range);
    EXPECT_THROW(active.RemoveCertificateAt(5), std::out_of_range);
    EXPECT_EQ(Types(root), (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(doc.IsModified());

    // A face outlives its certificate's removal and comes back with it.
    KP2::Certificate* b = root.GetCertificates()[0];
    GpwCertificateInSession* face = active.GetFace(*b);
    EXPECT_EQ(face, faceOfB);
    // From here on neither face nor faceOfB may be used, since clearing can end the life of what
    // they point to. The next GetFace makes a new face for the same certificate, and a further
    // call returns that same one.
    active.ClearFaces();
    GpwCertificateInSession* fresh = active.GetFace(*b);
    EXPECT_EQ(fresh->GetKP2Certificate(), b);
    EXPECT_EQ(active.GetFace(*b), fresh);
    doc.Close();
}

// Whether a new user is needed is decided by comparing texts. A user that is already active stays
// untouched, and a change leads to another user object.
TEST_F(GpwActiveSessionTest, OperatorChangesMakeANewUserOnlyWhenTheTextsDiffer) {
    GADoc doc = NewDoc();
    KP2::Root root(std::make_unique<kp2test::MemoryStore>());
    root.StartSession(false);
    Host host(doc, &root);
    GpwActiveSessionCertify2 active(host);
    GpwContactInfo info;
    info.userName = GString("Ada");
    info.city = GString("Bern");
    active.UpdateOperator(info);
    const size_t users = root.GetUsers().size();
    KP2::User* first = root.GetActiveUser();
    ASSERT_NE(first, nullptr);
    // A copy is passed so that equality of content is tested, not identity of the object.
    GpwContactInfo same = info;
    active.UpdateOperator(same);
    EXPECT_EQ(root.GetUsers().size(), users);
    EXPECT_EQ(root.GetActiveUser(), first);
    // One differing field, the phone number, is enough for a new active user.
    info.phone = GString("1");
    active.UpdateOperator(info);
    EXPECT_NE(root.GetActiveUser(), first);
    doc.Close();
}

TEST_F(GpwActiveSessionTest, SessionFileIsPrivateAndGoesWithTheSession) {
    const std::string folderPath = folder.Native("private");
    filetest::MakeFolder(folderPath);
    // Links planted at the names the session could pick are never followed.
    const std::string victim = Write("victim.txt", "keep");
    // The names run from ActSes_00000.pdf to ActSes_00099.pdf, each a link to the victim file. If
    // the session opened one of them for writing, the victim's text would change; the test
    // compares it at the end.
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/ActSes_%05d.pdf", i);
        ASSERT_EQ(::symlink(victim.c_str(), (folderPath + name).c_str()), 0);
    }
    std::string path;
    {
        GpwActiveSessionFile file(filetest::P(folderPath));
        ASSERT_TRUE(file.HasFile());
        path = filetest::NativeOf(file.GetPath());
        struct stat info {};
        // lstat describes the name itself, where stat would follow a link and report its target.
        // Only so does the check for a regular file show that no link is in use.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The three calls cover the session's own file, an unrelated file and a planted link of
        // the same naming pattern; only the first may be accepted.
        EXPECT_TRUE(file.IsVeryFile(file.GetPath()));
        EXPECT_FALSE(file.IsVeryFile(filetest::P(victim)));
        EXPECT_FALSE(file.IsVeryFile(filetest::P(folderPath + "/ActSes_00000.pdf")));

        // Embedded into a document, the saved session file is a sound PDF.
        GADoc target = NewDoc();
        // The marker is put into the session document before Embed, so finding it in the stream's
        // data proves that the current state was saved and not an earlier one.
        file.GetDocument().GetRoot().Put(GName("Marker"),
                                         GAName(file.GetDocument(), GBuffer("Here"), kGADirect));
        GAStream stream = file.Embed(target, GArray<GAFilter>());
        GBuffer bytes;
        stream.GetData(bytes);
        // The string is built from pointer and length because the PDF bytes may include zeros.
        const std::string embedded(bytes.GetData(), size_t(bytes.GetLength()));
        EXPECT_EQ(embedded.substr(0, 5), "%PDF-");
        EXPECT_NE(embedded.find("/Marker"), std::string::npos);
        if (tooltest::RequireTool("qpdf")) {
            const std::string out = Write("embedded.pdf", embedded);
            std::string log;
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + out + "' 2>&1", log)) << log;
        }
        // Still private, still the very file after the save.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_TRUE(file.IsVeryFile(file.GetPath()));
        // The reopened session document reads back what was saved.
        EXPECT_TRUE(file.GetDocument().GetRoot().Has(GName("Marker")));
        target.Close();
    }
    // symlink_status keeps the check from following links, so a dangling link left at the path
    // would count as still existing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    EXPECT_EQ(filetest::ReadFile(victim), "keep");
    std::filesystem::remove_all(folderPath);
}

// The destructor removes the session file by name, so it must first make sure that the name still
// leads to the file it created.
TEST_F(GpwActiveSessionTest, SessionFileReplacedByNameIsNotOurs) {
    const std::string folderPath = folder.Native("private");
    filetest::MakeFolder(folderPath);
    std::string path;
    {
        GpwActiveSessionFile file(filetest::P(folderPath));
        path = filetest::NativeOf(file.GetPath());
        // Another file put at the name: not the very file, and left alone.
        const std::string other = Write("other.pdf", "other");
        // rename replaces the directory entry in one step. The path stays the same while the file
        // behind it is a different one, so a comparison by name alone would be fooled.
        ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
        EXPECT_FALSE(file.IsVeryFile(file.GetPath()));
    }
    // The block has ended and the session file object is gone, but the foreign file must still be
    // there with its content.
    EXPECT_EQ(filetest::ReadFile(path), "other");
    std::filesystem::remove_all(folderPath);
}

TEST_F(GpwActiveSessionTest, NoSessionFileMakesTheSaveFail) {
    // A folder that cannot hold the file: the session lives in memory only,
    // and writing its record throws instead of dropping it.
    const std::string blocker = Write("blocker", "a file, not a folder");
    GpwActiveSessionFile file(filetest::P(blocker));
    EXPECT_FALSE(file.HasFile());
    // Callers can tell the memory-only case by HasFile being false or by this empty path; the
    // session document itself is usable all the same.
    EXPECT_TRUE(file.GetPath().IsEmpty());
    EXPECT_TRUE(file.GetDocument().GetRoot().IsValid());
    GADoc target = NewDoc();
    try {
        // The error code matters as well as the throw, so the test catches the exception itself;
        // ADD_FAILURE covers the path on which nothing is thrown.
        file.Embed(target, GArray<GAFilter>());
        ADD_FAILURE() << "no exception";
    } catch (const GException& error) {
        EXPECT_EQ(error.GetCode(), GpwActiveSessionFile::kCannotWrite);
    }
    target.Close();
}

TEST_F(GpwActiveSessionTest, RemovedSignaturesAreListedAndRestored) {
    GADoc doc = NewDoc();
    GADoc other = NewDoc();
    // The list is tied to one document and ignores messages about another, as the fourth case
    // shows.
    GpwRemovedSignatures list(doc);
    GADict first(doc, kGAIndirect);
    GADict second(doc, kGAIndirect);
    GADict third(doc, kGAIndirect);
    GADict fieldWithValue(doc, kGAIndirect);
    fieldWithValue.Put(GName("V"), second);
    GADict fieldWithoutValue(doc, kGAIndirect);
    struct Case {
        const char* what;
        int32_t id;
        GADoc from;
        GADict field;
        GAObject signature;
        bool listed;
    };
    // A non-empty field decides over the signature argument. In the second row third is passed,
    // but second, the field's V, gets listed. In the third row the field has no V, so nothing is
    // listed although a signature was passed.
    const Case cases[] = {
        {"signature removed", 749, doc, GADict(), first, true},
        {"field removed: its V", 748, doc, fieldWithValue, third, true},
        {"field without V", 749, doc, fieldWithoutValue, third, false},
        {"other document", 748, other, GADict(), third, false},
        {"other message", 747, doc, GADict(), third, false},
        {"no dictionary", 749, doc, GADict(), GAName(doc, GBuffer("Sig"), kGADirect), false},
    };
    // The list is not emptied between cases, so the expected size carries over: 1, 2, and then 2
    // for the rest.
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.Receive(c.id, c.from, c.field, c.signature);
        if (c.listed) ++expected;
        EXPECT_EQ(list.Get().size(), expected);
    }
    ASSERT_EQ(list.Get().size(), 2u);
    EXPECT_TRUE(list.Get()[0].IsSame(first));
    EXPECT_TRUE(list.Get()[1].IsSame(second));

    // Written last removed first; read back in the order of removal.
    const std::vector<GADict> before = list.Snapshot();
    GADict streamDict(doc, kGADirect);
    list.Write(streamDict);
    EXPECT_TRUE(list.IsEmpty());
    const GAArray changes = streamDict.GetArray(GName("StampChanges"));
    ASSERT_EQ(changes.GetCount(), 2);
    EXPECT_TRUE(changes.GetDict(0).Get(GName("SigRef")).IsSame(second));
    EXPECT_TRUE(changes.GetDict(1).Get(GName("SigRef")).IsSame(first));
    EXPECT_EQ(changes.GetDict(0).GetName(GName("Type")).GetBytes(), GBuffer("RemovedDigSig"));
    GpwRemovedSignatures reread(doc);
    // Read works on a stream, so the dictionary just written is wrapped in one with a single byte
    // of dummy content.
    GAStream stream(doc, streamDict, GBuffer("x"), GArray<GAFilter>(), false);
    reread.Read(stream);
    ASSERT_EQ(reread.Get().size(), 2u);
    EXPECT_TRUE(reread.Get()[0].IsSame(first));
    EXPECT_TRUE(reread.Get()[1].IsSame(second));
    // A failed save puts the list back as it was.
    list.Restore(before);
    ASSERT_EQ(list.Get().size(), 2u);
    EXPECT_TRUE(list.Get()[1].IsSame(second));
    other.Close();
    doc.Close();
}

TEST_F(GpwActiveSessionTest, PatchedStampMatchesAnIndependentDigest) {
    const bool oracle = tooltest::RequireTool("openssl");
    // The placeholder is 32 zero digits in angle brackets, 34 characters in the file. The finished
    // stamp has the same width, so nothing after it moves.
    const std::string zero = "<" + std::string(32, '0') + ">";
    // The trailing blanks make this 42 characters long, enough for the shorter fixed text that
    // takes its place in the digest.
    const std::string range = "[0 10 20 30" + std::string(30, ' ') + "]";
    // The position in the list gives the object number, starting at 1. Object 4 is the stream with
    // the stamp, 5 the signature with its ByteRange, and 6 the field whose V points to 5.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
        "[ 4 0 R ]",
        "<< /Length 1 /Version 1 /Stamp " + zero + " >>\nstream\na\nendstream",
        "<< /Type /Sig /ByteRange " + range + " /Contents <00> >>",
        "<< /FT /Sig /T (S) /V 5 0 R >>",
    };
    // Both forms use the same file. The field passed to Patch is what changes the digest input,
    // not the content on disk.
    for (bool signature : {false, true}) {
        SCOPED_TRACE(signature ? "with signature" : "plain");
        const std::string original = ClassicPdf(objects);
        const std::string path = Write("saved.pdf", original);
        {
            GADoc doc(filetest::P(path), GBuffer(""), true);
            const GAStream stream(doc.GetObject(4));
            const GADict field(doc.GetObject(6));
            // Passing the field makes the digest read that signature's ByteRange as the
            // placeholder text, while the range in the file stays as it is. The byte comparison
            // below confirms this.
            EXPECT_EQ(GpwSessionStamp::Patch(stream, signature ? &field : nullptr),
                      GpwSessionStamp::Result::kPatched);
            // Once patched, the stamp is no placeholder any more.
            EXPECT_EQ(GpwSessionStamp::Patch(stream, nullptr), GpwSessionStamp::Result::kNotPlaceholder);
            doc.Close();
        }
        const std::string patched = filetest::ReadFile(path);
        ASSERT_EQ(patched.size(), original.size());
        const size_t at = original.find(zero);
        ASSERT_NE(at, std::string::npos);
        // Only the stamp's digits changed.
        EXPECT_EQ(patched.substr(0, at), original.substr(0, at));
        EXPECT_EQ(patched.substr(at + zero.size()), original.substr(at + zero.size()));
        const std::string stamp = patched.substr(at + 1, 32);
        char length[16];
        // The last 8 of the stamp's 32 digits are the file length in hex with leading zeros; a
        // file of 700 bytes would end in 000002bc.
        std::snprintf(length, sizeof length, "%08zx", original.size());
        EXPECT_EQ(stamp.substr(24), length);
        // The digest over the file without the stamp, the range read as the
        // placeholder.
        std::string digested = original.substr(0, at) + original.substr(at + zero.size());
        if (signature) {
            std::string placeholder = GpwSessionStamp::kRangePlaceholder;
            // Padding to the width of the real range keeps the following bytes in place. The fixed
            // text must not be longer than the range, or the subtraction of unsigned sizes would
            // wrap to a huge count.
            placeholder.append(range.size() - placeholder.size(), ' ');
            digested.replace(digested.find(range), range.size(), placeholder);
        }
        if (oracle) {
            EXPECT_EQ(stamp.substr(0, 24), Md4Hex(digested).substr(0, 24));
        }
    }
}

// Runs the whole chain once, from an empty session file to a stamped document, and then takes the
// result apart again with outside tools.
TEST_F(GpwActiveSessionTest, SessionStreamSavedAndStamped) {
    const bool qpdf = tooltest::RequireTool("qpdf");
    const bool oracle = tooltest::RequireTool("openssl");
    const std::string folderPath = folder.Native("private");
    filetest::MakeFolder(folderPath);
    const std::string saved = folder.Native("edited.pdf");
    int32_t number = 0;
    {
        GpwActiveSessionFile file(filetest::P(folderPath));
        GADoc session = file.GetDocument();
        // GetZorvikDict just looks and returns an invalid dictionary while there is none;
        // GetOrCreateZorvikDict makes it once and then returns the same object.
        EXPECT_FALSE(file.GetZorvikDict().IsValid());
        GADict record = file.GetSessionDict();
        EXPECT_TRUE(record.IsSame(file.GetSessionDict()));
        record.Put(GName("Version"), GANumber(session, kGADirect, 1));
        record.Put(GName("DocState"), GANumber(session, kGADirect, 2));
        const GADict zorvik = file.GetOrCreateZorvikDict();
        EXPECT_TRUE(zorvik.IsSame(file.GetOrCreateZorvikDict()));
        const GBuffer database("report database bytes");
        // The number is the version written next to the data, here 2. A null buffer, as in the
        // next call, stores no stream but the name /Deleted.
        file.SetDatabase(GName("ReportDatabase"), 2, &database);
        file.SetDatabase(GName("ProfileDB"), 1, nullptr);

        GADoc edited = NewDoc();
        // Added by hand because NewDoc leaves the page tree out and the saved file is checked with
        // qpdf.
        GADict pages(edited, kGAIndirect);
        pages.Put(GName("Type"), GAName(edited, GBuffer("Pages"), kGADirect));
        pages.Put(GName("Kids"), GAArray(edited, kGADirect));
        pages.Put(GName("Count"), GANumber(edited, kGADirect, 0));
        edited.GetRoot().Put(GName("Pages"), pages);
        GpwRemovedSignatures removed(edited);
        GADict signature(edited, kGAIndirect);
        signature.Put(GName("Type"), GAName(edited, GBuffer("Sig"), kGADirect));
        removed.Receive(GpwRemovedSignatures::kRemovedSignature, edited, GADict(), signature);

        GAStream stream = file.Embed(edited, GArray<GAFilter>());
        GAArray sessions(edited, kGAIndirect);
        sessions.Append(stream);
        edited.GetRoot().Put(GName("Sessions"), sessions);
        // The 16 zero bytes become the 32 zero digits that Patch later recognises as its
        // placeholder. The call has to come before the save so that both the placeholder and the
        // removed signatures reach the file.
        GpwActiveSessionFile::FinishStream(stream, GBuffer(std::string(16, '\0').data(), 16), removed);
        EXPECT_TRUE(removed.IsEmpty());
        edited.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        edited.Close();
    }
    {
        GADoc doc(filetest::P(saved), GBuffer(""), true);
        const GAStream stream(doc.GetRoot().GetArray(GName("Sessions")).Get(0));
        // Kept for the qpdf calls at the end, which address the stream by its number in the saved
        // file.
        number = stream.GetObjectNumber();
        const GADict dict = stream.GetDict();
        EXPECT_EQ(dict.GetNumber(GName("Version")).GetValue(), 1);
        // The stream's length has to stand directly in its dictionary and not in an object of its
        // own.
        EXPECT_FALSE(dict.Get(GName("Length")).IsIndirect());
        const GAArray changes = dict.GetArray(GName("StampChanges"));
        ASSERT_EQ(changes.GetCount(), 1);
        GpwRemovedSignatures back(doc);
        back.Read(stream);
        EXPECT_EQ(back.Get().size(), 1u);
        // The file is complete at this point. A change to its bytes after the patch would no
        // longer fit the stamp, so nothing else is written afterwards.
        EXPECT_EQ(GpwSessionStamp::Patch(stream, nullptr), GpwSessionStamp::Result::kPatched);
        doc.Close();
    }
    const std::string bytes = filetest::ReadFile(saved);
    const size_t stampAt = bytes.find("/Stamp");
    ASSERT_NE(stampAt, std::string::npos);
    const size_t open = bytes.find('<', stampAt);
    const size_t close = bytes.find('>', open);
    // 33 is the opening bracket plus the 32 digits.
    ASSERT_EQ(close - open, 33u);
    const std::string stamp = bytes.substr(open + 1, 32);
    EXPECT_NE(stamp, std::string(32, '0'));
    if (oracle) {
        // The input is the file without the stamp and its brackets. No signature field was passed
        // to Patch, so no range has to be replaced here.
        EXPECT_EQ(stamp.substr(0, 24), Md4Hex(bytes.substr(0, open) + bytes.substr(close + 1)).substr(0, 24));
    }
    if (qpdf) {
        std::string log;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + saved + "' 2>&1", log)) << log;
        // The stream's content is the session file: a sound PDF with the record.
        const std::string extracted = folder.Native("ses.pdf");
        // An ASSERT_ fits here, since without the extracted file the checks that follow would have
        // nothing to read.
        ASSERT_TRUE(tooltest::RunTool("qpdf --show-object=" + std::to_string(number) +
                                          " --filtered-stream-data '" + saved + "' > '" + extracted + "'",
                                      log));
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + extracted + "' 2>&1", log)) << log;
        EXPECT_TRUE(tooltest::RunTool("qpdf --show-object=trailer '" + extracted + "' 2>&1", log));
        std::string json;
        EXPECT_TRUE(tooltest::RunTool("qpdf --json=2 --json-key=qpdf '" + extracted + "' 2>&1", json));
        EXPECT_NE(json.find("/ProvenateWF"), std::string::npos);
        EXPECT_NE(json.find("/DocState"), std::string::npos);
        EXPECT_NE(json.find("\"/ProfileDB\": \"/Deleted\""), std::string::npos) << json;
        EXPECT_NE(json.find("/Zorvik"), std::string::npos);
        // The database stream decodes to the bytes given, with its version.
        const size_t key = json.find("\"/ReportDatabase\": \"");
        ASSERT_NE(key, std::string::npos);
        // The value is a reference such as 9 0 R. Cutting it before " R" leaves 9 0, and the part
        // up to the first blank is the object number 9 that qpdf expects.
        const size_t from = key + std::string("\"/ReportDatabase\": \"").size();
        const std::string ref = json.substr(from, json.find(" R", from) - from);
        std::string data;
        ASSERT_TRUE(tooltest::RunTool("qpdf --show-object=" + ref.substr(0, ref.find(' ')) +
                                          " --filtered-stream-data '" + extracted + "'",
                                      data));
        EXPECT_EQ(data, "report database bytes");
        std::string dict;
        // Without the filter option qpdf prints the object with its dictionary, which shows the
        // version given to SetDatabase and that the bytes were stored compressed.
        ASSERT_TRUE(tooltest::RunTool(
            "qpdf --show-object=" + ref.substr(0, ref.find(' ')) + " '" + extracted + "'", dict));
        EXPECT_NE(dict.find("/Version 2"), std::string::npos) << dict;
        EXPECT_NE(dict.find("/FlateDecode"), std::string::npos) << dict;
    }
    std::filesystem::remove_all(folderPath);
}

TEST_F(GpwActiveSessionTest, StampThatIsNoPlaceholderIsLeftAlone) {
    // Each value misses the placeholder in one way: the right length with digits that are not
    // zero, zeros for just 15 bytes instead of 16, and a literal string of 16 bytes that are not
    // zero.
    const std::vector<std::string> stamps = {
        "<0102030405060708090a0b0c0d0e0f10>",
        "<" + std::string(30, '0') + ">",
        "(" + std::string(16, 'a') + ")",
    };
    for (const std::string& written : stamps) {
        SCOPED_TRACE(written);
        const std::string original =
            ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                        "<< /Length 1 /Stamp " + written + " >>\nstream\na\nendstream"});
        const std::string path = Write("odd.pdf", original);
        {
            GADoc doc(filetest::P(path), GBuffer(""), true);
            EXPECT_EQ(GpwSessionStamp::Patch(GAStream(doc.GetObject(3)), nullptr),
                      GpwSessionStamp::Result::kNotPlaceholder);
            doc.Close();
        }
        // A refusal must leave the file as it was to the last byte, so the whole content is
        // compared and not just the stamp.
        EXPECT_EQ(filetest::ReadFile(path), original);
    }
}

}  // namespace
