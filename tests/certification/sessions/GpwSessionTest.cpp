/*
 * Checks how a session combines its version-1 and version-2 parts, and how a chain of version-1
 * sessions resolves profiles and embedded databases. Small subclasses supply fixed answers in
 * place of real parts, while the merging and look-up code under test comes from the base classes.
 * Parts refer to one another, and to the version-2 session, through raw pointers to locals, so
 * what is pointed at must be declared before what points to it. The fixture keeps one open
 * document per test, in which the dictionaries and streams are made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2User.h"
#include "certification/sessions/GpwSession.h"
#include "certification/workflow/GpwSessionRecord.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmProfile.h"
#include "support/PdfDocTestSupport.h"

namespace {

GString Utf8(const char* text) { return GString::FromUTF8(text); }

// Turns the string into UTF-8 bytes so expectations can compare it with plain literals. The length
// is passed explicitly, so the result does not depend on a terminating zero.
std::string Text(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// Collects a stream in pieces of up to 4096 bytes until a read returns zero or less or delivers
// nothing. A stream without data therefore gives "", which the database test uses to recognise an
// absent entry.
std::string ReadAll(GInStream& in) {
    std::string out;
    GBuffer piece;
    for (;;) {
        // Empties the buffer so that bytes of the previous piece cannot be appended to the result
        // twice.
        piece.SetLength(0);
        if (in.Read(piece, 4096) <= 0 || piece.GetLength() <= 0) break;
        out.append(piece.GetData(), static_cast<size_t>(piece.GetLength()));
    }
    return out;
}

// A version-1 part over a session dictionary made in the test.
class DictPart : public GpwSessionCertify1 {
public:
    // The parameter hides the member of the same name: in dict(dict) the outer name is the member
    // and the inner one the argument. A null previous makes this part the start of a chain.
    DictPart(GpwSessionCertify1* previous, GADict dict) : GpwSessionCertify1(nullptr, previous), dict(dict) {}

    GpwDocState GetDocState() const override { return docState; }
    void GetComment(GString& text) const override { text = comment; }
    // Returns false without touching the output when no start is set, so the caller's value
    // survives.
    bool GetStartTime(GDateValue& time) const override {
        if (!hasStart) return false;
        time = start;
        return true;
    }
    bool GetEndTime(GDateValue&) const override { return false; }
    void GetEnvironment(GpwSessionRecord& record) const override {
        // The caller may pass a record that was filled before, so old values go first and only the
        // two assignments below remain.
        record.Clear();
        record.operatorBlock = operatorBlock;
        record.systemBlock.networkName = Utf8("host-1");
    }
    void GetOperator(GpwContactInfo& info) const override { info = operatorBlock; }
    void GetApplication(GString& text) const override { text = application; }
    const GpwContactInfo* GetJobInfo() const override { return nullptr; }
    const GpwEditLog* GetEditLog() const override { return nullptr; }
    GADict GetSessionDict() const override { return dict; }

    // Makes the base class setter callable from the tests. Passing true with an empty dictionary
    // records a deleted profile, which differs from never setting one.
    void SetProfile(bool own, const GADict& profile) { SetOwnProfile(own, profile); }

    // Public so that tests can add entries after the chain is built; GetSessionDict hands out this
    // same member, so later look-ups see them.
    GADict dict;
    GpwDocState docState = GpwDocState::kDefault;
    GString comment;
    GString application;
    GpwContactInfo operatorBlock;
    bool hasStart = false;
    GDateValue start;
};

class KP2Part : public GpwSessionCertify2 {
public:
    KP2Part(const GADoc& doc, KP2::Session* session) : GpwSessionCertify2(doc, session) {}
    GpwSessionCertify2State GetState() const override { return GpwSessionCertify2State::kRecorded; }
};

class TestComposite : public GpwSessionComposite {
public:
    // Either pointer may be null, which is how the tests model a session with only one part or
    // none.
    TestComposite(GpwSessionCertify1* first, GpwSessionCertify2* second) { SetParts(first, second); }
    // Fixed answer, so IsInWorkflow is expected to be true even for a composite without parts.
    GpwSessionState GetState() const override { return GpwSessionState::kInWorkflow; }
    bool HasZorvikRecord() const override { return false; }
    bool GetZorvikFileID(int32_t, GBuffer&) const override { return false; }
    bool IsKindOf(const GName& name) const override {
        return name == GpwSessionTypeName(GpwSessionKind::kHistory);
    }
};

class GpwSessionTest : public PdfDocTest {
protected:
    GpwSessionTest() : PdfDocTest("sessions") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
    }
    void TearDown() override {
        // Drops the fixture's document handle before the base class tears down, the reverse of the
        // order in SetUp.
        doc = GADoc();
        PdfDocTest::TearDown();
    }

    GADict NewDict() { return GADict(doc, kGADirect); }
    GAStream NewStream(const std::string& bytes) {
        // With an empty filter list no encoding is requested, so the bytes read back can be
        // compared directly with those put in.
        GArray<GAFilter> none;
        return GAStream(doc, NewDict(), GBuffer(bytes.data(), static_cast<int>(bytes.size())), none, false);
    }
    // A name placed where a stream would normally be; it marks the entry as removed from that
    // session onwards.
    GAName Deleted() { return GAName(doc, GBuffer("Deleted"), kGADirect); }

    GADoc doc;
};

// std::tm counts years from 1900 and months from 0, so 2024, 5, 6 is stored as 124, 4, 6. The hour
// is always 10 and the remaining fields stay zero.
std::tm Utc(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 10;
    return t;
}

// The choice is made per value, not per part: with an empty version-1 comment the comment comes
// from version 2, while title, user name and start time still come from version 1.
TEST_F(GpwSessionTest, CompositeAnswersFromVersionOneFirstThenVersionTwo) {
    KP2::Session kp2;
    kp2.GetComment().Clear("v2 comment");
    kp2.GetToolDescription().Clear("v2 tool");
    kp2.SetStartTime(Utc(2024, 5, 6));
    auto user = std::make_shared<KP2::User>();
    user->SetName("Vera Two");
    user->SetCompany("Second Ltd");
    kp2.SetUser(user);

    GDateValue v1Start;
    v1Start.Set(1, 2, 2023, 9, 0, 0, true);

    struct Case {
        const char* name;
        bool withV1;
        bool withV2;
        const char* v1Comment;
        const char* comment;
        const char* application;
        const char* userName;
        bool hasStart;
        int startYear;
    };
    // In the last row 1900 stands for no date: tm_year stays 0 and the check adds 1900.
    const Case cases[] = {
        {"version 1 only", true, false, "v1 comment", "v1 comment", "App One 1.0", "Olga One", true, 2023},
        {"version 2 only", false, true, "", "v2 comment", "v2 tool", "Vera Two", true, 2024},
        {"both", true, true, "v1 comment", "v1 comment", "App One 1.0", "Olga One", true, 2023},
        {"both, empty version-1 comment", true, true, "", "v2 comment", "App One 1.0", "Olga One", true,
         2023},
        {"neither", false, false, "", "", "", "", false, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version-1 part is filled in every case, even when the composite gets a null pointer
        // instead, so its values must not show up in the "version 2 only" row.
        DictPart v1(nullptr, NewDict());
        v1.comment = Utf8(c.v1Comment);
        v1.application = Utf8("App One 1.0");
        v1.operatorBlock.userName = Utf8("Olga One");
        v1.hasStart = true;
        v1.start = v1Start;
        KP2Part v2(doc, &kp2);
        TestComposite session(c.withV1 ? &v1 : nullptr, c.withV2 ? &v2 : nullptr);

        GString text;
        session.GetComment(text);
        EXPECT_EQ(Text(text), c.comment);
        // The expected result is derived from the expected text: a first character of zero means
        // an empty text and so a false return.
        EXPECT_EQ(session.GetTitle(text), *c.application != 0);
        EXPECT_EQ(Text(text), c.application);
        EXPECT_EQ(session.GetUserName(text), *c.userName != 0);
        EXPECT_EQ(Text(text), c.userName);
        GDateValue time(true);
        EXPECT_EQ(session.GetStartTime(time), c.hasStart);
        tm broken{};
        time.ToTm(broken);
        EXPECT_EQ(broken.tm_year + 1900, c.startYear);
        EXPECT_EQ(session.GetEditLog(), nullptr);
        EXPECT_TRUE(session.IsInWorkflow());
    }
}

// Operator texts are taken as a block. A single filled version-1 field, here the city, keeps the
// whole version-1 block, and the user name stays empty instead of becoming "Vera Two".
TEST_F(GpwSessionTest, EnvironmentTakesOperatorTextsFromVersionTwoOnlyWhenAllAreEmpty) {
    KP2::Session kp2;
    auto user = std::make_shared<KP2::User>();
    user->SetName("Vera Two");
    user->SetFax("+1 555");
    user->GetMessage().Clear("hello");
    kp2.SetUser(user);
    KP2Part v2(doc, &kp2);

    DictPart empty(nullptr, NewDict());
    TestComposite filled(&empty, &v2);
    GpwSessionRecord record;
    filled.GetEnvironment(record);
    EXPECT_EQ(Text(record.operatorBlock.userName), "Vera Two");
    EXPECT_EQ(Text(record.operatorBlock.fax), "+1 555");
    EXPECT_EQ(Text(record.operatorBlock.message), "hello");
    // The system block stays the version-1 part's.
    EXPECT_EQ(Text(record.systemBlock.networkName), "host-1");

    DictPart own(nullptr, NewDict());
    own.operatorBlock.city = Utf8("Lyon");
    TestComposite kept(&own, &v2);
    // Reuses the record that still holds "Vera Two", so this also shows that earlier contents do
    // not leak through.
    kept.GetEnvironment(record);
    EXPECT_TRUE(record.operatorBlock.userName.IsEmpty());
    EXPECT_EQ(Text(record.operatorBlock.city), "Lyon");
}

TEST_F(GpwSessionTest, ApplicationFallsBackToToolDescription) {
    KP2::Session kp2;
    kp2.GetToolDescription().Clear("Tool only");
    KP2Part v2(doc, &kp2);
    TestComposite session(nullptr, &v2);
    GString text;
    session.GetApplication(text);
    EXPECT_EQ(Text(text), "Tool only");
    // Set after the composite was built and already queried; the next call must return the new
    // text, so the answer may not be cached.
    kp2.GetApplicationDescription().Clear("Appl desc");
    session.GetApplication(text);
    EXPECT_EQ(Text(text), "Appl desc");
}

TEST_F(GpwSessionTest, UnknownSessionKeepsItsStateUntilMarkedCorrupt) {
    const GpwSessionState states[] = {GpwSessionState::kNotInWorkflow, GpwSessionState::kInWorkflow,
                                      GpwSessionState::kEditedOutside, GpwSessionState::kCorrupt};
    for (GpwSessionState state : states) {
        // Declared before the session because the callback holds a reference to it. By the end of
        // the first GetState the callback must have run exactly once.
        int checks = 0;
        GpwSessionUnknown session(nullptr, Utf8("Original document"), 1234, state);
        session.SetHistoryCheck([&checks] { ++checks; });
        EXPECT_EQ(session.GetState(), state);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(session.IsInWorkflow(), state == GpwSessionState::kInWorkflow);
        session.SetCorrupt();
        EXPECT_EQ(session.GetState(), GpwSessionState::kCorrupt);
    }
    GpwSessionUnknown session(nullptr, Utf8("Active Session"), -1, GpwSessionState::kNotInWorkflow);
    GDateValue before;
    // An arbitrary non-default date, so that any write by the two failing getters would be
    // noticed.
    before.Set(3, 4, 2001, 5, 6, 7, true);
    GDateValue time = before;
    EXPECT_FALSE(session.GetStartTime(time));
    EXPECT_FALSE(session.GetEndTime(time));
    EXPECT_TRUE(time == before);
    GString text;
    EXPECT_TRUE(session.GetTitle(text));
    EXPECT_EQ(Text(text), "Active Session");
    EXPECT_FALSE(session.GetUserName(text));
    EXPECT_EQ(session.GetLength(), -1);
    EXPECT_TRUE(session.IsKindOf(GpwSessionTypeName(GpwSessionKind::kUnknown)));
    EXPECT_FALSE(session.IsKindOf(GpwSessionTypeName(GpwSessionKind::kActive)));
}

TEST_F(GpwSessionTest, ProfileChainStopsAtADeletedProfile) {
    GmProfile made(doc);
    made.SetName(Utf8("Press 300"));
    // Look-ups start at the newest session and go back through previous: third, second, first.
    // Only first has a profile of its own, so third reports "Press 300".
    DictPart first(nullptr, NewDict());
    first.SetProfile(true, made.GetDict());
    DictPart second(&first, NewDict());
    DictPart third(&second, NewDict());

    GString name;
    EXPECT_TRUE(third.GetProfileName(name));
    EXPECT_EQ(Text(name), "Press 300");
    EXPECT_TRUE(third.GetProfile().IsSame(made.GetDict()));

    // The deletion in second ends the search before it reaches first, whose own profile remains
    // valid.
    second.SetProfile(true, GADict());
    EXPECT_FALSE(third.GetProfile().IsValid());
    EXPECT_FALSE(third.GetProfileName(name));
    // The string still held "Press 300" from above, so a failed look-up has to clear it.
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(first.GetProfile().IsValid());
}

TEST_F(GpwSessionTest, DatabaseKindAndStreamsFollowTheNearestSession) {
    DictPart first(nullptr, NewDict());
    first.dict.Put("ProfileDB", NewStream("profile-db-bytes"));
    first.dict.Put("SignOffDatabase", NewStream("sign-off"));
    DictPart second(&first, NewDict());
    DictPart third(&second, NewDict());

    EXPECT_EQ(third.GetDatabaseKind(), GpwSessionCertify1::kProfileDB);
    EXPECT_EQ(ReadAll(*third.GetProfileDB()), "profile-db-bytes");
    // The result is dereferenced without a check, so the getter must return a stream object even
    // when no session has the entry.
    EXPECT_EQ(ReadAll(*third.GetReportDatabase()), "");
    EXPECT_EQ(ReadAll(*third.GetSignOffDatabase()), "sign-off");
    EXPECT_EQ(third.FindProfileSession(), &first);

    // A report database and a profile database in one session: kind 2.
    second.dict.Put("ReportDatabase", NewStream("report"));
    second.dict.Put("ProfileDB", NewStream("older"));
    EXPECT_EQ(third.GetDatabaseKind(), GpwSessionCertify1::kReportDatabase);
    EXPECT_EQ(ReadAll(*third.GetReportDatabase()), "report");
    // Although the kind is now the report database, second also carries a ProfileDB entry and is
    // nearer than first.
    EXPECT_EQ(third.FindProfileSession(), &second);

    // Deleted in a later session hides every earlier value.
    third.dict.Put("ProfileDB", Deleted());
    third.dict.Put("SignOffDatabase", Deleted());
    EXPECT_EQ(third.GetDatabaseKind(), GpwSessionCertify1::kNoDatabase);
    EXPECT_EQ(ReadAll(*third.GetProfileDB()), "");
    EXPECT_EQ(ReadAll(*third.GetSignOffDatabase()), "");
    // The nearest session with a ProfileDB entry is returned even if that entry is only the
    // deletion mark.
    EXPECT_EQ(third.FindProfileSession(), &third);

    // A ReportDatabase that is no stream, without ProfileDB: 0, no further
    // look-up.
    DictPart fourth(&first, NewDict());
    fourth.dict.Put("ReportDatabase", Deleted());
    EXPECT_EQ(fourth.GetDatabaseKind(), GpwSessionCertify1::kNoDatabase);
}

}  // namespace
