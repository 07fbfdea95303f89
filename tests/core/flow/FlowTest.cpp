/*
 * Exercises Flow as a document (creating, loading, migrating, saving, stamping) and as a graph of
 * elements and connections looked up by id. Most tests build a flow from XML text, call one
 * method, then compare the resulting text, fields or reported messages. Messages() hands over what
 * was reported since its last call, as "text|method", and empties the list; a bare call therefore
 * discards leftovers before the step under test. Where the expected result should not depend on
 * Flow's own code, a Python script reads the output instead.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "FlowTestSupport.h"
#include "core/flow/Flow.h"
#include "core/flow/FlowDefinitions.h"
#include "support/FileSizeLimit.h"
#include "support/SaveTargetSupport.h"
#include "support/ToolTestSupport.h"

using flowtest::Canonical;
using flowtest::FlowOf;
using flowtest::Messages;
using MXCore::Flow;
using MXCore::FlowObject;
using MXCore::FlowUpdateInfo;

namespace {

// The three values go through one arg() call, which substitutes in a single pass, so a "%2" inside
// an id would not be replaced in turn. Nothing is escaped: callers pass well-formed XML.
QString Object(const QString& id, const QString& objectClass, const QString& fields) {
    return QStringLiteral("<Object Id=\"%1\" Class=\"%2\"><Fields>%3</Fields></Object>")
        .arg(id, objectClass, fields);
}

QString Element(const QString& id, const QString& type) {
    return Object(id, "object", QStringLiteral("<Type>%1</Type>").arg(type));
}

// Carries only what the graph lookups need: the class "connection" and the ids of both ends.
// Neither end has to exist in the flow.
QString Connection(const QString& id, const QString& from, const QString& to) {
    return Object(
        id, "connection",
        QStringLiteral("<Type>Move</Type><Sourceobject>%1</Sourceobject><Destobject>%2</Destobject>")
            .arg(from, to));
}

std::string S(const QString& text) { return text.toStdString(); }

// A default-constructed Flow is a bare root without a header, while createEmptyFlow adds the
// header and the id. createHeader works only on an empty root and otherwise returns a null object,
// reports why and changes nothing.
TEST(FlowDocumentTest, NewAndEmptyFlows) {
    Flow flow;
    EXPECT_EQ(flow.toXmlString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data/>\n"));
    EXPECT_TRUE(flow.getHeader().isNull());

    std::unique_ptr<Flow> empty(Flow::createEmptyFlow("abc"));
    EXPECT_EQ(empty->getId(), QStringLiteral("abc"));
    EXPECT_EQ(empty->getFlowName(), QStringLiteral("NewFlow"));
    EXPECT_EQ(empty->GetFlowVersion(), 0u);
    EXPECT_EQ(empty->getLastObjId(), 0u);
    EXPECT_FALSE(empty->isAutoManageable());
    EXPECT_FALSE(empty->areAdvancedSettingsEnabled());
    Messages();
    EXPECT_TRUE(empty->createHeader().isNull());
    EXPECT_EQ(Messages(), QStringList{"Flow already contains header|createHeader"});

    // Any child of the root, even a comment, keeps the header out.
    std::unique_ptr<Flow> texted(Flow::openFromString("<Data><!-- x --></Data>"));
    ASSERT_TRUE(texted);
    const QString before = texted->toXmlString();
    EXPECT_TRUE(texted->createHeader().isNull());
    EXPECT_EQ(Messages(), QStringList{"Flow contains unknown objects|createHeader"});
    EXPECT_EQ(texted->toXmlString(), before);
}

// Compares the header of a new flow with the definition it is made from, using Python's XML parser
// as an independent reader. Attributes are sorted and text is trimmed, so attribute order and
// indentation make no difference, but the order of the elements does.
TEST(FlowDocumentTest, EmptyFlowHeaderIsTheDefinitionsHeader) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is not installed");
    QTemporaryDir dir;
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow("7"));
    const QString made = dir.filePath("flow.xml");
    const QString resource = dir.filePath("header.xml");
    ASSERT_TRUE(Flow::writeToFile(made, flow->toXmlString()));
    QFile file(MXCore::FlowDefinitions::HeaderPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The definition lives in Qt's resource system, which Python cannot open, so it is first
    // written out as an ordinary file.
    ASSERT_TRUE(Flow::writeToFile(resource, QString::fromUtf8(file.readAll())));
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "def flat(e): return (e.tag, sorted(e.attrib.items()), (e.text or '').strip(), [flat(c) for c in "
        "e])\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "assert root.tag == 'Data' and root.attrib == {'Id': '7'}, root.attrib\n"
        "assert [c.tag for c in root] == ['Header']\n"
        "assert flat(root[0]) == flat(E.parse(sys.argv[2]).getroot())\n"
        "print(len(root[0].find('Fields')))\n";
    QFile py(dir.filePath("check.py"));
    ASSERT_TRUE(py.open(QIODevice::WriteOnly));
    py.write(QByteArray::fromStdString(script));
    // QFile buffers its writes; without closing it first, Python could read an incomplete script.
    py.close();
    std::string out;
    // A failed assert makes the script exit with an error, and 2>&1 puts its traceback into the
    // output shown on failure.
    EXPECT_TRUE(tooltest::RunTool(
        "python3 '" + S(py.fileName()) + "' '" + S(made) + "' '" + S(resource) + "' 2>&1", out))
        << out;
    // The script prints the number of header fields. Adding a field to the definition or removing
    // one changes this figure.
    EXPECT_EQ(out, "22\n");
}

// Loading must be all or nothing: a refused text leaves the current document exactly as it was,
// which is why the full text is compared after each attempt.
TEST(FlowDocumentTest, LoadingRefusesAndKeepsTheFlowAsItWas) {
    std::unique_ptr<Flow> flow = FlowOf(Element("1", "Folder"));
    const QString before = flow->toXmlString();
    Messages();
    struct Case {
        const char* text;
        const char* message;
    };
    // The first text is well-formed but has the wrong root; the second has the right root but is
    // never closed. Only the start of the message is compared, since the rest of a parse error is
    // the parser's wording.
    for (const Case& c :
         {Case{"<Flow/>", "The file is not a flow file|loadFromString"}, Case{"<Data>", "Parse error: "}}) {
        EXPECT_FALSE(flow->loadFromString(c.text)) << c.text;
        const QStringList messages = Messages();
        ASSERT_EQ(messages.size(), 1) << c.text;
        EXPECT_TRUE(messages[0].startsWith(c.message)) << S(messages[0]);
        EXPECT_EQ(flow->toXmlString(), before) << c.text;
    }
    QBuffer device;
    // The root name is case-sensitive: "data" is not "Data".
    device.setData("<data/>");
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_FALSE(flow->load(&device));
    EXPECT_EQ(Messages(), QStringList{"The file is not a flow file|load"});
    EXPECT_EQ(flow->toXmlString(), before);

    EXPECT_EQ(Flow::openFromString("<Flow/>"), nullptr);
    Messages();
    // Empty text and empty paths fail without a message, unlike a path that cannot be opened,
    // which is reported by name.
    EXPECT_EQ(Flow::openFromString(""), nullptr);
    EXPECT_FALSE(flow->load(QString()));
    EXPECT_FALSE(flow->save(QString()));
    EXPECT_FALSE(flow->saveCopy(QString()));
    EXPECT_FALSE(Flow::writeToFile(QString(), "x"));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(flow->load(QStringLiteral("/nonexistent/f.xml")));
    EXPECT_EQ(Messages(), QStringList{"Failed open file: /nonexistent/f.xml|load"});
}

TEST(FlowDocumentTest, DeeplyNestedTextsAreRefused) {
    // The root counts as the first level and the repeated elements supply the other depth - 1. The
    // quoted ">" in each start tag would mislead a depth count that ends a tag at the first ">".
    const auto nested = [](int depth, const QString& inner) {
        return QStringLiteral("<Data>") + QString("<a x='>'>").repeated(depth - 1) + inner +
               QString("</a>").repeated(depth - 1) + "</Data>";
    };
    // Comments, CDATA, instructions and quoted ">" hold no elements; an
    // empty element is a level of the tree as any other.
    const QString inner = "<!-- <b><b> --><![CDATA[<b><b>]]><?pi <b>?><c/><c a=\"/\"/>";
    // 255 levels plus the empty elements in the inner text make 256, exactly the limit.
    std::unique_ptr<Flow> flow(Flow::openFromString(nested(255, inner)));
    EXPECT_TRUE(flow);
    Messages();
    // Both texts reach level 257: one by wrapping alone, the other through an empty element inside
    // 256 levels.
    for (const QString& deeper : {nested(257, {}), nested(256, "<c/>")}) {
        flow.reset(Flow::openFromString(deeper));
        EXPECT_FALSE(flow);
        EXPECT_EQ(Messages(),
                  QStringList{"Parse error: the elements nest deeper than 256 levels|loadFromString"});
    }
    std::unique_ptr<Flow> empty(Flow::createEmptyFlow("1"));
    EXPECT_TRUE(empty->createFromXml("<Object>" + QString("<a>").repeated(300) + "</Object>").isNull());
}

// One entity of 3,000 characters referenced 3,000 times would give the
// flow's text 9 million characters.
TEST(FlowDocumentTest, EntityAmplificationIsRefused) {
    const QString bomb = "<!DOCTYPE Data [<!ENTITY a '" + QString(3000, 'a') + "'>]><Data><Name>" +
                         QString("&a;").repeated(3000) + "</Name></Data>";
    // The input itself is only about 12,000 characters, so a limit on its length alone would not
    // catch it.
    Messages();
    EXPECT_FALSE(Flow::openFromString(bomb));
    const QStringList got = Messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].startsWith("Parse error: the entity references expand the document by more than"))
        << got[0].toStdString();
    // Entities as such are accepted: two references to three characters expand to six.
    std::unique_ptr<Flow> small(
        Flow::openFromString("<!DOCTYPE Data [<!ENTITY a 'abc'>]><Data><Name>&a;&a;</Name></Data>"));
    EXPECT_TRUE(small);
}

// XML 1.0 allows no characters below U+0020 except tab, line feed and carriage return, so the
// others would make the text malformed if they reached the parser. Field A loses three of them and
// becomes "xyz"; the tab and line feed in B survive.
TEST(FlowDocumentTest, ControlCharactersAreStripped) {
    std::unique_ptr<Flow> flow =
        FlowOf(Object("1", "object", QStringLiteral("<A>x\x0By\x0Cz\x01</A><B>a\tb\nc</B>")));
    EXPECT_EQ(flow->getFlowObject("1").getFieldAsString("A", {}), QStringLiteral("xyz"));
    EXPECT_EQ(flow->getFlowObject("1").getFieldAsString("B", {}), QStringLiteral("a\tb\nc"));
}

// A plain-text password is replaced by the Base64 form of its Latin-1 bytes and marked with
// LockVersion 2.0. The version mark prevents a second encoding, so migrating an already migrated
// text changes nothing.
TEST(FlowDocumentTest, LockPasswordMigration) {
    struct Case {
        const char* locked;
        const char* expected;  // the same when unchanged
    };
    // In the second case "pä" is the Latin-1 bytes 70 E4, giving "cOQ="; its UTF-8 bytes 70 C3 A4
    // would give "cMOk". The value "yes" counts in any case and with surrounding whitespace, and
    // an empty password still gets the version. Left unchanged are unlocked elements, those with a
    // version in any spelling, those with spaces around the equals sign of LockPassword, and those
    // without a password.
    const Case cases[] = {
        {R"(<Locked LockPassword="secret">Yes</Locked>)",
         R"(<Locked LockPassword="c2VjcmV0" LockVersion="2.0">Yes</Locked>)"},
        {"<Locked Editor=\"hide\" LockPassword=\"p\xC3\xA4\">\n yes </Locked>",
         "<Locked Editor=\"hide\" LockPassword=\"cOQ=\" LockVersion=\"2.0\">\n yes </Locked>"},
        {R"(<Locked LockPassword="">Yes</Locked>)",
         R"(<Locked LockPassword="" LockVersion="2.0">Yes</Locked>)"},
        {R"(<Locked LockPassword="secret">No</Locked>)", R"(<Locked LockPassword="secret">No</Locked>)"},
        {R"(<Locked LockPassword="secret" lockversion = "2.0">Yes</Locked>)",
         R"(<Locked LockPassword="secret" lockversion = "2.0">Yes</Locked>)"},
        {R"(<Locked LockPassword = "secret">Yes</Locked>)",
         R"(<Locked LockPassword = "secret">Yes</Locked>)"},
        {"<Locked>Yes</Locked>", "<Locked>Yes</Locked>"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.locked);
        EXPECT_EQ(MXCore::MigrateFlowLockPassword(text), QString::fromUtf8(c.expected)) << c.locked;
    }
    // Only the matched element changes, not an equal text in a value.
    const QString element = R"(<Locked LockPassword="s">Yes</Locked>)";
    const QString quoted = R"(<Note><![CDATA[<Locked LockPassword="s">Yes</Locked>]]></Note>)";
    EXPECT_EQ(MXCore::MigrateFlowLockPassword(element + quoted),
              QStringLiteral(R"(<Locked LockPassword="cw==" LockVersion="2.0">Yes</Locked>)") + quoted);
}

TEST(FlowDocumentTest, MigratedPasswordDecodesToItsLatin1Bytes) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is not installed");
    // The literal is split because a hex escape takes every hex digit that follows: joined, "\x9F"
    // and "e" would be read as one oversized character.
    const QString password = QString::fromUtf8(
        "Gr\xC3\xBC\xC3\x9F"
        "e&x");
    // Here the migration runs as part of loading, not through a direct call. It works on the raw
    // text before the XML is parsed, so what gets encoded is the five characters "&amp;", not "&".
    std::unique_ptr<Flow> flow(Flow::openFromString(
        QStringLiteral(
            "<Data><Header><Fields><Locked LockPassword=\"%1\">Yes</Locked></Fields></Header></Data>")
            .arg(QString(password).replace("&", "&amp;"))));
    ASSERT_TRUE(flow);
    const MXCore::FlowObjectField locked = flow->getHeader().getField("Locked");
    EXPECT_EQ(locked.GetAttribute("LockVersion"), QStringLiteral("2.0"));
    // The encoded form of the escaped text: "&amp;" stays as it was written.
    const std::string encoded = S(locked.GetAttribute("LockPassword"));
    std::string out;
    // Decoding as Latin-1 outside this program shows which bytes were really encoded; UTF-8 bytes
    // would come back as two characters for each of the two non-ASCII letters.
    ASSERT_TRUE(tooltest::RunTool("python3 -c \"import base64,sys; sys.stdout.write(base64.b64decode('" +
                                      encoded + "').decode('latin-1'))\"",
                                  out));
    EXPECT_EQ(QString::fromUtf8(out), QString(password).replace("&", "&amp;"));
}

TEST(FlowDocumentTest, FilesSavesCopiesAndClones) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xml");
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow("9"));
    flow->setFlowName("Mine");
    ASSERT_TRUE(flow->save(path));
    std::unique_ptr<Flow> opened(Flow::open(path));
    ASSERT_TRUE(opened);
    // The file name is kept without its folder.
    EXPECT_EQ(opened->getFileName(), QStringLiteral("a.xml"));
    EXPECT_EQ(opened->getFlowName(), QStringLiteral("Mine"));

    // A copy never overwrites.
    const QString copy = dir.filePath("b.xml");
    EXPECT_TRUE(opened->saveCopy(copy));
    std::unique_ptr<Flow> copied(Flow::open(copy));
    ASSERT_TRUE(copied);
    EXPECT_EQ(Canonical(copied->toXmlString()), Canonical(opened->toXmlString()));
    // The replacement content is not XML, so any overwrite by the second saveCopy would show in
    // the bytes read back.
    ASSERT_TRUE(Flow::writeToFile(copy, "kept"));
    EXPECT_FALSE(opened->saveCopy(copy));
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));

    // A failed save names the path; a failed update keeps the loaded flow.
    Messages();
    const QString missing = dir.filePath("no/such/c.xml");
    EXPECT_FALSE(opened->save(missing));
    // The host's file handler reports first.
    EXPECT_EQ(Messages().value(1),
              "Failed save file: " + missing + " (open: No such file or directory)|save");
    ASSERT_TRUE(Flow::writeToFile(dir.filePath("bad.xml"), "<Data>"));
    EXPECT_FALSE(opened->updateFromFile(dir.filePath("bad.xml")));
    Messages();
    // Checked after both failures: neither the path of the failed save nor "bad.xml" has replaced
    // the name of the file that was loaded.
    EXPECT_EQ(opened->getFileName(), QStringLiteral("a.xml"));
    EXPECT_EQ(opened->getFlowName(), QStringLiteral("Mine"));

    opened->setFlowState("running");
    // A clone takes over the content and the state but not the file name, so it is not tied to the
    // file it came from. Renaming it must not reach the original, which shows that the two share
    // no document.
    std::unique_ptr<Flow> clone(opened->clone());
    EXPECT_TRUE(clone->getFileName().isEmpty());
    EXPECT_EQ(clone->getFlowState(), QStringLiteral("running"));
    EXPECT_EQ(Canonical(clone->toXmlString()), Canonical(opened->toXmlString()));
    clone->setFlowName("Other");
    EXPECT_EQ(opened->getFlowName(), QStringLiteral("Mine"));
}

TEST(FlowDocumentTest, WriteToFileCancelsAShortWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    // One character, two bytes in UTF-8. This is the old content that has to survive the failed
    // write.
    ASSERT_TRUE(Flow::writeToFile(path, QString::fromUtf8("\xC3\xA4")));
    {
        // The disk fills up part-way: the old file stays, no temporary is left.
        filetest::FileSizeLimit limit(4096);
        Messages();
        EXPECT_FALSE(Flow::writeToFile(path, QString(70000, u'x')));
    }
    // The log says which step failed and why.
    EXPECT_EQ(Messages(), QStringList{"Failed save file: " + path + ": write: File too large|writeToFile"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xC3\xA4"));
    // Listing hidden files as well catches a leftover temporary whose name starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.txt"});
    EXPECT_FALSE(Flow::writeToFile(dir.filePath("none/t.txt"), "x"));
}

// Saves write through a pipe, a device or a link, never replace it; a copy
// is made only where nothing is.
TEST(FlowDocumentTest, SavesWriteThroughPipesDevicesAndLinks) {
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow("7"));
    QTemporaryDir text;
    // writeToFile and save are separate entry points, so each is run against the same set of
    // targets in a folder of its own.
    savetest::ExpectWritesThrough(text.path().toStdString(), [&](const std::string& path) {
        return Flow::writeToFile(QString::fromStdString(path), flow->toXmlString());
    });
    QTemporaryDir saved;
    savetest::ExpectWritesThrough(saved.path().toStdString(), [&](const std::string& path) {
        Messages();
        return flow->save(QString::fromStdString(path));
    });
    Messages();
    const std::string folder = saved.path().toStdString();
    // The link "chain" is already in this folder after the run above. For saveCopy, a pipe and a
    // link both count as something already there, so both are refused and stay what they were, and
    // the drained pipe shows that not a single byte was sent.
    savetest::Fifo fifo(folder + "/copy");
    ASSERT_TRUE(fifo.Ok());
    EXPECT_FALSE(flow->saveCopy(QString::fromStdString(fifo.path)));
    EXPECT_FALSE(flow->saveCopy(QString::fromStdString(folder + "/chain")));
    EXPECT_TRUE(savetest::IsFifo(fifo.path));
    EXPECT_TRUE(savetest::IsLink(folder + "/chain"));
    EXPECT_EQ(fifo.Drain(), "");
}

TEST(FlowDocumentTest, VersionsAndStamps) {
    std::unique_ptr<Flow> flow = FlowOf({}, "<Version>x</Version>");
    EXPECT_EQ(flow->GetFlowVersion(), 0u);
    // A version outside the unsigned 32-bit range reads as 0, not as a wrapped value; 4294967296
    // is one more than the largest that fits.
    for (const char* version : {"-1", "4294967296", ""}) {
        flow->getHeader().getField("Version").SetValue(version, false);
        EXPECT_EQ(flow->GetFlowVersion(), 0u) << version;
    }
    // The two flags select the modification and the creation stamp separately: here only the
    // second is set. The loop left the version empty, which reads as 0, so counting up gives 1.
    flow->UpdateFlowInfo({false, true, "me"});
    const FlowObject header = flow->getHeader();
    EXPECT_EQ(header.getField("Version", false).GetValue(), QStringLiteral("1"));
    EXPECT_EQ(header.getField("Version", false).GetAttribute("ModifiedByMarlox"), QStringLiteral("me"));
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    const MXCore::FlowObjectField time = header.getField("TimeStamp", false);
    EXPECT_TRUE(stamp.match(time.GetAttribute("ModificationDate")).hasMatch())
        << S(time.GetAttribute("ModificationDate"));
    EXPECT_FALSE(time.HasAttribute("CreationDate"));
    // Stamping the creation leaves the version at 1, and an empty name writes no attribute. The
    // field object fetched before this call sees the new date because it refers to the document,
    // not to a copy.
    flow->UpdateFlowInfo({true, false, {}});
    EXPECT_TRUE(stamp.match(time.GetAttribute("CreationDate")).hasMatch());
    EXPECT_EQ(header.getField("Version", false).GetValue(), QStringLiteral("1"));
    EXPECT_FALSE(header.getField("Version", false).HasAttribute("CreatedByMarlox"));
}

TEST(FlowDocumentTest, HeaderProperties) {
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow("1"));
    flow->setFolderName("Box");
    EXPECT_EQ(flow->getFolderName(), QStringLiteral("Box"));
    // Removing the name deletes the whole field instead of leaving it empty.
    flow->removeFolderName();
    EXPECT_FALSE(flow->getHeader().hasField("FlowFolder"));
    flow->setLastObjId(12);
    EXPECT_EQ(flow->getLastObjId(), 12u);
    flow->getHeader().getField("DayOfMonthWindow").SetValue("Yes", false);
    EXPECT_TRUE(flow->isAutoManageable());
    EXPECT_FALSE(flow->isCustomMarkerImage());
    // What makes the marker image custom is the Subtype attribute, not the field's value.
    flow->getHeader().getField("MarkerImage").SetAttribute("Subtype", "choosefile");
    EXPECT_TRUE(flow->isCustomMarkerImage());
    // No "Name" in the header: setting it does nothing.
    std::unique_ptr<Flow> bare = FlowOf({});
    bare->setFlowName("x");
    EXPECT_FALSE(bare->getHeader().hasField("Name"));
}

// The document holds a foreign element with a matching id and class, two objects with the id "1",
// and connections in both directions between "1" and "2". Lookups must skip the first and settle
// on the earlier of the duplicates.
TEST(FlowElementsTest, ObjectsAndConnectionsById) {
    std::unique_ptr<Flow> flow(
        Flow::openFromString(QStringLiteral("<Data><Other Id=\"1\" Class=\"object\"/>") +
                             Element("1", "Folder") + Element("2", "Folder") + Connection("3", "1", "2") +
                             Connection("4", "2", "1") + Element("1", "Checkpoint") + "</Data>"));
    ASSERT_TRUE(flow);
    // Three elements and two connections; the "Other" element does not count, although it has an
    // id and a class.
    EXPECT_EQ(flow->getFlowObjects().size(), 5);
    EXPECT_EQ(flow->getFlowObjectIds("Folder"), (QList<QString>{"1", "2"}));
    EXPECT_EQ(flow->getFlowObject("1").getFieldAsString("Type", {}), QStringLiteral("Folder"));
    EXPECT_EQ(flow->getFlowObject("3").getProperty("Class"), QStringLiteral("connection"));
    EXPECT_TRUE(flow->getFlowObject("9").isNull());
    // A null object can still be queried and returns the default that was passed in.
    EXPECT_TRUE(flow->getFlowObject("9").getFieldAsString("Type", {}).isEmpty());
    ASSERT_EQ(flow->getOutgoingConnections("1").size(), 1);
    EXPECT_EQ(flow->getOutgoingConnections("1")[0].getProperty("Id"), QStringLiteral("3"));
    EXPECT_EQ(flow->getIncomingConnections("2")[0].getProperty("Id"), QStringLiteral("3"));
    EXPECT_EQ(flow->getFlowObject("1").getOutgoingConnections().size(), 1);
    EXPECT_TRUE(flow->getOutgoingConnections("3").isEmpty());

    // Removing an element takes its connections along in both directions, here 3 and 4; otherwise
    // they would point at an id that no longer exists.
    EXPECT_TRUE(flow->removeFlowObject("2"));
    EXPECT_EQ(flow->getFlowObjectIds("Folder"), QList<QString>{"1"});
    EXPECT_TRUE(flow->getFlowObject("3").isNull());
    EXPECT_TRUE(flow->getFlowObject("4").isNull());
    // Only the first object with an id goes.
    EXPECT_TRUE(flow->removeFlowObject("1"));
    EXPECT_EQ(flow->getFlowObject("1").getFieldAsString("Type", {}), QStringLiteral("Checkpoint"));
    Messages();
    // An unknown id still returns true, since the object is absent afterwards either way. Only the
    // message tells the difference.
    EXPECT_TRUE(flow->removeFlowObject("77"));
    EXPECT_EQ(Messages(), QStringList{"Flow object does not exist: 77|removeFlowObject"});
}

TEST(FlowElementsTest, CreateFromXmlAllocatesIds) {
    struct Case {
        // Kept as text so that an empty, unreadable counter can be tested as well.
        const char* lastObjId;
        const char* objectId;  // null: none
        const char* expectedId;
        unsigned expectedCounter;
    };
    const Case cases[] = {
        {"0", nullptr, "13", 13},   // the counter is recounted from "5" and "12"
        {"", nullptr, "13", 13},    // an unreadable counter too
        {"20", nullptr, "21", 21},  // a counter above every id
        {"0", "40", "40", 40},      // an unused id stays and raises the counter
        {"50", "40", "40", 50},     // and leaves a higher counter alone
        {"20", "12", "21", 21},     // a used id is replaced
        {"20", "", "21", 21},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Flow> flow = FlowOf(Element("5", "Folder") + Element("12", "Folder"),
                                            QStringLiteral("<LastObjId>%1</LastObjId>").arg(c.lastObjId));
        // A missing Id attribute and an empty one are different inputs, but both lead to a newly
        // allocated id.
        const QString xml =
            c.objectId
                ? QStringLiteral("<Object Id=\"%1\" Class=\"object\"><Fields/></Object>").arg(c.objectId)
                : QStringLiteral("<Object Class=\"object\"><Fields/></Object>");
        const FlowObject made = flow->createFromXml(xml);
        ASSERT_FALSE(made.isNull()) << c.lastObjId;
        EXPECT_EQ(made.getProperty("Id"), QString(c.expectedId))
            << c.lastObjId << " " << (c.objectId ? c.objectId : "-");
        // The stored counter has to move with the allocation; a stale value could hand out the
        // same id again.
        EXPECT_EQ(flow->getLastObjId(), c.expectedCounter);
        EXPECT_EQ(made.getFlow(), flow.get());
        EXPECT_EQ(flow->getFlowObjects().size(), 3);
    }
    std::unique_ptr<Flow> flow = FlowOf(Element("5", "Folder"));
    const QString before = flow->toXmlString();
    Messages();
    EXPECT_TRUE(flow->createFromXml("<Data/>").isNull());
    EXPECT_EQ(Messages(), QStringList{"The XML string does not represent flow object|createFromXml"});
    EXPECT_TRUE(flow->createFromXml("<Object>").isNull());
    const QStringList parse = Messages();
    ASSERT_EQ(parse.size(), 1);
    EXPECT_TRUE(parse[0].startsWith("Parse error: ")) << S(parse[0]);
    // Comparing the whole text also catches a half-inserted object or a counter raised by a failed
    // attempt.
    EXPECT_EQ(flow->toXmlString(), before);
}

TEST(FlowElementsTest, CopiesKeepTheirIds) {
    std::unique_ptr<Flow> flow = FlowOf(Element("5", "Folder"));
    std::unique_ptr<Flow> other = FlowOf(Element("5", "Checkpoint"));
    Messages();
    // Unlike createFromXml, this keeps the id even when it is taken and only reports the clash.
    // The copy can then be reached through the returned object, while a lookup by "5" still finds
    // the older Folder.
    const FlowObject copy = flow->createFlowObject(other->getFlowObject("5"));
    EXPECT_EQ(Messages(), QStringList{"Flow already contains flow object with such Id: 5|createFlowObject"});
    EXPECT_EQ(copy.getFieldAsString("Type", {}), QStringLiteral("Checkpoint"));
    EXPECT_EQ(flow->getFlowObject("5").getFieldAsString("Type", {}), QStringLiteral("Folder"));
    EXPECT_EQ(flow->getFlowObjects().size(), 2);
    EXPECT_TRUE(flow->createFlowObject(FlowObject()).isNull());
}

TEST(FlowElementsTest, UpdatePathRewritesWhatLiesBelow) {
    std::unique_ptr<Flow> flow =
        FlowOf(Object("1", "object",
                      "<Path A=\"/Volumes/A/x\">/Volumes/A/in</Path><P2>/Volumes/AB/in</P2>"
                      "<P3>/volumes/a/in</P3><P4><![CDATA[/Volumes/A]]></P4>"));
    // The old path matches only as whole components, so /Volumes/AB is not below /Volumes/A, and
    // letter case matters. Attributes, CDATA sections and a value equal to the path itself are
    // rewritten too.
    flow->updatePath("/Volumes/A", "/Volumes/B");
    const FlowObject object = flow->getFlowObject("1");
    EXPECT_EQ(object.getFieldAsString("Path", {}), QStringLiteral("/Volumes/B/in"));
    EXPECT_EQ(object.getField("Path", false).GetAttribute("A"), QStringLiteral("/Volumes/B/x"));
    EXPECT_EQ(object.getFieldAsString("P2", {}), QStringLiteral("/Volumes/AB/in"));
    EXPECT_EQ(object.getFieldAsString("P3", {}), QStringLiteral("/volumes/a/in"));
    EXPECT_EQ(object.getFieldAsString("P4", {}), QStringLiteral("/Volumes/B"));
}

TEST(FlowElementsTest, BaseFolder) {
    QTemporaryDir dir;
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow("1"));
    Messages();
    // Without a folder name in the header there is nothing to append, so the result is empty and
    // two messages are reported.
    EXPECT_TRUE(flow->getFlowBaseFolder(dir.path()).isEmpty());
    EXPECT_EQ(Messages().size(), 2);
    flow->setFolderName("Box");
    EXPECT_EQ(flow->getFlowBaseFolder(dir.path()), QDir(dir.path()).absoluteFilePath("Box"));
    EXPECT_TRUE(QDir(dir.filePath("Box")).exists());
    EXPECT_EQ(Messages(), QStringList{"Base folder does not exist. Creating it again: " +
                                      dir.filePath("Box") + "|getFlowBaseFolder"});
    // The folder exists by now, so the same call returns the same path without a message.
    EXPECT_EQ(flow->getFlowBaseFolder(dir.path()), QDir(dir.path()).absoluteFilePath("Box"));
    EXPECT_TRUE(Messages().isEmpty());
    // Only the flow's own folder is ever created; a missing base directory is an error.
    EXPECT_TRUE(flow->getFlowBaseFolder(dir.filePath("none")).isEmpty());
    EXPECT_EQ(Messages(),
              QStringList{"Base dir does not exist: " + dir.filePath("none") + "|getFlowBaseFolder"});
}

TEST(FlowElementsTest, FolderLookupTakesTheFirstElementInDocumentOrder) {
    QTemporaryDir dir;
    std::unique_ptr<Flow> flow = FlowOf(QString(R"(
  <Object Id="7" Class="object"><Fields><Path></Path></Fields></Object>
  <Object Id="8" Class="object"><Fields><Type>Folder</Type></Fields></Object>
  <Object Id="1" Class="object"><Fields><Path>%1/a</Path></Fields></Object>
  <Object Id="2" Class="object"><Fields><Path>%1/a/b</Path></Fields></Object>)")
                                            .arg(dir.path()));
    // Both 1 and 2 contain the file. The earlier one wins, although 2 is the closer match, so the
    // order of the elements in the document decides.
    EXPECT_EQ(flow->findFolderObjectId(dir.path() + "/a/b/c.pdf"), QStringLiteral("1"));
    // "/ab" begins with the text "/a" but is a sibling, not something inside it.
    EXPECT_EQ(flow->findFolderObjectId(dir.path() + "/ab"), QString());
    EXPECT_EQ(flow->findFolderObjectId(QString()), QString());
    // Elements without a folder never match, not even the current folder.
    EXPECT_EQ(flow->findFolderObjectId(QDir::currentPath() + "/x"), QString());
}

TEST(FlowElementsTest, AutomanagedFolderWithoutItsPathIsReported) {
    std::unique_ptr<Flow> flow = FlowOf(Object("1", "object", "<Path>#automanaged#</Path>"));
    Messages();
    // The argument only silences the message; the returned path is empty in both calls.
    EXPECT_TRUE(flow->getFlowObject("1").getFolderPath(true).isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(flow->getFlowObject("1").getFolderPath(false).isEmpty());
    EXPECT_EQ(Messages(), QStringList{"Invalid folder path|getFolderPath"});
}

TEST(FlowElementsTest, PlainFolderWithAnEmptyPathIsReported) {
    // Three situations that must stay apart: a path that is present but empty, a usable path, and
    // no path field at all. Only the first is reported, and only when the argument is false.
    std::unique_ptr<Flow> flow =
        FlowOf(Object("1", "object", "<Path></Path>") + Object("2", "object", "<Path>/in</Path>") +
               Object("3", "object", ""));
    Messages();
    EXPECT_TRUE(flow->getFlowObject("1").getFolderPath(true).isEmpty());
    EXPECT_TRUE(Messages().isEmpty()) << "quiet";
    EXPECT_TRUE(flow->getFlowObject("1").getFolderPath(false).isEmpty());
    EXPECT_EQ(Messages(), QStringList{"Invalid folder path|getFolderPath"});
    // A path, or no path property at all, is not reported.
    EXPECT_EQ(flow->getFlowObject("2").getFolderPath(false), "/in");
    EXPECT_TRUE(flow->getFlowObject("3").getFolderPath(false).isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
}

}  // namespace
