// The upgrade of old tickets: which entries move for each version, what the
// job data record holds afterwards and what the upgraded document keeps.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <string>

#include "../../support/EnvScope.h"
#include "../../support/ToolTestSupport.h"
#include "TicketTestSupport.h"
#include "core/jobs/IJT.h"
#include "core/xml/JobTicketData.h"
#include "core/xml/SDocument.h"

using flowtest::Messages;
using MXCore::IJT;
using MXCore::MetadataType;

namespace {

// Quotes a path as one shell word; this holds for paths without a single quote.
std::string Q(const QString& path) { return "'" + path.toStdString() + "'"; }

// The sections of a ticket; %1 is the root's version attribute, if any.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<IJT %1 IJTState=\"Moved\">\n";

// An old ticket holding every legacy entry. The job state's stamp lies in
// the hour that Berlin's clocks skip in spring.
const char* const kLegacyBody =
    "  <Master>\n"
    "    <ActiveFileName>/in/_K3Q7P_a.pdf</ActiveFileName>\n"
    "    <JobState TimeStamp=\"2026-03-29T02:30:15.250Z\">Processing</JobState>\n"
    "    <SubmitInfo UserName=\"jdoe\" UserFullName=\"Jane Doe\" UserEmail=\"jd@example.com\"/>\n"
    "    <LocationPath>/Europe//Berlin/Print/</LocationPath>\n"
    "  </Master>\n"
    "  <ActionList/>\n"
    "  <AuditPool/>\n"
    "  <OccurrenceList>\n"
    "    <Occurrence Type=\"Detected\" Time=\"04.03.2026 05:06:07.089\" Module=\"m\"/>\n"
    "    <Occurrence Type=\"Produced\" Time=\"04.03.2026 07:00:00.000\" Origin=\"submit point\"/>\n"
    "    <Occurrence Type=\"Produced\" Time=\"04.03.2026 06:00:00.000\" Origin=\"hot folder\"/>\n"
    "    <Occurrence Type=\"Moved\" Time=\"04.03.2026 08:00:00.000\"/>\n"
    "  </OccurrenceList>\n"
    "  <UserData>\n"
    "    <UserDataElem UserDataKey=\"customer\">ACME &amp; Sons</UserDataElem>\n"
    "    <UserDataElem UserDataKey=\"OrvantaMarlox.submittedTo\">planted</UserDataElem>\n"
    "    <UserDataElem UserDataKey=\"OrvantaMarlox.userName\">mallory</UserDataElem>\n"
    "    <userdataelem UserDataKey=\"empty\"/>\n"
    "    <UserDataElem>no key</UserDataElem>\n"
    "    <Other UserDataKey=\"other\">not user data</Other>\n"
    "  </UserData>\n"
    "  <Metadata>\n"
    "    <MetadataEmail MetadataEmailTo=\"a@x.org; b@x.org;;c@x.org\">First</MetadataEmail>\n"
    "    <MetadataEmail MetadataEmailTo=\"b@x.org;  ;d@x.org\">Second</MetadataEmail>\n"
    "  </Metadata>\n"
    "  <Datasets>\n"
    "    <DatasetEntry DatasetName=\"Job\" Type=\"JDF\" FileName=\"job.jdf\"/>\n"
    "    <DatasetEntry DatasetName=\"Xmp\" Type=\"XMP\" FileName=\"a.xmp\"/>\n"
    "    <DatasetEntry DatasetName=\"Low\" Type=\"xml\" FileName=\"low.xml\"/>\n"
    "    <DatasetEntry DatasetName=\"Job\" Type=\"KP2\" FileName=\"job.kp2\"/>\n"
    "  </Datasets>\n"
    "</IJT>\n";

// arg() runs on the head alone, so a percent sign in the body is left as it is. The body has to
// bring the closing </IJT>, and an empty versionAttribute yields a root without a version.
QByteArray Xml(const QString& versionAttribute, const char* body) {
    return QString::fromUtf8(kHead).arg(versionAttribute).toUtf8() + body;
}

// Runs each upgrade in the Berlin time zone with an empty message log. Load() writes the given
// bytes to a file in the temporary folder and reads them back as a ticket; SavedAndAsked() takes
// the opposite way, saving the ticket and querying the file with an outside tool.
class IJTLegacyTest : public testing::Test {
protected:
    void SetUp() override {
        ::tzset();
        // Throws away messages left by earlier tests, since the tests here compare the log as a
        // whole.
        Messages();
    }
    void TearDown() override { ::tzset(); }

    // The ticket loaded from a file holding the bytes.
    std::unique_ptr<IJT> Load(const QByteArray& bytes) {
        // The name is the same for each load, so a second ticket in one test replaces the file of
        // the first; Truncate makes sure that no longer old content is left behind.
        const QString path = dir.filePath("K3Q7P.ijt");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes, so that load() sees the complete file.
        file.close();
        auto ticket = std::make_unique<IJT>();
        EXPECT_TRUE(ticket->load(path, false));
        return ticket;
    }

    // Saved, checked by xmllint and asked the XPath expression.
    std::string SavedAndAsked(IJT& ticket, const std::string& xpath) {
        const QString path = dir.filePath("upgraded.ijt");
        EXPECT_TRUE(ticket.saveToFile(path));
        // Without xmllint the answer is an empty string, and callers skip their comparison in that
        // case.
        if (!tooltest::RequireTool("xmllint")) return {};
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout " + Q(path) + " 2>&1", out)) << out;
        // The expression stands between single quotes in the shell command, so it has to use
        // double quotes for its own strings.
        return tooltest::RunCommand("xmllint --xpath '" + xpath + "' " + Q(path));
    }

    // Set when the fixture is built, before SetUp() runs, so tzset() there picks up Berlin. A
    // stamp wrongly read as local time would fall into the skipped hour and show a different or
    // invalid time.
    testsupport::EnvScope zone{"TZ", "Europe/Berlin"};
    QTemporaryDir dir;
};

// StateOnly(), WithInitiated() and Everything() build on one another like the upgrade steps: a
// version 3 ticket still has to move the state, version 2 the initiation time as well, and
// versions 1 and 0 all the rest.
QVariantMap StateOnly() { return {{JobTicketData::cStatePrivateDataTag, QString("Processing")}}; }

QVariantMap WithInitiated() {
    QVariantMap map = StateOnly();
    // Comes from the first occurrence, "04.03.2026 05:06:07.089": day and month change places into
    // ISO order and the milliseconds are dropped.
    map.insert(JobTicketData::cInitiatedPrivateDataTag, QString("2026-03-04T05:06:07"));
    return map;
}

QVariantMap Everything() {
    QVariantMap map = WithInitiated();
    map.insert("customer", QString("ACME & Sons"));
    // The element is spelled userdataelem in the ticket, so tag names are matched without regard
    // to case. An element without a key is stored under the empty key, while the <Other> element
    // is ignored.
    map.insert("empty", QString());
    map.insert("", QString("no key"));
    // The name comes from SubmitInfo; the user data entry that claims to be the user name,
    // "mallory", must not get through.
    map.insert(JobTicketData::cUserNamePrivateDataTag, QString("jdoe"));
    map.insert(JobTicketData::cUserFullNamePrivateDataTag, QString("Jane Doe"));
    map.insert(JobTicketData::cUserEmailPrivateDataTag, QString("jd@example.com"));
    // The path "/Europe//Berlin/Print/" is split at its slashes and the empty pieces are left out.
    map.insert(JobTicketData::cHierarchyPrivateDataTag, QStringList{"Europe", "Berlin", "Print"});
    map.insert(JobTicketData::cEmailAddressesPrivateDataTag,
               QStringList{"a@x.org", "b@x.org", "c@x.org", "", "d@x.org"});
    // The texts of the two e-mail entries are joined with a line break.
    map.insert(JobTicketData::cEmailBodyPrivateDataTag, QString("First\nSecond"));
    // Two occurrences are of type Produced. The origin is taken from the one listed first, at
    // 07:00, and not from the one with the earlier time.
    map.insert(JobTicketData::cOriginPrivateDataTag, QString("submit point"));
    return map;
}

// Datasets as "name model file" lines, by name.
QStringList Datasets(const JobTicketData& data) {
    QStringList lines;
    // The number is the integer value of the metadata type; the expected lines use 2 for XMP, 3
    // for XML, 4 for KP2 and 5 for JSON. Two entries of the old ticket are named Job, and the
    // later one, KP2, replaces the JDF one.
    for (auto it = data.datasets.constBegin(); it != data.datasets.constEnd(); ++it)
        lines << it.key() + ' ' + QString::number(int(it.value().model)) + ' ' + it.value().fileName;
    // Sorting makes the lines independent of the order in which the container hands out its
    // entries.
    lines.sort();
    return lines;
}

// Names of the legacy elements still in the document, in a fixed order.
const char* const kLegacyLeft =
    "concat(/IJT/@IJTVersion,\"|\",count(/IJT/Master/JobState),count(/IJT/Master/SubmitInfo),"
    "count(/IJT/Master/LocationPath),count(/IJT/UserData),count(/IJT/Metadata),count(/IJT/Datasets),"
    "\"|\",count(/IJT/OccurrenceList/Occurrence),\"|\",/IJT/Master/ActiveFileName,\"|\",/IJT/@IJTState)";

}  // namespace

TEST_F(IJTLegacyTest, EachVersionMovesItsEntriesIntoTheJobData) {
    const QDateTime stamp(QDate(2026, 3, 29), QTime(2, 30, 15, 250), Qt::UTC);
    // left holds the new version and the counts of JobState, SubmitInfo, LocationPath, UserData,
    // Metadata and Datasets still in the document. So "4|011111" says that just the JobState was
    // taken out, and "4|000000" that all six are gone. The version 4294967299 is 2^32 + 3: cut to
    // 32 bits it would pass for 3 and skip most of the steps, while here it counts as 0.
    const struct {
        const char* version;
        QVariantMap expected;
        bool datasets;
        const char* left;
    } cases[] = {
        {"IJTVersion=\"3\"", StateOnly(), false, "4|011111"},
        {"IJTVersion=\"2\"", WithInitiated(), false, "4|011111"},
        {"IJTVersion=\"1\"", Everything(), true, "4|000000"},
        {"IJTVersion=\"0\"", Everything(), true, "4|000000"},
        // Absent, not a number, negative or wider than 32 bits: version 0.
        {"", Everything(), true, "4|000000"},
        {"IJTVersion=\"three\"", Everything(), true, "4|000000"},
        {"IJTVersion=\"-1\"", Everything(), true, "4|000000"},
        {"IJTVersion=\"4294967299\"", Everything(), true, "4|000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::unique_ptr<IJT> ticket = Load(Xml(c.version, kLegacyBody));
        JobTicketData data;
        bool changed = false;
        // Fills data and edits the ticket's document in the same call, so the document is saved
        // and queried only afterwards.
        EXPECT_TRUE(ticket->removeObsoleteData(data, changed));
        EXPECT_TRUE(changed);
        EXPECT_TRUE(data.modified);
        EXPECT_EQ(data.privateData, c.expected);
        ASSERT_TRUE(data.stateTime.has_value());
        EXPECT_EQ(*data.stateTime, stamp);
        // Two QDateTime values are equal when they name the same moment, whatever their time
        // specification, so UTC is checked separately.
        EXPECT_EQ(data.stateTime->timeSpec(), Qt::UTC);
        const QStringList all{"Job 4 job.kp2", "Low 3 low.xml", "Xmp 2 a.xmp"};
        EXPECT_EQ(Datasets(data), c.datasets ? all : QStringList{});
        // The upgrade has no source for a host number and leaves it unset.
        EXPECT_FALSE(data.hostNumber.has_value());
        EXPECT_TRUE(Messages().isEmpty());
        const std::string asked = SavedAndAsked(*ticket, kLegacyLeft);
        if (!asked.empty()) {
            // The rest of the answer covers what must survive: all four occurrences, the active
            // file name and the root's state. The occurrences are read for the job data but not
            // removed.
            EXPECT_EQ(asked, std::string(c.left) + "|4|/in/_K3Q7P_a.pdf|Moved");
        }

        // Once upgraded, a second pass finds nothing to do.
        JobTicketData again;
        // Set to true beforehand to show that the call resets the flag itself when there is
        // nothing to move.
        again.modified = true;
        EXPECT_FALSE(ticket->removeObsoleteData(again, changed));
        EXPECT_FALSE(changed);
        EXPECT_FALSE(again.modified);
        EXPECT_TRUE(again.privateData.isEmpty());
    }
}

TEST_F(IJTLegacyTest, CurrentAndNewerTicketsAreLeftAsTheyAre) {
    // 4294967295 is 2^32 - 1, the largest version that fits into 32 bits. It counts as newer than
    // 4 and is left alone, unlike wider numbers, which are read as version 0.
    for (const char* version : {"IJTVersion=\"4\"", "IJTVersion=\"5\"", "IJTVersion=\"4294967295\""}) {
        SCOPED_TRACE(version);
        std::unique_ptr<IJT> ticket = Load(Xml(version, kLegacyBody));
        const QByteArray before = ticket->document().getContent();
        JobTicketData data;
        // Both flags start with the opposite of the expected value, so a call that returned early
        // without writing them would fail here. The entry "kept" shows that existing job data is
        // not cleared.
        data.modified = true;
        data.privateData.insert("kept", 1);
        bool changed = true;
        EXPECT_FALSE(ticket->removeObsoleteData(data, changed));
        EXPECT_FALSE(changed);
        EXPECT_FALSE(data.modified);
        EXPECT_EQ(data.privateData, (QVariantMap{{"kept", 1}}));
        EXPECT_FALSE(data.stateTime.has_value());
        // The legacy elements are all still in the body; a ticket of version 4 or above is not
        // searched for them.
        EXPECT_EQ(ticket->document().getContent(), before);
    }
}

TEST_F(IJTLegacyTest, ValuesUnderOtherTagsStayAndTagsAreReplaced) {
    std::unique_ptr<IJT> ticket = Load(Xml("IJTVersion=\"1\"", kLegacyBody));
    JobTicketData data;
    // The record starts with entries of three kinds: "host" and "Kept" have no counterpart in the
    // ticket and must stay, "customer" and "Job" must be overwritten, and the submittedTo value
    // must withstand the ticket's own entry.
    data.privateData.insert("host", QString("h"));
    data.privateData.insert("customer", QString("old"));
    data.privateData.insert(JobTicketData::cSubmittedToPrivateDataTag, QString("queue"));
    data.datasets.insert("Job", {MetadataType::XML, "old.xml"});
    data.datasets.insert("Kept", {MetadataType::JSON, "kept.json"});
    bool changed = false;
    EXPECT_TRUE(ticket->removeObsoleteData(data, changed));
    // The customer value "old" is missing from the expectation because the ticket's "ACME & Sons"
    // takes its place.
    QVariantMap expected = Everything();
    expected.insert("host", QString("h"));
    // The old ticket could not plant this one.
    expected.insert(JobTicketData::cSubmittedToPrivateDataTag, QString("queue"));
    EXPECT_EQ(data.privateData, expected);
    EXPECT_EQ(Datasets(data),
              (QStringList{"Job 4 job.kp2", "Kept 5 kept.json", "Low 3 low.xml", "Xmp 2 a.xmp"}));
}

TEST_F(IJTLegacyTest, ReservedUserDataKeysAreNotCopied) {
    // The reserved part is the prefix "OrvantaMarlox." with its dot and exact case. The first two
    // keys start with it and are dropped; the lower-case key and the one without a dot are
    // ordinary user data.
    std::unique_ptr<IJT> ticket =
        Load(Xml("IJTVersion=\"1\"",
                 "<Master/><OccurrenceList/><UserData>"
                 "<UserDataElem UserDataKey=\"OrvantaMarlox.userName\">mallory</UserDataElem>"
                 "<UserDataElem UserDataKey=\"OrvantaMarlox.origin\">o</UserDataElem>"
                 "<UserDataElem UserDataKey=\"orvantamarlox.userName\">own</UserDataElem>"
                 "<UserDataElem UserDataKey=\"OrvantaMarlox\">own too</UserDataElem>"
                 "</UserData></IJT>"));
    JobTicketData data;
    bool changed = false;
    EXPECT_TRUE(ticket->removeObsoleteData(data, changed));
    EXPECT_EQ(data.privateData, (QVariantMap{{"orvantamarlox.userName", QString("own")},
                                             {"OrvantaMarlox", QString("own too")}}));
    // The whole section goes, including the entries that were not copied.
    EXPECT_TRUE(ticket->document().documentElement().firstChildElement("UserData").isNull());
}

// Each case: a version-1 ticket body after the root, whether anything moved
// and what the private data holds.
TEST_F(IJTLegacyTest, SingleEntriesAndWhetherTheyCountAsAMove) {
    // moved is the expected return value. A UserData or Datasets section counts even when it is
    // empty, while Metadata counts only if it holds a MetadataEmail, though the section is removed
    // either way. The initiation time depends on the very first occurrence: in "first occurrence
    // moved" a later Detected one does not stand in for it.
    const struct {
        const char* name;
        const char* body;
        bool moved;
        QVariantMap expected;
    } cases[] = {
        {"nothing legacy", "<Master/><OccurrenceList/></IJT>", false, {}},
        {"metadata without e-mail",
         "<Master/><OccurrenceList/><Metadata><Other/></Metadata></IJT>",
         false,
         {}},
        {"e-mail without recipients or text",
         "<Master/><OccurrenceList/><Metadata><MetadataEmail/></Metadata></IJT>",
         true,
         {}},
        {"e-mail whose first text is empty",
         "<Master/><OccurrenceList/><Metadata><MetadataEmail MetadataEmailTo=\";;\"/>"
         "<MetadataEmail>b</MetadataEmail></Metadata></IJT>",
         true,
         {{JobTicketData::cEmailBodyPrivateDataTag, QString("b")}}},
        {"empty user data", "<Master/><OccurrenceList/><UserData/></IJT>", true, {}},
        {"empty datasets", "<Master/><OccurrenceList/><Datasets/></IJT>", true, {}},
        {"produced without origin",
         "<Master/><OccurrenceList><Occurrence Type=\"Produced\" Time=\"x\"/></OccurrenceList></IJT>",
         true,
         // The first occurrence is produced too; its broken time writes empty.
         {{JobTicketData::cInitiatedPrivateDataTag, QString()},
          {JobTicketData::cOriginPrivateDataTag, QString("")}}},
        {"first occurrence moved",
         "<Master/><OccurrenceList><Occurrence Type=\"Moved\" Time=\"04.03.2026 05:06:07.000\"/>"
         "<Occurrence Type=\"Detected\" Time=\"04.03.2026 06:06:07.000\"/></OccurrenceList></IJT>",
         false,
         {}},
        {"first occurrence produced",
         "<Master/><OccurrenceList><Occurrence Type=\"Produced\" Time=\"04.03.2026 05:06:07.000\""
         " Origin=\"o\"/></OccurrenceList></IJT>",
         true,
         {{JobTicketData::cInitiatedPrivateDataTag, QString("2026-03-04T05:06:07")},
          {JobTicketData::cOriginPrivateDataTag, QString("o")}}},
        {"submitter without attributes",
         "<Master><SubmitInfo/></Master><OccurrenceList/></IJT>",
         true,
         {{JobTicketData::cUserNamePrivateDataTag, QString()},
          {JobTicketData::cUserFullNamePrivateDataTag, QString()},
          {JobTicketData::cUserEmailPrivateDataTag, QString()}}},
        {"location of slashes only",
         "<Master><locationpath>//</locationpath></Master><OccurrenceList/></IJT>",
         true,
         {{JobTicketData::cHierarchyPrivateDataTag, QStringList{}}}},
        {"nested legacy elements are not direct children",
         "<Master><Inner><JobState>x</JobState></Inner></Master><OccurrenceList/>"
         "<Other><UserData/></Other></IJT>",
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IJT> ticket = Load(Xml("IJTVersion=\"1\"", c.body));
        JobTicketData data;
        bool changed = false;
        EXPECT_EQ(ticket->removeObsoleteData(data, changed), c.moved);
        // changed is true even where nothing moved, because raising the version to 4 already
        // alters the document. data.modified follows the return value instead.
        EXPECT_TRUE(changed);
        EXPECT_EQ(data.modified, c.moved);
        EXPECT_EQ(data.privateData, c.expected);
        // No case has a JobState directly under Master, so the time must stay unset, which differs
        // from being set but invalid.
        EXPECT_FALSE(data.stateTime.has_value());
        SElement root = ticket->document().documentElement();
        EXPECT_EQ(root.attribute("IJTVersion"), "4");
        // Looks at direct children of the root, so the UserData nested in <Other> does not disturb
        // the check.
        for (const char* name : {"UserData", "Metadata", "Datasets"})
            EXPECT_TRUE(root.firstChildElement(name).isNull()) << name;
        EXPECT_TRUE(Messages().isEmpty());
    }
}

TEST_F(IJTLegacyTest, BrokenStateStampGivesAnInvalidTime) {
    // Each stamp breaks one part of the form: nothing at all, a space in place of the T, no
    // milliseconds, a day that February lacks, and no closing Z.
    for (const char* stamp : {"", "2026-03-29 02:30:15.250Z", "2026-03-29T02:30:15Z",
                              "2026-02-30T01:00:00.000Z", "2026-03-29T02:30:15.250"}) {
        SCOPED_TRACE(stamp);
        std::unique_ptr<IJT> ticket =
            Load(Xml("IJTVersion=\"3\"", QByteArray("<Master><JobState TimeStamp=\"") + stamp +
                                             "\">Done</JobState></Master></IJT>"));
        JobTicketData data;
        bool changed = false;
        EXPECT_TRUE(ticket->removeObsoleteData(data, changed));
        EXPECT_EQ(data.privateData, (QVariantMap{{JobTicketData::cStatePrivateDataTag, QString("Done")}}));
        // The optional has a value because a JobState was found, while the time in it is invalid.
        // Code that uses stateTime has to test both.
        ASSERT_TRUE(data.stateTime.has_value());
        EXPECT_FALSE(data.stateTime->isValid());
    }
    // Without its attribute the stamp does not parse either.
    std::unique_ptr<IJT> ticket = Load(Xml("IJTVersion=\"3\"", "<Master><JobState/></Master></IJT>"));
    JobTicketData data;
    bool changed = false;
    EXPECT_TRUE(ticket->removeObsoleteData(data, changed));
    ASSERT_TRUE(data.stateTime.has_value());
    EXPECT_FALSE(data.stateTime->isValid());
    // The JobState is removed although neither its stamp nor its text held anything, which leaves
    // Master without children.
    EXPECT_TRUE(ticket->document().documentElement().firstChildElement("Master").firstChild().isNull());
}

TEST_F(IJTLegacyTest, MissingSectionsSkipTheirSteps) {
    // Without Master only the occurrence steps and the root's entries run;
    // without OccurrenceList the two occurrence reads report it.
    std::unique_ptr<IJT> ticket =
        Load(Xml("IJTVersion=\"0\"",
                 "<UserData><UserDataElem UserDataKey=\"k\">v</UserDataElem></UserData>"
                 "</IJT>"));
    JobTicketData data;
    bool changed = false;
    EXPECT_TRUE(ticket->removeObsoleteData(data, changed));
    EXPECT_EQ(data.privateData, (QVariantMap{{"k", QString("v")}}));
    const QString m = "Missing occurrence list section in IJT|";
    // The order of the messages shows the order of the steps: the initiation time asks for the
    // first occurrence, then the origin goes through the list. Neither stops the user data from
    // being moved.
    EXPECT_EQ(Messages(), (QStringList{m + "getFirstOccurrence", m + "getOccurrenceList"}));
    // A count of 0 shows that UserData was removed and that none of the absent sections was
    // created along the way.
    const std::string asked = SavedAndAsked(*ticket, "concat(/IJT/@IJTVersion,\"|\",count(/IJT/*))");
    if (!asked.empty()) {
        EXPECT_EQ(asked, "4|0");
    }
}
