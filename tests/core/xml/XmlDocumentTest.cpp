// Documents: parsing, saving and their round trip through xmllint and
// python3, the top level, created nodes, XPath against xmllint, XSLT against
// xsltproc, and the parser's refusal of external entities and DTDs.
#include <gtest/gtest.h>
#include <libxml/xpath.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>

#include "core/runtime/services/BaseFileHandler.h"
#include "core/runtime/services/TestHostServices.h"
#include "core/xml/SDocument.h"
#include "support/SaveTargetSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using MXCore::Severity;

std::unique_ptr<SDocument> Parse(const QByteArray& xml) {
    auto document = std::make_unique<SDocument>();
    QString error;
    EXPECT_TRUE(document->setContent(xml, error, false)) << error.toStdString();
    return document;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string Q(const QString& path) { return "'" + path.toStdString() + "'"; }

std::vector<QString> ErrorsLogged() {
    std::vector<QString> list;
    for (const MXCore::LogMessage& m : testhost::TakeHostMessages())
        if (m.severity == Severity::Error) list.push_back(m.operation);
    return list;
}

TEST(XmlDocumentTest, SetContentFailuresAndRelease) {
    SDocument document;
    QString error = "untouched";
    EXPECT_FALSE(document.setContent(QByteArray(), error, false));
    EXPECT_EQ(error, "untouched");
    EXPECT_TRUE(document.isNull());

    EXPECT_FALSE(document.setContent("<a><b></a>", error, false));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LE(error.size(), 1024);
    EXPECT_TRUE(document.getContent().isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.xml");
    Write(path, "old");
    EXPECT_FALSE(document.save(path, 0));
    EXPECT_EQ(Read(path), "old");

    EXPECT_FALSE(document.load(""));
    EXPECT_FALSE(document.load(dir.filePath("missing.xml")));
    EXPECT_EQ(ErrorsLogged(), std::vector<QString>{"Failed to open XML file: %1"});
}

// An owned document goes with its object or at the next load; a borrowed
// one stays with whoever lent it, through unload and a load alike (a leak or
// a double free would show under AddressSanitizer).
TEST(XmlDocumentTest, OwnedDocumentsGoAndBorrowedOnesStay) {
    (void)ErrorsLogged();
    xmlDoc* lent = xmlReadMemory("<lent/>", 7, nullptr, nullptr, 0);
    ASSERT_NE(lent, nullptr);
    {
        SDocument borrowing(lent, false);
        borrowing.unload();
        EXPECT_EQ(borrowing.documentElement().nodeName(), "lent") << "unload keeps a borrowed document";
        QString error;
        ASSERT_TRUE(borrowing.setContent("<fresh/>", error, false));
        EXPECT_EQ(borrowing.documentElement().nodeName(), "fresh");
        const SElement root = borrowing.documentElement();
        EXPECT_EQ(root.getOwnerDocument().documentElement().nodeName(), "fresh");
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(lent)->name), "lent");
    { SDocument owner(lent, true); }
    SDocument none(nullptr, true);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(ErrorsLogged(), std::vector<QString>{"Invalid XML document"});
}

TEST(XmlDocumentTest, BlankTextByConstructor) {
    QTemporaryDir dir;
    const QString path = dir.filePath("blanks.xml");
    Write(path, "<a>\n  <b/>\n</a>\n");
    EXPECT_EQ(SDocument(path, false).documentElement().node->children->type, XML_TEXT_NODE);
    EXPECT_EQ(SDocument(path, true).documentElement().node->children->type, XML_ELEMENT_NODE);
    SDocument loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.documentElement().childNodes().size(), 1);
    SDocument missing(dir.filePath("none.xml"), true);
    EXPECT_TRUE(missing.isNull());
}

TEST(XmlDocumentTest, BuiltDocumentRoundTripsThroughXmllintAndPython) {
    SDocument document;
    SMap map;
    map.put("jdf", "http://www.CIP4.org/JDFSchema_1_1");
    SElement root = document.createElement("IJT", nullptr);
    document.setDocumentElement(root);
    root.setAttribute("IJTVersion", "4");
    SElement master = document.createElement("Master", nullptr);
    root.appendChild(master);
    SElement file = document.createElement("jdf:ActiveFileName", &map);
    EXPECT_EQ(file.nodeName(), "jdf:ActiveFileName");
    master.appendChild(file);
    SText text = document.createText(QString::fromUtf8("/in/Caf\xC3\xA9 & <x>.pdf"));
    file.appendChild(text);
    SComment comment = document.createComment("made by the test");
    document.appendChild(comment);

    QTemporaryDir dir;
    const QString path = dir.filePath("ticket.xml");
    ASSERT_TRUE(document.save(path, 12345));
    EXPECT_EQ(Read(path), document.getContent());
    EXPECT_TRUE(document.getContent().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    if (tooltest::RequireTool("xmllint")) {
        std::string out;
        ASSERT_TRUE(tooltest::RunTool("xmllint --noout " + Q(path) + " 2>&1", out)) << out;
        EXPECT_EQ(tooltest::RunCommand(
                      "xmllint --xpath 'string(/IJT/Master/*[local-name()=\"ActiveFileName\"])' " + Q(path)),
                  "/in/Caf\xC3\xA9 & <x>.pdf");
        // xmllint's canonical form of our bytes reads back to the same form.
        std::string c14n = tooltest::RunCommand("xmllint --c14n " + Q(path));
        auto again = Parse(QByteArray::fromStdString(c14n));
        const QString second = dir.filePath("again.xml");
        ASSERT_TRUE(again->save(second, 0));
        EXPECT_EQ(tooltest::RunCommand("xmllint --c14n " + Q(second)), c14n);
    }
    if (tooltest::RequireTool("python3")) {
        const std::string script =
            "import sys, xml.etree.ElementTree as E\n"
            "r = E.parse(sys.argv[1]).getroot()\n"
            "m = r.find('Master')\n"
            "f = m[0]\n"
            "print(r.tag, r.get('IJTVersion'), f.tag, f.text)\n";
        std::ofstream(dir.filePath("p.py").toStdString()) << script;
        EXPECT_EQ(tooltest::RunCommand("python3 " + Q(dir.filePath("p.py")) + " " + Q(path)),
                  "IJT 4 {http://www.CIP4.org/JDFSchema_1_1}ActiveFileName /in/Caf\xC3\xA9 & <x>.pdf");
    }
}

TEST(XmlDocumentTest, ContentIsLibxml2sIndentedUtf8Form) {
    auto doc = Parse("<a xmlns:p='urn:p'><p:b x='\xC3\xA9'>t<!--c--></p:b><c/><![CDATA[<d>]]></a>");
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(reinterpret_cast<xmlDoc*>(doc->node), &text, &size, "UTF-8", 1);
    EXPECT_EQ(doc->getContent(), QByteArray(reinterpret_cast<const char*>(text), size));
    xmlFree(text);
}

TEST(XmlDocumentTest, SaveReplacesTheTargetWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xml");
    Write(path, "old content");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto doc = Parse("<new/>");
    ASSERT_TRUE(doc->save(path, 0));
    EXPECT_EQ(Read(path), doc->getContent());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A target in a folder that does not exist: false, nothing written.
    EXPECT_FALSE(doc->save(dir.filePath("none/t.xml"), 0));
}

// A pipe, a device or a link is written through, never replaced; the same
// holds through the core file handler.
TEST(XmlDocumentTest, SavesWriteThroughPipesDevicesAndLinks) {
    auto doc = Parse("<IJT><Master/></IJT>");
    QTemporaryDir direct;
    savetest::ExpectWritesThrough(direct.path().toStdString(), [&](const std::string& path) {
        return doc->save(QString::fromStdString(path), 0);
    });
    QTemporaryDir handled;
    savetest::ExpectWritesThrough(handled.path().toStdString(), [&](const std::string& path) {
        MXCore::SavableXmlDocument* savable = doc.get();
        return MXCore::BaseFileHandler::GetInstance()->saveDomElement(savable, QString::fromStdString(path),
                                                                      MXCore::XmlDocCoreDocument);
    });
}

TEST(XmlDocumentTest, SavedThroughTheCoreFileHandler) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ticket.xml");
    auto doc = Parse("<IJT><Master/></IJT>");
    MXCore::SavableXmlDocument* savable = doc.get();
    ASSERT_TRUE(
        MXCore::BaseFileHandler::GetInstance()->saveDomElement(savable, path, MXCore::XmlDocCoreDocument));
    EXPECT_EQ(Read(path), doc->getContent());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(XmlDocumentTest, TopLevelNodes) {
    testhost::TakeHostMessages();
    SDocument document;
    SText text = document.createText("loose");
    document.appendChild(text);
    EXPECT_FALSE(document.hasChildNodes());
    SComment comment = document.createComment("c");
    document.appendChild(comment);
    EXPECT_TRUE(document.hasChildNodes());
    SNode none;
    EXPECT_FALSE(document.checkTopLevelNode(none));
    EXPECT_TRUE(document.replaceChild(text, comment).isNull());
    EXPECT_EQ(ErrorsLogged(), (std::vector<QString>{"Top level node must be either element or comment: %1",
                                                    "Invalid node: %1",
                                                    "Top level node must be either element or comment: %1"}));
    text.free();
}

TEST(XmlDocumentTest, CreatedElementsAndClones) {
    SDocument document;
    SMap map;
    map.put("a", "urn:a");
    EXPECT_TRUE(document.createElement("a:b", nullptr).isNull());
    EXPECT_TRUE(document.createElement("x:b", &map).isNull());
    EXPECT_TRUE(document.createElement("a:b:c", &map).isNull());
    SElement element = document.createElement("a:b", &map);
    EXPECT_EQ(element.nodeName(), "a:b");
    document.setDocumentElement(element);
    EXPECT_TRUE(document.getContent().contains("<a:b xmlns:a=\"urn:a\"/>"));

    auto doc = Parse("<r k='v'><c/></r>");
    SElement root = doc->documentElement();
    SNode shallow(doc->cloneNode(root, false));
    EXPECT_EQ(shallow.attribute("k"), "v");
    EXPECT_FALSE(shallow.hasChildNodes());
    SNode deep(doc->cloneNode(root, true));
    EXPECT_TRUE(deep.hasChildNodes());
    shallow.free();
    deep.free();
    SNode none;
    EXPECT_EQ(doc->cloneNode(none, true), nullptr);
}

TEST(XmlDocumentTest, ReformatIndents) {
    SDocument document;
    QString error;
    ASSERT_TRUE(document.setContent("<a><b><c/></b></a>", error, true));
    EXPECT_TRUE(document.getContent().contains("\n  <b>\n    <c/>\n  </b>\n"));
}

TEST(XmlDocumentTest, ExternalEntitiesAndDtdsAreNeverRead) {
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    Write(secret, "SECRET-CONTENT");
    const QString dtd = dir.filePath("ext.dtd");
    Write(dtd, "<!ENTITY fromdtd 'DTD-CONTENT'><!ATTLIST r d CDATA 'DTD-DEFAULT'>");
    const QByteArray xml = "<?xml version='1.0'?>\n<!DOCTYPE r SYSTEM 'file://" + dtd.toUtf8() +
                           "' [<!ENTITY xxe SYSTEM 'file://" + secret.toUtf8() +
                           "'><!ENTITY net SYSTEM 'http://127.0.0.1:9/x'>]>\n<r>&xxe;&net;</r>";
    auto doc = Parse(xml);
    const QByteArray content = doc->getContent();
    EXPECT_FALSE(content.contains("SECRET-CONTENT"));
    EXPECT_FALSE(content.contains("DTD-"));
    EXPECT_TRUE(doc->documentElement().attribute("d").isNull());
    EXPECT_EQ(doc->evalToString("string(/r)"), "");

    const QString file = dir.filePath("xxe.xml");
    Write(file, xml);
    EXPECT_FALSE(SDocument(file, true).getContent().contains("SECRET-CONTENT"));
    EXPECT_EQ(SDocument::EvaluateXPath(xml, "string(/r)"), "");

    // Nothing tries to open a DTD or entity that is not there: libxml2
    // would report the failed load.
    testhost::TakeHostMessages();
    const QByteArray missing = "<!DOCTYPE r SYSTEM 'file://" + dir.filePath("none.dtd").toUtf8() +
                               "' [<!ENTITY m SYSTEM 'file://" + dir.filePath("none.txt").toUtf8() +
                               "'>]><r>&m;</r>";
    Parse(missing);
    for (const MXCore::LogMessage& m : testhost::TakeHostMessages())
        EXPECT_FALSE(m.operation.contains("load", Qt::CaseInsensitive) ||
                     m.arguments.join(" ").contains("load", Qt::CaseInsensitive))
            << m.operation.toStdString();

    // Nested internal entities do not blow up.
    QByteArray laughs = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY a 'aaaaaaaaaa'>";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QByteArray("<!ENTITY ") + c + " '" +
                  QByteArray(10, '&').replace("&", QByteArray("&") + char(c - 1) + ";") + "'>";
    laughs += "]><l a='&j;'>&j;</l>";
    SDocument bomb;
    QString error;
    bomb.setContent(laughs, error, false);
    EXPECT_LT(bomb.getContent().size(), 1 << 20);
}

// One entity of 3,000 characters referenced 3,000 times: 12 KB whose string
// value would hold 9 million characters, from bytes, a file or a stylesheet's
// document().
TEST(XmlDocumentTest, EntityAmplificationIsRefused) {
    const QByteArray bomb = "<!DOCTYPE r [<!ENTITY a '" + QByteArray(3000, 'a') + "'>]><r>" +
                            QByteArray("&a;").repeated(3000) + "</r>";
    SDocument document;
    QString error;
    EXPECT_FALSE(document.setContent(bomb, error, false));
    EXPECT_TRUE(error.startsWith("the entity references expand the document by more than"))
        << error.toStdString();
    EXPECT_EQ(SDocument::EvaluateXPath(bomb, "string-length(/r)"), "");

    QTemporaryDir dir;
    const QString file = dir.filePath("bomb.xml");
    Write(file, bomb);
    testhost::TakeHostMessages();
    EXPECT_TRUE(SDocument(file, true).isNull());
    const QString input = dir.filePath("in.xml");
    const QString style = dir.filePath("s.xsl");
    const QString out = dir.filePath("out.xml");
    Write(input, "<a/>");
    Write(style,
          "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
          "<xsl:template match='/'><r><xsl:value-of select=\"string-length(document('" +
              file.toUtf8() + "'))\"/></r></xsl:template></xsl:stylesheet>");
    SDocument::transform(input, style, out);
    EXPECT_FALSE(Read(out).contains("9000000"));
    bool refused = false;
    for (const MXCore::LogMessage& m : testhost::TakeHostMessages())
        refused = refused || m.operation.contains("the entity references expand the document by more than");
    EXPECT_TRUE(refused);
}

TEST(XmlDocumentTest, XPathMatchesXmllint) {
    const QByteArray xml =
        "<Root xmlns='urn:one'><Name>n1</Name><Inner xmlns:jdf='urn:two'><jdf:V>v</jdf:V></Inner>"
        "<![CDATA[cd]]></Root>";
    auto doc = Parse(xml);
    EXPECT_EQ(doc->evalToString("/dn:Root/dn:Name"), "n1");
    EXPECT_EQ(doc->evalToString("/default_marlox_ns:Root/jdf:Inner"), "");  // jdf is urn:two now
    EXPECT_EQ(doc->evalToString("//jdf:V"), "v");
    // On the element wrapper no prefixes are registered without a map.
    SElement root = doc->documentElement();
    EXPECT_EQ(root.evalToString("/dn:Root/dn:Name"), "");
    std::unique_ptr<SMap> map(doc->createDefaultMap());
    EXPECT_EQ(root.evalToString("/dn:Root/dn:Name", map.get()), "n1");
    EXPECT_EQ(map->get("jdf"), "urn:two");
    EXPECT_EQ(map->get("dn"), "urn:one");
    // An empty URI in the map is skipped; the rest still works.
    map->put("empty", "");
    EXPECT_EQ(root.evalToString("dn:Name", map.get()), "n1");

    if (tooltest::RequireTool("xmllint")) {
        QTemporaryDir dir;
        const QString path = dir.filePath("ns.xml");
        Write(path, xml);
        struct Case {
            const char* ours;
            const char* xmllint;
        };
        for (const Case& c :
             {Case{"string(/dn:Root/dn:Name)", "string(/*[local-name()='Root']/*[local-name()='Name'])"},
              Case{"count(//*)", "count(//*)"},
              Case{"string(//jdf:V)", "string(//*[namespace-uri()='urn:two'])"},
              Case{"concat(name(/*), '|', namespace-uri(/*))", "concat(name(/*), '|', namespace-uri(/*))"}}) {
            EXPECT_EQ(doc->evalToString(c.ours).toStdString(),
                      tooltest::RunCommand(std::string("xmllint --xpath \"") + c.xmllint + "\" " + Q(path)))
                << c.ours;
        }
    }

    // The nodes: the CDATA section has no wrapper of its own.
    QList<SNode> nodes = doc->evalToNodes("/dn:Root/text() | /dn:Root/dn:Name");
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_FALSE(nodes[0].isNull());
    QList<SNode> plain;
    QList<SAttribute> attributes;
    auto withAttr = Parse("<r a='1'><![CDATA[x]]></r>");
    withAttr->evaluateXPathToNodes("/r/@a | /r/node()", plain, attributes);
    EXPECT_EQ(attributes.size(), 1);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_FALSE(plain[0].isNull());
    EXPECT_TRUE(withAttr->evalToNodes("/r/node()")[0].isNull());
    EXPECT_EQ(withAttr->evalToNode("/r/@a").getNodeType(), "Unknown");
}

TEST(XmlDocumentTest, NamespaceCollectionRules) {
    auto late = Parse("<a xmlns:jdf='urn:2'><b xmlns='urn:1'/></a>");
    std::unique_ptr<SMap> map(late->createDefaultMap());
    EXPECT_EQ(map->get("jdf"), "urn:2");
    EXPECT_EQ(map->get("dn"), "urn:1");
    EXPECT_EQ(map->get("default_marlox_ns"), "urn:1");
    EXPECT_FALSE(map->contains(""));

    auto twice = Parse(
        "<a xmlns:JDF='urn:1' xmlns:p='urn:p1'><b xmlns:JDF='urn:2' xmlns:p='urn:p2' "
        "xmlns:dn='urn:dn'/></a>");
    map.reset(twice->createDefaultMap());
    EXPECT_EQ(map->get("JDF"), "urn:2");
    EXPECT_EQ(map->get("p"), "urn:p1");
    EXPECT_EQ(map->get("dn"), "urn:dn");

    auto defaultFirst = Parse("<a xmlns='urn:d'><b xmlns:dn='urn:x' xmlns:jdf='urn:j'/></a>");
    map.reset(defaultFirst->createDefaultMap());
    EXPECT_EQ(map->get("dn"), "urn:d");
    EXPECT_EQ(map->get("jdf"), "urn:j");

    SDocument empty;
    EXPECT_EQ(empty.createDefaultMap(), nullptr);
}

TEST(XmlDocumentTest, ResultsAndDescriptions) {
    auto doc = Parse("<a><b>x</b></a>");
    int type = -7;
    EXPECT_EQ(doc->evalXPathToSpecString("count(/a)", type), "Number: 1");
    EXPECT_EQ(type, 3);
    EXPECT_EQ(doc->evalXPathToSpecString("1 = 1", type), "Boolean: 1");
    EXPECT_EQ(type, 2);
    EXPECT_EQ(doc->evalXPathToSpecString("/a/b", type), "Node set: 1 element nodes");
    EXPECT_EQ(doc->evalXPathToSpecString("string(/a)", type), "String: x");
    type = -7;
    EXPECT_EQ(doc->evalXPathToSpecString("/a[", type), "");
    EXPECT_EQ(type, -7);
    EXPECT_EQ(doc->evalXPathToSpecString("0.1 + 0.2", type), "Number: 0.30000000000000004");
    EXPECT_EQ(doc->evalToNumber("/a["), 0);
    EXPECT_TRUE(std::isnan(doc->evalToNumber("string(/a)")));
    EXPECT_TRUE(doc->evalToBoolean("/a/b"));
    EXPECT_FALSE(doc->evalToBoolean("/a["));
    EXPECT_TRUE(doc->evalToNode("/a/c").isNull());
    EXPECT_EQ(doc->evalToNode("/a/b").nodeName(), "b");
    EXPECT_EQ(doc->documentElement().evalToString("b"), "x");
}

TEST(XmlDocumentTest, TransformMatchesXsltproc) {
    if (!tooltest::RequireTool("xsltproc")) TOOLTEST_ORACLE_UNAVAILABLE("xsltproc");
    testhost::TakeHostMessages();
    QTemporaryDir dir;
    const QString input = dir.filePath("in.xml");
    const QString style = dir.filePath("s.xsl");
    const QString out = dir.filePath("out.xml");
    Write(input, "<jobs><job name='a' n='2'/><job name='b\xC3\xA9' n='1'/></jobs>");
    Write(style,
          "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
          "<xsl:output method='xml' indent='yes' encoding='ISO-8859-1'/>"
          "<xsl:template match='/'><list><xsl:for-each select='jobs/job'><xsl:sort select='@n'/>"
          "<item><xsl:value-of select='@name'/></item></xsl:for-each></list></xsl:template>"
          "</xsl:stylesheet>");
    ASSERT_TRUE(SDocument::transform(input, style, out));
    std::string expected;
    ASSERT_TRUE(tooltest::RunTool("xsltproc " + Q(style) + " " + Q(input), expected));
    EXPECT_EQ(Read(out).toStdString(), expected);
    // An output path that looks like a URL is a file name like any other.
    EXPECT_FALSE(SDocument::transform(input, style, "http://127.0.0.1:9/out.xml"));
    EXPECT_EQ(ErrorsLogged(), std::vector<QString>{"Cannot save output file: %1"});

    // The same through documents in memory.
    auto source = std::make_unique<SDocument>(input, true);
    auto sheet = std::make_unique<SDocument>(style, false);
    std::unique_ptr<SDocument> result(source->createTransform(sheet.get()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->evalToString("string(/list/item[1])"), QString::fromUtf8("b\xC3\xA9"));
    SMap notADocument;
    EXPECT_EQ(source->createTransform(&notADocument), nullptr);
    EXPECT_EQ(source->createTransform(nullptr), nullptr);
}

TEST(XmlDocumentTest, TransformFailuresAndLimits) {
    testhost::TakeHostMessages();
    QTemporaryDir dir;
    const QString input = dir.filePath("in.xml");
    const QString style = dir.filePath("s.xsl");
    Write(input, "<a/>");
    Write(style, "<not-a-stylesheet/>");
    EXPECT_FALSE(SDocument::transform(input, style, dir.filePath("o1.xml")));
    Write(style, "<broken");
    EXPECT_FALSE(SDocument::transform(input, style, dir.filePath("o2.xml")));
    EXPECT_EQ(ErrorsLogged(),
              (std::vector<QString>{"Cannot parse stylesheet file: %1", "Cannot parse stylesheet file: %1"}));

    // A stylesheet may write nothing but its result, and reads no external
    // entity of what it loads.
    const QString secret = dir.filePath("secret.txt");
    Write(secret, "SECRET-CONTENT");
    const QString loaded = dir.filePath("loaded.xml");
    Write(loaded, "<!DOCTYPE x [<!ENTITY s SYSTEM 'file://" + secret.toUtf8() + "'>]><x>&s;</x>");
    Write(style,
          "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
          "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
          "<xsl:template match='/'><r><xsl:value-of select=\"document('" +
              loaded.toUtf8() + "')\"/></r><exsl:document href='" + dir.filePath("side.txt").toUtf8() +
              "'><x/></exsl:document></xsl:template></xsl:stylesheet>");
    const QString out = dir.filePath("o3.xml");
    SDocument::transform(input, style, out);
    EXPECT_FALSE(Read(out).contains("SECRET-CONTENT"));
    EXPECT_FALSE(QFile::exists(dir.filePath("side.txt")));
    testhost::TakeHostMessages();
}

}  // namespace
