/*
 * Tests a session object on small PDF documents: the state and job info it takes over from a
 * previous session, the record it writes, the profile it carries, and a save without a session
 * file. SetUp installs a recording facade as the shared workflow instance and makes a private
 * folder; TearDown undoes both. Round trips go from the setters through SaveWithSession, which
 * embeds the record and saves, to a reopened document whose content is compared with the output of
 * openssl and qpdf. Stamping comes last, on the reopened file. Comparisons without a tool run
 * whether or not the tools are found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStringFileManager.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmProfileFile.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Records what the session hands to the workflow.
class RecordingFacade : public GpwCertifyWorkflowInterface {
public:
    // The id stays changeable after construction, so a test can register an application first and
    // then make the facade answer with the id it received.
    explicit RecordingFacade(int32_t id) : id(id) {}
    int32_t GetOwnApplicationId() const override { return id; }
    bool AddEditLogRecord(const GADoc&, const GpwEditLogRecord& record, int32_t application) override {
        // Both vectors grow in the same call, so logged[i] and applications[i] describe the same
        // record.
        logged.push_back(record);
        applications.push_back(application);
        return true;
    }
    void TouchEditCategories(const GADoc&, uint32_t) override {}
    void SuspendEditLogging(const GADoc&) override {}
    void ResumeEditLogging(const GADoc&) override {}

    int32_t id;
    std::vector<GpwEditLogRecord> logged;
    std::vector<int32_t> applications;
};

// Gives a test the document folder of its base class, a private subfolder for session files and
// the facade that stands behind the workflow interface.
class GpwActiveSessionCertify1Test : public PdfDocTest {
protected:
    GpwActiveSessionCertify1Test() : PdfDocTest("actses1") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        privateFolder = folder.Native("private");
        filetest::MakeFolder(privateFolder);
        auto owned = std::make_unique<RecordingFacade>(-1);
        // The raw pointer has to be taken before the move, which leaves owned empty. Ownership
        // then lies with the interface, so facade is for use up to TearDown.
        facade = owned.get();
        GpwCertifyWorkflowInterface::SetInstance(std::move(owned));
    }
    void TearDown() override {
        // The instance and the registry are reached through static calls and outlast the fixture
        // object. Without the reset, a later test could meet this test's facade or application
        // ids.
        GpwCertifyWorkflowInterface::SetInstance(nullptr);
        GpwApplicationRegistry::Clear();
        std::filesystem::remove_all(privateFolder);
        PdfDocTest::TearDown();
    }

    // An edited document with an empty page tree, not yet changed.
    static GADoc NewDoc() {
        GADoc doc;
        doc.Open();
        // A PDF catalog needs a page tree, even one with no pages, for the saved file to pass qpdf
        // --check. Type, Kids and a Count of 0 are enough for that.
        GADict pages(doc, kGAIndirect);
        pages.Put(GName("Type"), GAName(doc, GBuffer("Pages"), kGADirect));
        pages.Put(GName("Kids"), GAArray(doc, kGADirect));
        pages.Put(GName("Count"), GANumber(doc, kGADirect, 0));
        doc.GetRoot().Put(GName("Pages"), pages);
        // Building the page tree is itself an edit. Clearing the flag here lets a later IsModified
        // check speak for the test's own calls alone.
        doc.SetModified(false);
        return doc;
    }

    GPathName Private() const { return filetest::P(privateFolder); }

    // Embeds the session into doc, saves doc to name and returns the
    // session stream's object number.
    int32_t SaveWithSession(GADoc& doc, GpwActiveSessionCertify1& part, const std::string& name) {
        // The stream must exist before the save and be reachable from the catalog, here through
        // the Sessions array; the save then writes it along with the document.
        GAStream stream = part.WriteSessionStream(GArray<GAFilter>());
        GAArray sessions(doc, kGAIndirect);
        sessions.Append(stream);
        doc.GetRoot().Put(GName("Sessions"), sessions);
        doc.Save(GADocSaveParams(0, filetest::P(folder.Native(name)), 0, 0));
        // The number is taken from the reopened file, so nothing here relies on objects keeping
        // their in-memory numbers through the save.
        GADoc saved(filetest::P(folder.Native(name)), GBuffer(""), true);
        const int32_t number = GAStream(saved.GetRoot().GetArray(GName("Sessions")).Get(0)).GetObjectNumber();
        saved.Close();
        return number;
    }

    // The qpdf JSON of the session file embedded as object number of the
    // saved file (empty without qpdf).
    std::string SessionJson(const std::string& saved, int32_t number) {
        // Checks the outer file, extracts the stream, checks the extracted PDF and then dumps it
        // as JSON. The checks are EXPECT_ because gtest's ASSERT_ macros return without a value,
        // which a function returning a string does not allow.
        std::string log;
        const std::string path = folder.Native(saved);
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", log)) << log;
        const std::string extracted = folder.Native(saved + ".session.pdf");
        // With --filtered-stream-data qpdf undoes the stream's filters, so the extracted file
        // holds the plain bytes of the embedded PDF. Its standard output goes into that file and
        // not into log.
        EXPECT_TRUE(tooltest::RunTool("qpdf --show-object=" + std::to_string(number) +
                                          " --filtered-stream-data '" + path + "' > '" + extracted + "'",
                                      log));
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + extracted + "' 2>&1", log)) << log;
        std::string json;
        EXPECT_TRUE(tooltest::RunTool("qpdf --json=2 --json-key=qpdf '" + extracted + "' 2>&1", json));
        return json;
    }

    std::string privateFolder;
    // Borrowed from the workflow interface, which owns the object; the fixture must not delete it.
    RecordingFacade* facade = nullptr;
};

// Runs through which states a new session takes over. The default state and the two preflight
// results carry over; kRecordedAfterwards and kUnverified both fall back to kDefault.
TEST_F(GpwActiveSessionCertify1Test, StateFollowsOnlyAPreflightedPreviousSession) {
    struct Case {
        GpwDocState previous;
        GpwDocState started;
    };
    const Case cases[] = {
        {GpwDocState::kDefault, GpwDocState::kDefault},
        {GpwDocState::kPreflightErrors, GpwDocState::kPreflightErrors},
        {GpwDocState::kPreflightSuccess, GpwDocState::kPreflightSuccess},
        {GpwDocState::kRecordedAfterwards, GpwDocState::kDefault},
        {GpwDocState::kUnverified, GpwDocState::kDefault},
    };
    GADoc doc = NewDoc();
    {
        GpwActiveSessionCertify1 first(nullptr, nullptr, doc, Private());
        EXPECT_EQ(first.GetDocState(), GpwDocState::kDefault);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.previous));
        GpwActiveSessionCertify1 previous(nullptr, nullptr, doc, Private());
        previous.SetDocState(c.previous);
        // The new session keeps the pointer to previous, as GetPrevious shows, so previous has to
        // live longer. Declaring it first ensures that, since locals are destroyed in reverse
        // order.
        GpwActiveSessionCertify1 next(nullptr, &previous, doc, Private());
        EXPECT_EQ(next.GetDocState(), c.started);
        EXPECT_EQ(next.GetPrevious(), &previous);
    }
    // A state set to what it is does not mark the document.
    doc.SetModified(false);
    // The session is built after the flag was cleared, so the check below also covers its
    // constructor: starting a session does not by itself mark the document.
    GpwActiveSessionCertify1 part(nullptr, nullptr, doc, Private());
    part.SetDocState(GpwDocState::kDefault);
    EXPECT_FALSE(doc.IsModified());
    part.SetDocState(GpwDocState::kPreflightSuccess);
    EXPECT_TRUE(doc.IsModified());
    doc.Close();
}

// Follows one contact record through two linked sessions. The flag passed to SetJobInfo decides
// about the log entry, while the document is marked for a real change either way.
TEST_F(GpwActiveSessionCertify1Test, JobInfoChangesOnlyWhenItDiffersFromTheOneInForce) {
    // The logged record's text tells which message it was made from.
    const GStringFileManager::StringRow rows[] = {{1201061, "job info message"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, 1, false);
    GADoc doc = NewDoc();
    GpwContactInfo info;
    info.userName = GString("Ann");
    info.city = GString("Ghent");
    GpwActiveSessionCertify1 previous(nullptr, nullptr, doc, Private());
    // No job info yet: an empty record changes nothing.
    previous.SetJobInfo(GpwContactInfo(), true);
    // Having no job info is a null pointer, not an empty record, and setting an empty record over
    // it counts as no difference.
    EXPECT_EQ(previous.GetJobInfo(), nullptr);
    EXPECT_FALSE(doc.IsModified());
    // Passing false stores the record and marks the document but adds no log entry, so the log
    // checked further down starts out empty.
    previous.SetJobInfo(info, false);
    ASSERT_NE(previous.GetJobInfo(), nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(facade->logged.empty());

    GpwActiveSessionCertify1 next(nullptr, &previous, doc, Private());
    ASSERT_NE(next.GetJobInfo(), nullptr);
    EXPECT_EQ(*next.GetJobInfo(), info);
    doc.SetModified(false);
    // The inherited record again: nothing stored, nothing logged.
    next.SetJobInfo(info, true);
    // Comparing the pointers, not the texts, shows that next still lends out the record of
    // previous and has made no copy of its own.
    EXPECT_EQ(next.GetJobInfo(), previous.GetJobInfo());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(facade->logged.empty());

    GpwContactInfo changed = info;
    changed.email = GString("ann@example.org");
    next.SetJobInfo(changed, true);
    // The changed email gives next a record of its own. The pointers now differ, and previous must
    // keep the old texts because it describes a different session.
    EXPECT_NE(next.GetJobInfo(), previous.GetJobInfo());
    EXPECT_EQ(*next.GetJobInfo(), changed);
    EXPECT_EQ(*previous.GetJobInfo(), info);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(facade->logged.size(), 1u);
    // The application id is the -1 that SetUp gave the facade. The category mask has a single bit
    // set: 0x40000 is 1 << 18.
    EXPECT_EQ(facade->applications[0], -1);
    EXPECT_EQ(facade->logged[0].GetCategories(), 0x40000u);
    ASSERT_FALSE(facade->logged[0].GetDescriptions().empty());
    EXPECT_EQ(facade->logged[0].GetDescriptions()[0].text, GString("job info message"));
    doc.Close();
}

// Fills a session with one of nearly everything, saves it and examines the result in three ways:
// through the library after reopening, through openssl for the stamp, and through qpdf for the
// record's keys.
TEST_F(GpwActiveSessionCertify1Test, SessionStreamHoldsTheRecordQpdfReads) {
    const bool qpdf = tooltest::RequireTool("qpdf");
    const bool oracle = tooltest::RequireTool("openssl");
    GpwApplicationInfo app;
    app.longName = GString("Press Desk");
    app.version = GString("7.1");
    // The session names its environment after the application whose id the facade reports. Long
    // name and version are joined by a space, so the name looked for below is /Press Desk 7.1.
    facade->id = GpwApplicationRegistry::Register(app);
    GADoc doc = NewDoc();
    int32_t number = 0;
    {
        GpwActiveSessionCertify1 part(nullptr, nullptr, doc, Private());
        part.SetDocState(GpwDocState::kPreflightErrors);
        part.SetComment(GString("checked plates"));
        // The operator's name comes from this function, which makes the expected OperatorUserName
        // independent of the machine that runs the test.
        part.SetEnvironmentSource([] {
            GpwSessionRecord record;
            record.operatorBlock.userName = GString("Operator Ola");
            return record;
        });
        // The arguments begin with day, month and year: 2, 3, 2024 and 10, 20, 30 become
        // D:20240302102030, the second of March at 10:20:30.
        part.SetStartTime(GDateValue(2, 3, 2024, 10, 20, 30, 1, 0, 0));
        GpwContactInfo job;
        job.userName = GString("Ann");
        job.postalCode = GString("9000");
        part.SetJobInfo(job, false);
        const GBuffer profileDb("profile database");
        const GBuffer report("report bytes");
        // The database is kept because the state set above is a preflight result. A session
        // recorded afterwards drops it, as the next test shows.
        part.SetProfileDB(&profileDb);
        part.SetReportDatabase(&report);
        // A null database is not the same as one that was left unset: it is written as the name
        // /Deleted, which the JSON check expects.
        part.SetSignOffDatabase(nullptr);
        part.GetOrCreateZorvikDict();
        GADict first(doc, kGAIndirect);
        first.Put(GName("Type"), GAName(doc, GBuffer("Sig"), kGADirect));
        // M carries 1 and 2 merely to tell the two signatures apart after the round trip, where
        // their object numbers may have changed.
        first.Put(GName("M"), GANumber(doc, kGADirect, 1));
        GADict second(doc, kGAIndirect);
        second.Put(GName("Type"), GAName(doc, GBuffer("Sig"), kGADirect));
        second.Put(GName("M"), GANumber(doc, kGADirect, 2));
        part.Receive(749, doc, GADict(), first);
        part.Receive(749, doc, GADict(), second);
        number = SaveWithSession(doc, part, "edited.pdf");
        // Writing the stream moves the listed signatures into its dictionary and empties the list,
        // so a second write would not repeat them.
        EXPECT_TRUE(part.GetRemovedSignatures().empty());
    }
    doc.Close();
    const std::string saved = folder.Native("edited.pdf");
    {
        GADoc back(filetest::P(saved), GBuffer(""), true);
        const GAStream stream(back.GetRoot().GetArray(GName("Sessions")).Get(0));
        EXPECT_EQ(stream.GetDict().GetNumber(GName("Version")).GetValue(), 1);
        GpwActiveSessionCertify1 reader(nullptr, nullptr, back, Private());
        reader.ReadRemovedSignatures(stream);
        ASSERT_EQ(reader.GetRemovedSignatures().size(), 2u);
        // Read back in the order of removal: first, then second.
        EXPECT_EQ(reader.GetRemovedSignatures()[0].GetNumber(GName("M")).GetValue(), 1);
        EXPECT_EQ(reader.GetRemovedSignatures()[1].GetNumber(GName("M")).GetValue(), 2);
        // Written last removed first.
        const GAArray changes = stream.GetDict().GetArray(GName("StampChanges"));
        ASSERT_EQ(changes.GetCount(), 2);
        EXPECT_EQ(changes.GetDict(0).GetDict(GName("SigRef")).GetNumber(GName("M")).GetValue(), 2);
        // The stamp depends on the bytes of the saved file, so it can be filled in no earlier than
        // this. It goes into the file on disk, which is why the file is read after this block.
        EXPECT_EQ(GpwActiveSessionCertify1::PatchStamp(stream, nullptr), GpwSessionStamp::Result::kPatched);
        back.Close();
    }
    const std::string bytes = filetest::ReadFile(saved);
    const size_t open = bytes.find('<', bytes.find("/Stamp"));
    ASSERT_NE(open, std::string::npos);
    const size_t close = bytes.find('>', open);
    // The opening bracket and 32 hex digits make the distance 33. The check also confirms that the
    // brackets found enclose the stamp and not some other value.
    ASSERT_EQ(close - open, 33u);
    if (oracle) {
        // The digest leaves out the whole stamp, both brackets included, since a value cannot be
        // part of its own input. MD4 yields 32 hex digits, of which the stamp holds the first 24.
        // The legacy provider is named because OpenSSL 3 keeps MD4 there.
        const std::string rest = Write("md4.bin", bytes.substr(0, open) + bytes.substr(close + 1));
        std::string out;
        ASSERT_TRUE(tooltest::RunTool(
            "openssl dgst -md4 -provider legacy -provider default -r '" + rest + "' 2>/dev/null", out));
        EXPECT_EQ(bytes.substr(open + 1, 24), out.substr(0, 24));
    }
    if (!qpdf) return;
    const std::string json = SessionJson("edited.pdf", number);
    // In qpdf's JSON a text string starts with u: and a name with a slash, so both times are
    // stored as names. EndTime is matched by its beginning alone because the test sets no end time
    // and cannot know it. The two databases end in an object reference whose number may vary.
    for (const char* expected :
         {"\"/Version\": 1", "\"/DocState\": 2", "\"/Comment\": \"u:checked plates\"",
          "\"/StartTime\": \"/D:20240302102030",
          "\"/EndTime\": \"/D:", "\"/SessionEnv\": \"/Press Desk 7.1\"", "\"/Name\": \"u:Ann\"",
          "\"/PostalCode\": \"u:9000\"", "\"/SignOffDatabase\": \"/Deleted\"", "\"/ProfileDB\": \"",
          "\"/ReportDatabase\": \"", "\"/Zorvik\"", "\"/OperatorUserName\": \"u:Operator Ola\""}) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
    }
    // Unset job texts are absent, not empty strings.
    EXPECT_EQ(json.find("\"/Fax\""), std::string::npos);
    EXPECT_EQ(json.find("\"/Company\""), std::string::npos);
}

// Covers the constructor for a session that is entered after the fact. Such a record has its
// comment and state but no times, user, job info or log.
TEST_F(GpwActiveSessionCertify1Test, RecordOfAnEarlierSessionWritesNoEnvironment) {
    const bool qpdf = tooltest::RequireTool("qpdf");
    GADoc doc = NewDoc();
    int32_t number = 0;
    {
        // The text given here is the session's comment, and the state starts as
        // kRecordedAfterwards without a call to SetDocState; both turn up in the JSON, the state
        // as 4.
        GpwActiveSessionCertify1 record(nullptr, nullptr, GString("before"), doc, 0, doc, Private());
        EXPECT_EQ(record.GetDocState(), GpwDocState::kRecordedAfterwards);
        GDateValue time;
        EXPECT_FALSE(record.GetEndTime(time));
        // A profile database is kept only for a preflighted session.
        const GBuffer profileDb("profile database");
        record.SetProfileDB(&profileDb);
        number = SaveWithSession(doc, record, "earlier.pdf");
    }
    doc.Close();
    if (!qpdf) return;
    const std::string json = SessionJson("earlier.pdf", number);
    EXPECT_NE(json.find("\"/DocState\": 4"), std::string::npos) << json;
    EXPECT_NE(json.find("\"/Comment\": \"u:before\""), std::string::npos) << json;
    // These keys are searched for without quotes, so a longer key that merely begins with one of
    // them would fail the test as well.
    for (const char* absent :
         {"/EndTime", "/StartTime", "/SessionEnv", "/UserID", "/JobInfo", "/EditLog", "/ProfileDB"}) {
        EXPECT_EQ(json.find(absent), std::string::npos) << absent << "\n" << json;
    }
}

}  // namespace

namespace {

TEST_F(GpwActiveSessionCertify1Test, ProfileIsCopiedInDeletedAndWrittenOut) {
    const bool qpdf = tooltest::RequireTool("qpdf");
    GADoc doc = NewDoc();
    // A profile file made on its own.
    const GPathName source = filetest::P(folder.Native("source.ppp"));
    {
        // The second argument tells creating from opening: true makes a new profile file here,
        // false reads an existing one below. The block ends before the bytes are read back.
        GmProfileFile made(source, true);
        ASSERT_NE(made.GetProfile(), nullptr);
        made.GetProfile()->SetDescription(GString("plates profile"));
        ASSERT_TRUE(made.Save());
    }
    const std::string sourceBytes = filetest::ReadFile(folder.Native("source.ppp"));
    // Counts the regular files in the private folder. Comparing the count before and after a call
    // reveals a temporary file that was left behind.
    auto countFiles = [&] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(privateFolder))
            n += entry.is_regular_file();
        return n;
    };
    int32_t number = 0;
    {
        GpwActiveSessionCertify1 part(nullptr, nullptr, doc, Private());
        // The baseline is taken after construction because the session has already put its own
        // file into the folder.
        const size_t sessionFiles = countFiles();
        // No profile in force: an empty stream, and no file made for it.
        EXPECT_FALSE(part.HasProfileData());
        GBuffer none;
        // An absent profile still yields a stream object, not null; its first read reports the end
        // with -1.
        EXPECT_EQ(part.GetProfileStream()->Read(none, 100), -1);
        EXPECT_EQ(countFiles(), sessionFiles);
        EXPECT_EQ(part.GetLegacyPreflightCertificate(false), nullptr);

        // The stream flag separates handing over a null stream from handing over bytes; profile
        // says whether a usable profile should come out of it.
        struct Case {
            const char* what;
            std::string bytes;
            bool stream;
            bool profile;
        };
        const Case cases[] = {
            {"not a profile file", "%PDF-1.4 garbage", true, false},
            {"no stream", "", false, false},
            {"profile file", sourceBytes, true, true},
        };
        // The valid file has to stay last, because the steps after the loop need a profile in
        // force.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            doc.SetModified(false);
            part.SetProfile(
                c.stream ? std::make_unique<GMemoryInStream>(new GBuffer(c.bytes.data(), c.bytes.size()))
                         : nullptr);
            EXPECT_TRUE(doc.IsModified());
            // This holds for the garbage and null cases too: the session then records that there
            // is no profile. NewProfile is a name in those cases and something other than a name
            // when a profile was stored.
            EXPECT_TRUE(part.HasProfileData());
            EXPECT_EQ(part.GetProfile().IsValid(), c.profile);
            const GAObject newProfile = part.GetSessionDict().Get(GName("NewProfile"));
            EXPECT_EQ(newProfile.GetType() == kGANameType, !c.profile);
            // The temporary profile file is gone again.
            EXPECT_EQ(countFiles(), sessionFiles);
        }
        GString name;
        part.GetProfileName(name);
        GBuffer written;
        ASSERT_TRUE(part.GetProfileFile(written));
        EXPECT_EQ(countFiles(), sessionFiles);
        // The length is passed on explicitly because PDF data may contain zero bytes, at which a
        // plain C string would end.
        const std::string out = Write("out.ppp", std::string(written.GetData(), written.GetLength()));
        {
            GmProfileFile reread(filetest::P(out), false);
            ASSERT_TRUE(reread.IsValid());
            GString description;
            reread.GetProfile()->GetDescription(description);
            EXPECT_EQ(description, GString("plates profile"));
        }
        if (qpdf) {
            std::string log;
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + out + "' 2>&1", log)) << log;
        }
        // With a profile in force the legacy certificate is made on demand.
        GpwCertificateLegacyPreflight* certificate = part.GetLegacyPreflightCertificate(false);
        ASSERT_NE(certificate, nullptr);
        // The second call returns the object made by the first, whatever flag it is given; the
        // certificate is built once and kept.
        EXPECT_EQ(part.GetLegacyPreflightCertificate(true), certificate);
        // Setting a preflight result first makes the reset visible: removing the certificate must
        // take the state back to kDefault.
        part.SetDocState(GpwDocState::kPreflightSuccess);
        part.RemoveLegacyPreflightCertificate();
        EXPECT_EQ(part.GetDocState(), GpwDocState::kDefault);
        // Its data went with it: the session deleted the profile.
        EXPECT_FALSE(part.GetProfile().IsValid());
        // The removal above dropped the profile, so it is set again to give the saved file
        // something to refer to.
        part.SetProfile(
            std::make_unique<GMemoryInStream>(new GBuffer(sourceBytes.data(), sourceBytes.size())));
        number = SaveWithSession(doc, part, "profiled.pdf");
        // The profile is taken again from the reopened session file.
        EXPECT_TRUE(part.GetProfile().IsValid());
        EXPECT_TRUE(part.GetProfileFile(written));
    }
    doc.Close();
    if (!qpdf) return;
    const std::string json = SessionJson("profiled.pdf", number);
    // The searched key takes 16 of the 40 characters, which leaves room for a reference such as 7
    // 0 R. The name written for a deleted profile contains no " R".
    const size_t key = json.find("\"/NewProfile\": \"");
    ASSERT_NE(key, std::string::npos) << json;
    EXPECT_NE(json.substr(key, 40).find(" R"), std::string::npos) << json.substr(key, 40);
}

}  // namespace

namespace {

TEST_F(GpwActiveSessionCertify1Test, SessionFileLivesWithThePartAndItsAbsenceFailsTheSave) {
    GADoc doc = NewDoc();
    // Declared outside the block so that the path is still known once the session, and with it the
    // file, is gone.
    std::vector<std::filesystem::path> made;
    {
        GpwActiveSessionCertify1 part(nullptr, nullptr, doc, Private());
        for (const auto& entry : std::filesystem::directory_iterator(privateFolder))
            made.push_back(entry.path());
        // SetUp made the folder anew, so the one entry must be the session's own file.
        ASSERT_EQ(made.size(), 1u);
        const std::string name = made[0].filename().string();
        // A result of 0 from rfind with start position 0 means that the name begins with the
        // prefix.
        EXPECT_EQ(name.rfind("ActSes_", 0), 0u) << name;
        EXPECT_EQ(std::filesystem::status(made[0]).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    EXPECT_FALSE(std::filesystem::exists(made[0]));

    // No folder to make the file in: the record stays in memory, and the
    // save that would embed it fails instead of dropping it.
    const std::string blocker = Write("blocker", "a file, not a folder");
    GpwActiveSessionCertify1 part(nullptr, nullptr, doc, filetest::P(blocker));
    part.SetComment(GString("kept in memory"));
    EXPECT_TRUE(part.GetSessionDict().IsValid());
    GADict signature(doc, kGAIndirect);
    // Listed before the save that is going to fail, so that the last check can tell whether the
    // failure lost it.
    part.Receive(749, doc, GADict(), signature);
    try {
        part.WriteSessionStream(GArray<GAFilter>());
        ADD_FAILURE() << "no exception";
    } catch (const GSimpleException& e) {
        EXPECT_EQ(e.GetCode(), 2464);
    }
    // Nothing was written away: the removed signature is still listed.
    EXPECT_EQ(part.GetRemovedSignatures().size(), 1u);
    doc.Close();
}

}  // namespace
