/*
 * Checks how a history session is put together from two optional parts, a version-1 record stored
 * in the PDF and a version-2 session of a KP2 container, and which state results. Fixture files
 * are written from JSON text, opened and read into parts, which the tests query directly or wrap
 * in a GpwHistorySession, either lent or handed over. Lent parts have to outlive the session, and
 * the parts are dropped before the document they were read from. Further tests cover damaged
 * records, stamps, substitute version-2 sessions and the temporary session files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HistoryFixtureSupport.h"
#include "base/io/GEncoding.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2User.h"
#include "certification/sessions/GpwHistoryCheckSumVerifier.h"
#include "certification/sessions/GpwHistorySession.h"
#include "pdf/objects/GAStream.h"
#include "support/KP2DocTestSupport.h"

namespace {

// Converts to UTF-8 and copies by length, so a zero byte inside the text would not cut it short.
std::string Text(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

using histtest::Hex;

// Says where the version-2 part of a table row comes from: there is none, it is read back from the
// file's XMP, it is made by the recording constructor, or it is read back and then marked corrupt.
enum class V2 { kNone, kRecorded, kAfterwards, kCorrupt };

// Holds one open fixture file and its version-1 parts in file order; the index of a part is also
// the session index given to the verifier.
class GpwHistorySessionTest : public KP2DocTest {
protected:
    GpwHistorySessionTest() : KP2DocTest("histses") {}
    void SetUp() override { KP2DocTest::SetUp(); }
    void TearDown() override {
        // The parts go first, while the document they were read from is still open, and both go
        // before the base class tears down.
        parts.clear();
        doc = GADoc();
        KP2DocTest::TearDown();
    }

    // Writes and opens the file; false when it could not be written.
    bool Open(const std::string& name, const std::string& revisions, const std::string& header = "1.4") {
        // The revisions text is pasted between the brackets as it is, so the caller supplies
        // comma-separated JSON objects, or an empty string for a file with no added revision.
        written = histtest::WriteFixture(
            folder.Native(""), name, R"({"header": ")" + header + R"(", "revisions": [)" + revisions + "]}");
        if (written.path.empty()) return false;
        // The old document is replaced before the old parts are. A test that calls this repeatedly
        // therefore clears parts and doc itself first.
        doc = GADoc(filetest::P(written.path), GBuffer(""), false);
        parts = histtest::ReadParts(doc);
        return true;
    }

    // Every part verified against the file the way the manager does it.
    void CheckHistoryOnDemand() {
        for (auto& part : parts) {
            // Each part gets the same callback, and whichever part runs it sets the result for the
            // whole list. It looks up doc and parts when it runs, so neither may be exchanged
            // between this call and the first state query.
            part->SetHistoryCheck([this] {
                GpwHistoryCheckSumVerifier verifier(doc, nullptr);
                for (size_t i = 0; i < parts.size(); ++i)
                    parts[i]->SetVerified(verifier.VerifySession(*parts[i], static_cast<int32_t>(i)));
            });
        }
    }

    // The session files in the temporary folder.
    std::vector<std::string> TempFiles() { return histtest::SessionFileNames(folder.Native("tmp")); }

    GADoc doc;
    histtest::Written written;
    std::vector<std::unique_ptr<GpwHistorySessionCertify1>> parts;
};

// Builds one file per row, pairs the parts with their revisions and compares the resulting states.
// The table shows the precedence: an unreadable or corrupt part on either side gives kCorrupt,
// otherwise one part from the workflow is enough for kInWorkflow, and kEditedOutside remains when
// neither part speaks for the workflow. So docstate 4 with a recorded version-2 session is
// kInWorkflow, but with one made afterwards it is kEditedOutside.
TEST_F(GpwHistorySessionTest, StatesFollowBothPartsOverZeroToThreeRevisions) {
    struct Rev {
        const char* v1;  // the session of the revision, or null
        V2 v2;
        GpwSessionState state;
    };
    struct Case {
        const char* name;
        std::vector<Rev> revisions;
    };
    using S = GpwSessionState;
    const char* ds0 = R"({"docstate": 0})";
    const char* ds1 = R"({"docstate": 1})";
    const char* ds2 = R"({"docstate": 2})";
    const char* ds3 = R"({"docstate": 3})";
    const char* ds4 = R"({"docstate": 4, "stamp": "history"})";
    const char* bad = R"({"docstate": 1, "file": "garbage"})";
    const std::vector<Case> cases = {
        {"none", {}},
        {"one v1", {{ds1, V2::kNone, S::kInWorkflow}}},
        {"one v1 not in workflow", {{ds0, V2::kNone, S::kNotInWorkflow}}},
        {"one v1 recorded afterwards", {{ds4, V2::kNone, S::kEditedOutside}}},
        {"one v1 unreadable", {{bad, V2::kNone, S::kCorrupt}}},
        {"one v2", {{nullptr, V2::kRecorded, S::kInWorkflow}}},
        {"two mixed", {{ds3, V2::kRecorded, S::kInWorkflow}, {ds4, V2::kAfterwards, S::kEditedOutside}}},
        {"two v2 only",
         {{nullptr, V2::kAfterwards, S::kEditedOutside}, {nullptr, V2::kCorrupt, S::kCorrupt}}},
        {"three",
         {{ds1, V2::kCorrupt, S::kCorrupt},
          {ds2, V2::kAfterwards, S::kInWorkflow},
          {ds4, V2::kRecorded, S::kInWorkflow}}},
        {"three with an unreadable record",
         {{ds1, V2::kNone, S::kInWorkflow},
          {bad, V2::kRecorded, S::kCorrupt},
          {nullptr, V2::kNone, S::kEditedOutside}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version-2 sessions of the file, written as its XMP.
        KP2::Root source;
        for (size_t i = 0; i < c.revisions.size(); ++i) {
            // Sessions of the kind kAfterwards are left out of the XMP, since the recording
            // constructor has to create them later on. Corrupt ones are written normally and
            // marked after reading.
            if (c.revisions[i].v2 != V2::kRecorded && c.revisions[i].v2 != V2::kCorrupt) continue;
            KP2::Session* session = source.StartSession(false);
            // The start bytes 1, 2, 3 merely keep the sessions apart; they are no real offsets.
            session->SetStartByte(static_cast<int64_t>(i) + 1);
            session->GetComment().Clear("v2 session " + std::to_string(i));
            source.EndSession();
        }
        std::string packet;
        source.WriteXMP(packet);
        filetest::WriteFile(folder.Native("packet.xmp"), packet);
        std::string revisions;
        for (size_t i = 0; i < c.revisions.size(); ++i) {
            if (!revisions.empty()) revisions += ",";
            revisions += "{";
            if (c.revisions[i].v1) revisions += std::string(R"("session": )") + c.revisions[i].v1 + ",";
            revisions += R"("signature": true)";
            // The packet goes into the last revision and holds the sessions of all revisions
            // together. A row without revisions gets no packet.
            if (i + 1 == c.revisions.size())
                revisions += R"(, "xmp": ")" + folder.Native("packet.xmp") + "\"";
            revisions += "}";
        }
        if (!Open("states.pdf", revisions)) return;
        // Installed before the first GetState below, which needs the verification result of the
        // version-1 part.
        CheckHistoryOnDemand();

        // The version-2 data read back from the file.
        KP2::Root container;
        const GAObject metadata = doc.GetRoot().Get(GName("Metadata"));
        // Without a metadata stream the container stays empty, as no session is then to be read
        // back.
        if (metadata.IsValid() && metadata.GetType() == kGAStreamType) {
            GBuffer bytes;
            GAStream(metadata).GetData(bytes);
            container.ReadXMP(std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength())));
        }
        // A copy of the pointer list, taken before the loop: the recording constructor adds
        // sessions to the container, and these must not shift the positions that next2 counts.
        const std::vector<KP2::Session*> recorded = container.GetSessions();

        std::vector<std::unique_ptr<GpwHistorySession>> sessions;
        // Each counter advances just for revisions that have such a part. In the last row the
        // three revisions use two version-1 parts and one recorded session, so next1 ends at 2 and
        // next2 at 1.
        size_t next1 = 0;
        size_t next2 = 0;
        for (size_t i = 0; i < c.revisions.size(); ++i) {
            const Rev& rev = c.revisions[i];
            GpwHistorySessionCertify1* part1 = rev.v1 ? parts.at(next1++).get() : nullptr;
            std::unique_ptr<GpwHistorySessionCertify2> part2;
            if (rev.v2 == V2::kRecorded || rev.v2 == V2::kCorrupt)
                part2 = std::make_unique<GpwHistorySessionCertify2>(doc, recorded.at(next2++));
            if (rev.v2 == V2::kCorrupt) part2->SetCorrupt();
            if (rev.v2 == V2::kAfterwards)
                part2 = std::make_unique<GpwHistorySessionCertify2>(doc, container, written.ends[i],
                                                                    i + 1 == c.revisions.size(), part1);
            // The version-1 part is lent and stays in parts, while the version-2 part is handed
            // over. As ends[0] is the end of the original document, revision i runs from ends[i]
            // to ends[i + 1].
            sessions.push_back(std::make_unique<GpwHistorySession>(
                part1 ? GMaybeOwned<GpwHistorySessionCertify1>(*part1)
                      : GMaybeOwned<GpwHistorySessionCertify1>(),
                GMaybeOwned<GpwHistorySessionCertify2>(std::move(part2)), written.ends[i + 1]));
        }
        // No version-1 part of the file was left without a revision.
        EXPECT_EQ(next1, parts.size());
        for (size_t i = 0; i < sessions.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sessions[i]->GetState(), c.revisions[i].state);
            EXPECT_TRUE(sessions[i]->IsKindOf(GpwSessionTypeName(GpwSessionKind::kHistory)));
            EXPECT_FALSE(sessions[i]->IsKindOf(GpwSessionTypeName(GpwSessionKind::kActive)));
            EXPECT_EQ(sessions[i]->GetLength(), written.ends[i + 1]);
        }
        // A session with neither part.
        const GpwHistorySession empty{GMaybeOwned<GpwHistorySessionCertify1>(),
                                      GMaybeOwned<GpwHistorySessionCertify2>(), -1};
        // With no part to ask, the session counts as edited outside and has no history length,
        // shown as -1.
        EXPECT_EQ(empty.GetState(), S::kEditedOutside);
        EXPECT_EQ(empty.GetHistoryLength(), -1);
        // The sessions hold borrowed version-1 parts, so they go before parts, and parts before
        // the document.
        sessions.clear();
        parts.clear();
        doc = GADoc();
    }
}

TEST_F(GpwHistorySessionTest, AFailedVerificationReadsAsStateFive) {
    if (!Open("verified.pdf", R"({"session": {"docstate": 1}})")) return;
    GpwHistorySessionCertify1& part = *parts.at(0);
    int checks = 0;
    // The callback stores a result in the part, which is what keeps the second GetDocState from
    // running it again.
    part.SetHistoryCheck([&] {
        ++checks;
        part.SetVerified(true);
    });
    EXPECT_EQ(part.GetDocState(), GpwDocState::kDefault);
    EXPECT_EQ(part.GetDocState(), GpwDocState::kDefault);
    EXPECT_EQ(checks, 1);
    part.SetVerified(false);
    EXPECT_EQ(part.GetDocState(), GpwDocState::kUnverified);
    // The failed check changes what GetDocState reports, not the state read from the record.
    EXPECT_EQ(part.GetStoredDocState(), GpwDocState::kDefault);
    const GpwHistorySession session(GMaybeOwned<GpwHistorySessionCertify1>(part),
                                    GMaybeOwned<GpwHistorySessionCertify2>(), -1);
    EXPECT_EQ(session.GetState(), GpwSessionState::kCorrupt);
}

TEST_F(GpwHistorySessionTest, UnreadableRecordsGiveStateFiveAndKeepWhatTheyHold) {
    struct Case {
        const char* name;
        const char* session;
        GpwDocState state;
        const char* comment;
    };
    // A missing DocState or Version makes the state unverified but leaves the comment readable.
    // When the file, its session dictionary or the stream itself cannot be used, there is no
    // comment to read and the text stays empty.
    const std::vector<Case> cases = {
        {"complete", R"({"docstate": 3, "comment": "kept"})", GpwDocState::kPreflightSuccess, "kept"},
        {"no PDF file", R"({"docstate": 1, "file": "garbage"})", GpwDocState::kUnverified, ""},
        {"no session dictionary", R"({"docstate": 1, "file": "nodict"})", GpwDocState::kUnverified, ""},
        {"no DocState", R"({"docstate": null, "comment": "kept"})", GpwDocState::kUnverified, "kept"},
        {"no Version", R"({"docstate": 1, "version": false, "comment": "kept"})", GpwDocState::kUnverified,
         "kept"},
        {"no stream Version", R"({"docstate": 1, "stream_version": false, "comment": "kept"})",
         GpwDocState::kUnverified, "kept"},
        {"no stream", R"({"docstate": 1, "element": "dict"})", GpwDocState::kUnverified, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Open("records.pdf", std::string(R"({"session": )") + c.session + "}")) return;
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->GetStoredDocState(), c.state);
        GString comment;
        parts[0]->GetComment(comment);
        EXPECT_EQ(Text(comment), c.comment);
        // The next round writes to the same file name and opens it, so this round's parts and
        // document are dropped first.
        parts.clear();
        doc = GADoc();
    }
}

TEST_F(GpwHistorySessionTest, SessionDictionaryIsReadValueByValue) {
    const char* record = R"({"docstate": 2, "comment": "Proof run", "env": "Press Suite 4",
        "start": "D:20240102030405Z", "end": "D:20240102040506Z",
        "jobinfo": {"Name": "Ada", "Company": "Mill", "Street": "1 Lane", "City": "Town", "State": "ST",
                    "Country": "CT", "Phone": "1", "Fax": "2", "Email": "a@b", "Message": "hi",
                    "PostalCode": "9"},
        "user": {"OperatorUserName": "Op"},
        "zorvik": [{"valid": true, "stamp": "00112233", "fileid": "FID1"}, {"fileid": "FID2"}]})";
    // This record has two defects on purpose: its start time is of the wrong type, and its job
    // info has a name but lacks the other strings.
    const char* partial = R"({"docstate": 1, "start_string": "D:20240102030405Z",
        "jobinfo": {"Name": "Ada"}})";
    if (!Open("dict.pdf", std::string(R"({"session": )") + record + R"(}, {"session": )" + partial + "}"))
        return;
    ASSERT_EQ(parts.size(), 2u);
    const GpwHistorySessionCertify1& full = *parts[0];
    GString text;
    full.GetApplication(text);
    EXPECT_EQ(Text(text), "Press Suite 4");
    GDateValue time;
    ASSERT_TRUE(full.GetStartTime(time));
    GDateValue expected;
    expected.FromPDFString(GBuffer("D:20240102030405Z"));
    EXPECT_TRUE(time == expected);
    EXPECT_TRUE(full.GetEndTime(time));
    ASSERT_NE(full.GetJobInfo(), nullptr);
    EXPECT_EQ(Text(full.GetJobInfo()->postalCode), "9");
    // The record's Company value is found in the department field.
    EXPECT_EQ(Text(full.GetJobInfo()->department), "Mill");
    ASSERT_NE(full.GetEditLog(), nullptr);
    // A record without edits still gives a log, an empty one, and the second request returns the
    // same object.
    EXPECT_EQ(full.GetEditLog()->GetRecordCount(), 0);
    EXPECT_EQ(full.GetEditLog(), full.GetEditLog());

    EXPECT_TRUE(full.HasZorvikDict());
    // Entry 0 is marked valid, entry 1 lacks the mark, and index 2 lies past the two entries; the
    // last two both count as invalid.
    EXPECT_FALSE(full.IsZorvikEntryInvalid(0));
    EXPECT_TRUE(full.IsZorvikEntryInvalid(1));
    EXPECT_TRUE(full.IsZorvikEntryInvalid(2));
    GBuffer bytes("untouched");
    full.GetZorvikSessionStamp(0, bytes);
    EXPECT_EQ(Hex(bytes), "00112233");
    bytes = GBuffer("untouched");
    full.GetZorvikSessionStamp(1, bytes);
    // Entry 1 has no stamp, and the getter then leaves the caller's buffer as it was.
    EXPECT_EQ(bytes, GBuffer("untouched"));
    // The file ID can be read even though entry 1 counts as invalid.
    ASSERT_TRUE(full.GetZorvikFileID(1, bytes));
    EXPECT_EQ(bytes, GBuffer("FID2"));
    EXPECT_FALSE(full.GetZorvikFileID(5, bytes));
    const GpwHistorySession session(GMaybeOwned<GpwHistorySessionCertify1>(*parts[0]),
                                    GMaybeOwned<GpwHistorySessionCertify2>(), -1);
    EXPECT_TRUE(session.HasZorvikRecord());
    ASSERT_TRUE(session.GetZorvikFileID(0, bytes));
    EXPECT_EQ(bytes, GBuffer("FID1"));

    // A start time given as a string, and a job info lacking strings: not
    // taken; the job info in force is the earlier session's.
    const GpwHistorySessionCertify1& later = *parts[1];
    EXPECT_FALSE(later.GetStartTime(time));
    // The variable still held the end time from above, so the failed call has overwritten it with
    // the unset date.
    EXPECT_TRUE(time == GpwSession::UnsetDate());
    EXPECT_EQ(later.GetJobInfo(), full.GetJobInfo());
    EXPECT_FALSE(later.HasZorvikDict());
    EXPECT_TRUE(later.IsZorvikEntryInvalid(0));
}

TEST_F(GpwHistorySessionTest, StampsComeFromTheStreamOrThePatchedFile) {
    if (!Open("stamps.pdf",
              R"({"session": {"docstate": 1}, "signature": true},
                 {"session": {"docstate": 1}, "rewrite_previous": true},
                 {"session": {"docstate": 1, "stamp": "zero"}},
                 {"session": {"docstate": 1, "stamp": "short"}},
                 {"session": {"docstate": 1, "stamp": "none"}})"))
        return;
    ASSERT_EQ(parts.size(), 5u);
    // The first session's stream, as the newest revision holds it, has the
    // zero placeholder: the stamp is the one patched into the first revision.
    GBuffer inStream = GAString(parts[0]->GetSessionStream().GetDict().Get(GName("Stamp"))).GetBytes();
    EXPECT_EQ(Hex(inStream), std::string(32, '0'));
    GBuffer stamp;
    ASSERT_TRUE(parts[0]->GetStamp(stamp));
    const std::string bytes = filetest::ReadFile(written.path);
    // The first match in the file is the copy in the oldest revision, because the rewritten one is
    // appended later. "/Stamp <" has 8 characters, and 16 bytes take the 32 hex digits after it.
    const size_t at = bytes.find("/Stamp <");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(Hex(stamp), bytes.substr(at + 8, 32));
    EXPECT_EQ(parts[0]->GetHistoryLength(), static_cast<uint32_t>(written.stamps[1]));
    // Rules out that the comparison above held merely because both lengths were 0.
    EXPECT_NE(written.stamps[1], 0);
    ASSERT_TRUE(parts[1]->GetStamp(stamp));
    EXPECT_EQ(parts[1]->GetHistoryLength(), static_cast<uint32_t>(written.stamps[2]));
    // A stamp of zeros that was not patched, a short one and a missing one all count as no stamp,
    // with history length 0.
    for (size_t i : {2u, 3u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(parts[i]->GetStamp(stamp));
        EXPECT_EQ(parts[i]->GetHistoryLength(), 0u);
    }
    const GpwHistorySession session(GMaybeOwned<GpwHistorySessionCertify1>(*parts[1]),
                                    GMaybeOwned<GpwHistorySessionCertify2>(), 7);
    // The length comes from the stamp of the version-1 part, not from the 7 given to the
    // constructor.
    EXPECT_EQ(session.GetHistoryLength(), written.stamps[2]);
    EXPECT_TRUE(session.GetStamp(stamp));
}

TEST_F(GpwHistorySessionTest, RecordingConstructorStandsInForAMissingVersionTwoSession) {
    if (!Open("record.pdf", R"({"session": {"docstate": 4, "stamp": "history", "comment": "Night shift",
                                "start": "D:20230506070809Z", "user": {"OperatorUserName": "Nia"}}})"))
        return;
    KP2::Root container;
    // With no version-1 part to copy from, the constructor adds a session with fixed texts, no
    // user and no times.
    const GpwHistorySessionCertify2 outside(doc, container, 0, false, nullptr);
    EXPECT_EQ(outside.GetState(), GpwSessionCertify2State::kRecordedAfterwards);
    ASSERT_EQ(container.GetSessions().size(), 1u);
    // The constructor has closed the session it added, so the container is free for the next one.
    EXPECT_EQ(container.GetActiveSession(), nullptr);
    KP2::Session& first = *container.GetSessions()[0];
    EXPECT_EQ(outside.GetKP2Session(), &first);
    EXPECT_EQ(first.GetComment().GetDefaultText(), "Edited outside the Provenate workflow");
    EXPECT_EQ(first.GetZones().count("/All"), 1u);
    ASSERT_EQ(first.GetChangeDescriptions().size(), 1u);
    EXPECT_EQ(first.GetChangeDescriptions()[0].GetDefaultText(),
              "Unknown edits done outside the Provenate workflow");
    // Zeros stand for an unset time here; a real tm_mday begins at 1.
    EXPECT_EQ(first.GetStartTime().tm_year, 0);
    EXPECT_EQ(first.GetEndTime().tm_mday, 0);
    EXPECT_EQ(first.GetUser(), nullptr);
    GDateValue time;
    EXPECT_FALSE(outside.GetStartTime(time));

    const GpwHistorySessionCertify2 recorded(doc, container, written.ends[0], true, parts.at(0).get());
    ASSERT_EQ(container.GetSessions().size(), 2u);
    KP2::Session& second = *container.GetSessions()[1];
    // With a version-1 part, the comment, start time and user are taken from its record, and the
    // start byte is the end of the original document.
    EXPECT_EQ(second.GetStartByte(), written.ends[0]);
    EXPECT_EQ(second.GetComment().GetDefaultText(), "Night shift");
    // tm_year counts from 1900, so 2023 reads as 123. The hour stays 7, as written in the record
    // with Z, without a shift to local time.
    EXPECT_EQ(second.GetStartTime().tm_year, 123);
    EXPECT_EQ(second.GetStartTime().tm_hour, 7);
    ASSERT_NE(second.GetUser(), nullptr);
    EXPECT_EQ(second.GetUser()->GetName(), "Nia");

    // Not while a session is open.
    container.StartSession(false);
    EXPECT_THROW(GpwHistorySessionCertify2(doc, container, 0, false, nullptr), KP2::SimpleException);
}

TEST_F(GpwHistorySessionTest, ABombGivesStateFiveAndWritesNoTemporaryFile) {
    if (!Open("bomb.pdf", R"({"session": {"docstate": 1, "file": "bomb"}}, {"session": {"docstate": 1}})"))
        return;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetStoredDocState(), GpwDocState::kUnverified);
    // The rejected record has no path, so nothing can later open or delete a file on its behalf.
    EXPECT_TRUE(parts[0]->GetSessionFilePath().IsEmpty());
    // Only the other record's file is there.
    const std::vector<std::string> names = TempFiles();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], Text(parts[1]->GetSessionFilePath().GetName()));
    // One rejected record does not affect the reading of the next.
    EXPECT_EQ(parts[1]->GetStoredDocState(), GpwDocState::kDefault);
}

TEST_F(GpwHistorySessionTest, SessionFileIsPrivateAndGoesWithTheSession) {
    if (!Open("private.pdf", R"({"session": {"docstate": 1}})")) return;
    // Copied into a string now, since the part is moved away below and the path is needed after it
    // is gone.
    const std::string path = Text(parts.at(0)->GetSessionFilePath().GetNativePath());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder.Native("tmp")));
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("HistSes_", 0), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; what remains is read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    {
        // The session takes the part out of the vector and becomes responsible for its life, and
        // so for the file's.
        GpwHistorySession owner(GMaybeOwned<GpwHistorySessionCertify1>(std::move(parts[0])),
                                GMaybeOwned<GpwHistorySessionCertify2>(), -1);
        EXPECT_TRUE(std::filesystem::exists(path));
        // The part held already: only its ownership changes hands.
        GpwHistorySessionCertify1* held = owner.GetCertify1();
        // Assigning a reference to the part already held must not destroy it first, or the session
        // would keep a dangling pointer and the file would vanish.
        owner.SetCertify1(GMaybeOwned<GpwHistorySessionCertify1>(*held));
        EXPECT_EQ(owner.GetCertify1(), held);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // The file went when the block ended, so the part was still destroyed along with its session
    // after the reassignment.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
