/*
 * Checks how flow elements and connections decide whether they are enabled, which jobs they let
 * through, and which folder paths they report. The helpers build small flows as XML text,
 * flowtest::FlowOf parses them, and the tests query the resulting objects by id. Expected
 * assertions come from the host's message log, which the tests share and which is emptied by
 * reading, so the place of a read decides what it covers. The problem-process lookup is shared
 * too: ProblemsAt installs it and TearDown clears it.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "FlowTestSupport.h"
#include "core/flow/FlowObject.h"

using namespace MXCore;

namespace {

// The attributes text lands directly behind the class attribute in the opening tag, so it has to
// bring its own leading space, as the one for r2 does.
QString Element(const QString& id, const QString& kind, const QString& fields = {},
                const QString& attributes = {}) {
    // One arg call with several values replaces the markers in a single pass, so a percent sign
    // inside a value isn't taken for another marker.
    return QStringLiteral("<Object Id=\"%1\" Class=\"object\"%4><Fields><Type>%2</Type>%3</Fields></Object>")
        .arg(id, kind, fields, attributes);
}

// The ends are plain ids and need not exist in the flow; the loop over held connections below
// builds a flow that holds nothing but the connection.
QString Connection(const QString& id, const QString& kind, const QString& from, const QString& to,
                   const QString& fields = {}) {
    return QStringLiteral(
               "<Object Id=\"%1\" Class=\"connection\"><Fields><Type>%2</Type><Sourceobject>%3"
               "</Sourceobject><Destobject>%4</Destobject>%5</Fields></Object>")
        .arg(id, kind, from, to, fields);
}

QString Patterns(const QString& kind, const QStringList& values) {
    // CDATA makes the description the text of its field instead of child elements of the flow
    // document. Values go in unescaped, so they must not contain markup characters.
    QString text = QStringLiteral("<![CDATA[<ValueDescription Type=\"%1\">").arg(kind);
    for (const QString& value : values) text += QStringLiteral("<Value>%1</Value>").arg(value);
    return text + QStringLiteral("</ValueDescription>]]>");
}

// The assertions since the last call (the debug notes of default lookups
// left out), as "message|operation".
QStringList Asserts() {
    // Taking the messages removes those of other severities as well, so what is skipped here can't
    // be read by a later call.
    QStringList texts;
    for (const auto& m : testhost::TakeHostMessages())
        if (m.severity == Severity::Assert) texts.append(m.operation + u'|' + m.arguments.value(0));
    return texts;
}

const QString kHold = QStringLiteral("<Hold>Yes</Hold>");

class FlowTransmissionTest : public ::testing::Test {
protected:
    // Messages left by an earlier test would otherwise show up in this test's first Asserts().
    void SetUp() override { flowtest::Messages(); }
    // The target outlives the fixture, so without this a later test would still get its answers
    // from this test's ids.
    void TearDown() override { testhost::HostProblemProcesses().target = nullptr; }
    // The ids are captured by value because the function is called after this method has returned.
    // A second call replaces the earlier set.
    void ProblemsAt(QSet<QString> ids) {
        testhost::HostProblemProcesses().target = [ids](const QString& flow, const QString& element) {
            EXPECT_EQ(flow, "F");
            return ids.contains(element);
        };
    }
};

TEST_F(FlowTransmissionTest, EnabledStateFollowsHoldsAndProblemProcesses) {
    struct Case {
        QString objects;
        QSet<QString> problems;
        bool expected;
    };
    const QString a = Element("a", "Checkpoint");
    const QString b = Element("b", "Checkpoint");
    const QString c = Element("c", "Checkpoint");
    // An element with a problem process is disabled. Held Moves disable a checkpoint once no Move
    // is left open, but not a folder. With m2 open the checkpoint stays enabled until c, the end
    // of m2, has a problem. An open Filter doesn't make up for a held TrafficLight or Move, while
    // a held connection of kind Other doesn't count.
    const Case cases[] = {
        {a, {}, true},
        {a, {"a"}, false},
        {Element("a", "Folder") + Connection("m", "Move", "a", "b", kHold) + b, {}, true},
        {Element("a", "Folder"), {"a"}, false},
        {a + b + c + Connection("m1", "Move", "a", "b", kHold) + Connection("m2", "Move", "a", "c", kHold),
         {},
         false},
        {a + b + c + Connection("m1", "Move", "a", "b", kHold) + Connection("m2", "Move", "a", "c"),
         {},
         true},
        {a + b + c + Connection("m1", "Move", "a", "b", kHold) + Connection("m2", "Move", "a", "c"),
         {"c"},
         false},
        {a + b + c + Connection("f1", "Filter", "a", "b") + Connection("t", "TrafficLight", "a", "c", kHold),
         {},
         false},
        {a + b + c + Connection("f1", "Filter", "a", "b") + Connection("m", "Move", "a", "c", kHold),
         {},
         false},
        {a + b + c + Connection("f1", "Filter", "a", "b") + Connection("x", "Other", "a", "c", kHold),
         {},
         true},
        {a + b + Connection("f1", "Filter", "a", "b"), {"b"}, false},
    };
    for (const Case& c : cases) {
        auto flow = flowtest::FlowOf(c.objects);
        ProblemsAt(c.problems);
        EXPECT_EQ(flow->getFlowObject("a").isEnabled(), c.expected) << c.objects.toStdString();
    }
    // The lookup of the last case is still installed and reports b, the destination here. The
    // Other connection comes out enabled all the same.
    const std::pair<const char*, bool> connections[] = {
        {"Move", false}, {"Filter", false}, {"TrafficLight", false}, {"Other", true}};
    for (const auto& [kind, expected] : connections) {
        auto flow = flowtest::FlowOf(Connection("c", kind, "a", "b", kHold));
        EXPECT_EQ(flow->getFlowObject("c").isEnabled(), expected) << kind;
    }
    // A clone2 copy has no flow to ask, so it answers false and logs an assertion. As the log was
    // last emptied in SetUp, the comparison also shows that the cases above asserted nothing.
    auto flow = flowtest::FlowOf(a);
    const FlowObject detached = flow->getFlowObject("a").clone2();
    EXPECT_FALSE(detached.isEnabled());
    EXPECT_EQ(Asserts(), QStringList{"Flow pointer is null|isEnabled"});
}

// Records the names each filter of a connection is asked about, through the
// regular expressions that see them.
TEST_F(FlowTransmissionTest, FolderFiltersAskTheIncludeAboutTheFirstFolderOnly) {
    auto flow = flowtest::FlowOf(Connection("c", "Move", "a", "b",
                                            "<IncludeFolderMask>" + Patterns("folderpatterns", {"A"}) +
                                                "</IncludeFolderMask><ExcludeFolderMask>" +
                                                Patterns("folderpatterns", {"B"}) + "</ExcludeFolderMask>"));
    const FlowObject c = flow->getFlowObject("c");
    const QFileInfo item(QStringLiteral("/job/file.pdf"));
    struct Case {
        const char* path;
        bool lastIsFolder;
        FilterResult expected;
    };
    // The last part of a path counts as a folder only when lastIsFolder is set: "A/B" is refused
    // with it, because B is excluded, and accepted without it, because B is then the file name.
    // "/C/A/file.pdf" fails since its first folder is C, and a path without folders passes despite
    // the include mask.
    const Case cases[] = {
        {"/A/B/file.pdf", false, NoMatch},  // excluded by B
        {"/A/C/file.pdf", false, Match},
        {"/C/A/file.pdf", false, NoMatch},
        {"A/C", true, Match},
        {"A/B", true, NoMatch},
        {"A/B", false, Match},
        {"file.pdf", false, Match},
        {"/file.pdf", false, Match},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.checkFolderFilters(item, QString::fromLatin1(k.path), k.lastIsFolder, nullptr, nullptr),
                  k.expected)
            << k.path;
    // Without masks a folder is accepted whatever its name.
    auto bare = flowtest::FlowOf(Connection("c", "Move", "a", "b"));
    EXPECT_EQ(bare->getFlowObject("c").checkFolderFilters(item, "/X/f", false, nullptr, nullptr), Match);
}

TEST_F(FlowTransmissionTest, AllOtherFoldersTakesWhatNoSiblingTakes) {
    auto flow = flowtest::FlowOf(
        Element("a", "Checkpoint") +
        Connection("s", "Move", "a", "b",
                   "<IncludeFolderMask>" + Patterns("folderpatterns", {"Mine"}) + "</IncludeFolderMask>") +
        Connection("o", "Move", "a", "c", "<IncludeFolderMask>all other folders</IncludeFolderMask>") +
        Element("b", "Folder") + Element("c", "Folder"));
    const QList<FlowObject> siblings = flow->getOutgoingConnections("a");
    const FlowObject other = flow->getFlowObject("o");
    const QFileInfo item(QStringLiteral("/job/f.pdf"));
    // Connection s takes just Mine, so Theirs is left for o and Mine is not. Without a sibling
    // list o can't tell what is left over and refuses.
    EXPECT_EQ(other.checkFolderFilters(item, "/Theirs/f.pdf", false, &siblings, nullptr), Match);
    EXPECT_EQ(other.checkFolderFilters(item, "/Mine/f.pdf", false, &siblings, nullptr), NoMatch);
    EXPECT_EQ(other.checkFolderFilters(item, "/Theirs/f.pdf", false, nullptr, nullptr), NoMatch);
    // The element offers the job to its connections in order.
    EXPECT_EQ(flow->getFlowObject("a").canTransmit(item, "/Theirs/f.pdf", false, nullptr, nullptr), Match);
    // Here s takes the job that o turned down above, so the element as a whole still matches.
    EXPECT_EQ(flow->getFlowObject("a").canTransmitFile(item, nullptr, "/Mine/f.pdf", false), Match);
}

TEST_F(FlowTransmissionTest, TransmissionCombinesFileAndFolderFilters) {
    auto flow = flowtest::FlowOf(
        Element("a", "Checkpoint") +
        Connection("first", "Move", "a", "b",
                   "<IncludeMask>" + Patterns("filepatterns", {"*.txt"}) + "</IncludeMask>") +
        Connection("second", "Move", "a", "c",
                   "<IncludeMask>All Files</IncludeMask><ExcludeMask>" + Patterns("filepatterns", {"*.tif"}) +
                       "</ExcludeMask>") +
        Element("b", "Folder") + Element("c", "Folder"));
    const FlowObject a = flow->getFlowObject("a");
    EXPECT_EQ(flow->getFlowObject("first").checkFileFilters(QFileInfo("/x/_AB12C_a.pdf"), nullptr), NoMatch);
    EXPECT_EQ(flow->getFlowObject("second").checkFileFilters(QFileInfo("/x/a.pdf"), nullptr), Match);
    // The pattern is *.tif and the name ends in .TIF: file patterns ignore case.
    EXPECT_EQ(flow->getFlowObject("second").checkFileFilters(QFileInfo("/x/a.TIF"), nullptr), NoMatch);
    // The first connection wants *.txt and refuses the PDF, the second takes it. The TIFF in the
    // next check is refused by both.
    EXPECT_EQ(a.canTransmit(QFileInfo("/x/a.pdf"), "a.pdf", false, nullptr, nullptr), Match);
    EXPECT_EQ(a.canTransmitJob(QFileInfo("/x/a.tif"), nullptr, "a.tif", false, nullptr), NoMatch);
    // The header refuses without an assertion, as the list compared at the end shows; the detached
    // copy refuses with one.
    EXPECT_EQ(flow->getHeader().canTransmit(QFileInfo("/x/a.pdf"), "a.pdf", false, nullptr, nullptr),
              NoMatch);
    const FlowObject detached = a.clone2();
    EXPECT_EQ(detached.canTransmit(QFileInfo("/x/a.pdf"), "a.pdf", false, nullptr, nullptr), NoMatch);
    EXPECT_TRUE(detached.getIncomingConnections().isEmpty());
    EXPECT_EQ(Asserts(), (QStringList{"Flow pointer is null|canTransmit",
                                      "Flow pointer is null|getIncomingConnections"}));
}

TEST_F(FlowTransmissionTest, FolderPathsAndLeaveOriginals) {
    auto flow = flowtest::FlowOf(
        Element("f1", "Folder", "<LeaveOriginals>Yes</LeaveOriginals><Path>/in</Path>") +
        Element("ftp", "FTPReceive") + Element("m", "MailReceive", "<LeaveOriginals>Yes</LeaveOriginals>") +
        Element("f2", "Folder", "<LeaveOriginals>Yes</LeaveOriginals><Path>/fed</Path>") +
        Connection("c", "Move", "m", "f2") +
        Element("f3", "Folder", "<LeaveOriginals>yes</LeaveOriginals><Path>/lower</Path>") +
        Element("auto", "Folder", "<LeaveOriginals>Yes</LeaveOriginals><Path>#automanaged#</Path>") +
        Element("s", "SubmitHierarchy", "<LeaveOriginals>Yes</LeaveOriginals>") +
        Element("r1", "RecycleBin", "<Path>/r1</Path>") +
        Element("r2", "RecycleBin", "<Path>/r2</Path>", " Version=\"2\""));
    QStringList ids;
    for (const FlowObject& object : flow->getLeaveOriginalsObjects()) ids.append(object.getProperty("Id"));
    // The order is part of the check and isn't that of the document. f2 is left out as a
    // connection feeds it, f3 because "yes" is lower case, and auto for its automanaged path. ftp
    // is listed though it doesn't set LeaveOriginals.
    EXPECT_EQ(ids, (QStringList{"m", "s", "f1", "ftp"}));
    // Both bins have a Path; the Version attribute of r2 makes the difference. The submit
    // hierarchy counts as having a folder path even without that field.
    EXPECT_TRUE(flow->getFlowObject("r1").hasFolderPath());
    EXPECT_FALSE(flow->getFlowObject("r2").hasFolderPath());
    EXPECT_TRUE(flow->getFlowObject("s").hasFolderPath());
    EXPECT_FALSE(flow->getFlowObject("m").hasFolderPath());
    EXPECT_EQ(flow->getFolderPath("f1"), "/in");
    EXPECT_EQ(flow->getFolderPath("unknown"), QString());
    // Drops what the lookups above may have logged, so the assertion below belongs to the
    // automanaged folder alone.
    flowtest::Messages();
    EXPECT_EQ(flow->getFolderPath("auto"), QString());
    EXPECT_EQ(Asserts(), QStringList{"Invalid folder path|getFolderPath"});
    EXPECT_EQ(flow->getFlowObject("f2").getIncomingConnections().size(), 1);
}

}  // namespace
