// The one bounded parse of outside XML: entity amplification, attribute
// defaults, depth and size, through the Qt document model, the Qt stream
// reader's check and libxml2 alike, with xmllint as the expansion's truth.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <string>

#include "core/runtime/logging/LibXmlLogRedirecter.h"
#include "core/runtime/services/TestHostServices.h"
#include "core/xml/BoundedXml.h"
#include "core/xml/SDocument.h"
#include "support/ToolTestSupport.h"

namespace {

// One internal entity of n characters, referenced n times.
QByteArray Amplified(int n) {
    return "<!DOCTYPE q [<!ENTITY a \"" + QByteArray(n, 'a') + "\">]><r>" + QByteArray("&a;").repeated(n) +
           "</r>";
}

QByteArray Nested(int depth) {
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The string value of the root as xmllint gives it with every entity
// substituted, or nothing without the tool.
std::optional<std::string> XmllintStringValue(const QByteArray& xml) {
    if (!tooltest::RequireTool("xmllint")) return std::nullopt;
    QTemporaryDir dir;
    const QString path = dir.filePath("x.xml");
    Write(path, xml);
    std::string out;
    EXPECT_TRUE(
        tooltest::RunTool("xmllint --noent --nonet --xpath 'string(/*)' '" + path.toStdString() + "'", out));
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

struct Verdicts {
    bool dom;
    bool domText;
    bool libxml2;
};

Verdicts Read(const QByteArray& xml, const XmlLimits& limits, QString* reason = nullptr) {
    QDomDocument dom;
    QString error;
    const bool fromBytes = BoundedXml::ParseDom(dom, xml, false, &error, limits);
    if (reason) *reason = error;
    const bool fromText = BoundedXml::ParseDom(dom, QString::fromUtf8(xml), false, nullptr, limits);
    xmlDoc* doc = BoundedXml::ParseLibxml(xml, QByteArray(), XML_PARSE_NONET, nullptr, limits);
    if (doc) xmlFreeDoc(doc);
    return {fromBytes, fromText, doc != nullptr};
}

TEST(BoundedXmlTest, EntityExpansionIsBoundedInEveryReader) {
    QByteArray attributes = "<!DOCTYPE q [<!ENTITY a \"" + QByteArray(3000, 'a') + "\">]><r x=\"";
    attributes += QByteArray("&a;").repeated(3000) + "\"/>";
    QByteArray defaults = "<!DOCTYPE q [<!ATTLIST e d CDATA \"" + QByteArray(3000, 'd') + "\">]><r>";
    defaults += QByteArray("<e/>").repeated(3000) + "</r>";
    QByteArray nested = "<!DOCTYPE q [<!ENTITY a \"" + QByteArray(100, 'a') + "\">";
    nested += "<!ENTITY b \"" + QByteArray("&a;").repeated(100) + "\">]><r>" +
              QByteArray("&b;").repeated(200) + "</r>";
    QByteArray laughs = "<!DOCTYPE l [<!ENTITY l0 'aaaaaaaaaa'>";
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + QByteArray::number(i) + " '" +
                  QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
    laughs += "]><l>&l9;</l>";
    QByteArray markup = "<!DOCTYPE q [<!ENTITY a \"" + QByteArray("<x y='1'/>").repeated(300) + "\">]><r>";
    markup += QByteArray("&a;").repeated(3000) + "</r>";
    const struct {
        const char* name;
        QByteArray xml;
        bool accepted;
    } cases[] = {
        // 12 KB that would give 9 million characters.
        {"one entity of 3,000 characters referenced 3,000 times", Amplified(3000), false},
        {"the same in an attribute value", attributes, false},
        {"an attribute default on 3,000 elements", defaults, false},
        {"references nested one level", nested, false},
        {"nested ten times ten", laughs, false},
        {"elements in the entity", markup, false},
        // 1.3 KB that would make 30,000 elements.
        {"an entity of empty elements",
         "<!DOCTYPE q [<!ENTITY a '" + QByteArray("<x/>").repeated(100) + "'>]><r>" +
             QByteArray("&a;").repeated(300) + "</r>",
         false},
        {"a small entity referenced often", Amplified(300), true},
        {"an entity once", "<!DOCTYPE r [<!ENTITY e 'text'>]><r>&e;&amp;&#65;<x a='&e;'/></r>", true},
        {"a document type without entities", "<!DOCTYPE r SYSTEM 'r.dtd'><r>x</r>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        const Verdicts v = Read(c.xml, XmlLimits{}, &reason);
        EXPECT_EQ(v.dom, c.accepted) << reason.toStdString();
        EXPECT_EQ(v.domText, c.accepted);
        EXPECT_EQ(v.libxml2, c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(reason.contains("entity references expand the document by more than") ||
                        reason.contains("entity reference loop"))
                << reason.toStdString();
            continue;
        }
        // What is read is what xmllint reads, the references expanded.
        SDocument document;
        QString error;
        ASSERT_TRUE(document.setContent(c.xml, error, false)) << error.toStdString();
        const QString ours = document.evalToString("string(/*)");
        QDomDocument dom;
        ASSERT_TRUE(BoundedXml::ParseDom(dom, c.xml, false));
        EXPECT_EQ(dom.documentElement().text(), ours);
        if (const auto truth = XmllintStringValue(c.xml)) {
            EXPECT_TRUE(ours.toStdString() == *truth) << ours.size() << " characters, not " << truth->size();
        }
    }
}

// Before the bound, the string value of the 12 KB document held 9 million
// characters; now the document is refused with its reason, and nothing it
// would expand to is built.
TEST(BoundedXmlTest, TheStringValueOfAnAmplifiedDocumentIsNeverBuilt) {
    const QByteArray xml = Amplified(3000);
    ASSERT_LT(xml.size(), 13000);
    if (tooltest::RequireTool("xmllint")) {
        QTemporaryDir dir;
        Write(dir.filePath("a.xml"), xml);
        std::string expanded;
        ASSERT_TRUE(tooltest::RunTool("xmllint --noent --nonet --xpath 'string-length(/r) = 9000000' '" +
                                          dir.filePath("a.xml").toStdString() + "'",
                                      expanded));
        EXPECT_EQ(expanded, "true\n");
    }
    EXPECT_EQ(SDocument::EvaluateXPath(xml, "string-length(/r)"), "");
    SDocument document;
    QString error;
    EXPECT_FALSE(document.setContent(xml, error, false));
    EXPECT_EQ(error, QString("the entity references expand the document by more than %1 characters")
                         .arg(BoundedXml::AllowedExpansion(xml.size())));
    EXPECT_TRUE(document.isNull());

    // The refusal reaches the thread's libxml2 handler, as libxml2's own
    // errors do.
    testhost::TakeHostMessages();
    {
        MXCore::LibXmlLogRedirecter redirect;
        QTemporaryDir dir;
        const QString path = dir.filePath("a.xml");
        Write(path, xml);
        EXPECT_EQ(BoundedXml::ReadLibxmlFile(path, XML_PARSE_NONET), nullptr);
        const auto got = testhost::TakeHostMessages();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].operation.startsWith(
            QString("Libxml error %1: 'the entity references expand").arg(int(XML_ERR_ENTITY_LOOP))))
            << got[0].operation.toStdString();
        EXPECT_TRUE(got[0].operation.contains("in file '" + path + "'"));
    }
}

TEST(BoundedXmlTest, TheAllowanceGrowsWithTheSizeUpToItsCeiling) {
    const struct {
        qint64 size;
        qint64 allowed;
    } cases[] = {
        {0, BoundedXml::kFreeExpansion},
        {BoundedXml::kFreeExpansion / BoundedXml::kExpansionFactor, BoundedXml::kFreeExpansion},
        {BoundedXml::kFreeExpansion, BoundedXml::kFreeExpansion * BoundedXml::kExpansionFactor},
        {BoundedXml::kMaxExpansion, BoundedXml::kMaxExpansion},
        {std::numeric_limits<qint64>::max(), BoundedXml::kMaxExpansion},
    };
    for (const auto& c : cases) EXPECT_EQ(BoundedXml::AllowedExpansion(c.size), c.allowed) << c.size;
}

TEST(BoundedXmlTest, DepthAndSizeAreTheCallersLimits) {
    // Comments, CDATA, instructions and quoted ">" hold no elements.
    const QByteArray inner = "<!-- <b><b> --><![CDATA[<b><b>]]><?pi <b>?><c/><c a='>'/>";
    const QByteArray at64 = QByteArray("<a x='>'>").repeated(63) + inner + QByteArray("</a>").repeated(63);
    const struct {
        const char* name;
        QByteArray xml;
        XmlLimits limits;
        bool accepted;
        QString reason;
    } cases[] = {
        {"64 levels within 64", at64, XmlLimits{64}, true, {}},
        {"65 levels beyond 64", Nested(65), XmlLimits{64}, false, "the elements nest deeper than 64 levels"},
        {"256 levels within the default", Nested(256), XmlLimits{}, true, {}},
        {"257 levels beyond it", Nested(257), XmlLimits{}, false, "the elements nest deeper than 256 levels"},
        {"unclosed and too deep", QByteArray("<a>").repeated(5000), XmlLimits{}, false,
         "the elements nest deeper than 256 levels"},
        {"with a document type, too deep", "<!DOCTYPE a>" + Nested(300), XmlLimits{}, false,
         "the elements nest deeper than 256 levels"},
        {"with a document type, 65 levels", "<!DOCTYPE a>" + Nested(65), XmlLimits{64}, false,
         "the elements nest deeper than 64 levels"},
        {"any depth for a stream", Nested(300), XmlLimits{0}, true, {}},
        {"100 bytes within 100",
         "<r>" + QByteArray(90, 'x') + "</r>" + QByteArray(3, ' '),
         XmlLimits{256, 100},
         true,
         {}},
        {"101 bytes beyond it", "<r>" + QByteArray(91, 'x') + "</r>" + QByteArray(3, ' '),
         XmlLimits{256, 100}, false, "the document is larger than 100 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoundedXml::Check(c.xml, c.limits), c.reason);
        EXPECT_EQ(BoundedXml::Check(QString::fromUtf8(c.xml), c.limits), c.reason);
        if (c.limits.depth == 0) continue;  // libxml2 has its own limit of 256
        QString error;
        xmlDoc* doc = BoundedXml::ParseLibxml(c.xml, QByteArray(), XML_PARSE_NONET | XML_PARSE_NOERROR,
                                              &error, c.limits);
        EXPECT_EQ(doc != nullptr, c.accepted) << error.toStdString();
        if (doc) xmlFreeDoc(doc);
        if (!c.accepted && c.xml.endsWith("</a>")) {
            EXPECT_EQ(error, c.reason);
        }
    }
}

// A document type in UTF-16 or UTF-32 is found as in ASCII; a text is read
// as itself, whatever encoding its declaration names.
TEST(BoundedXmlTest, DocumentTypesAreFoundInEveryEncoding) {
    const QString text = QString::fromUtf8(Amplified(3000));
    for (QStringConverter::Encoding encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE,
                                                QStringConverter::Utf32LE, QStringConverter::Utf32BE}) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(text);
        SCOPED_TRACE(bytes.left(8).toHex().toStdString());
        QDomDocument dom;
        QString error;
        EXPECT_FALSE(BoundedXml::ParseDom(dom, bytes, false, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    const QString declared =
        "<?xml version='1.0' encoding='UTF-16'?><!DOCTYPE r [<!ENTITY e 'é'>]><r>&e;</r>";
    QDomDocument dom;
    QString error;
    ASSERT_TRUE(BoundedXml::ParseDom(dom, declared, false, &error)) << error.toStdString();
    EXPECT_EQ(dom.documentElement().text(), "é");
}

// XML allows no control characters but tab, line feed and carriage return;
// the document model refuses them everywhere, processing instructions
// included, and instructions it could not read back, so what it loads it can
// write and read again.
TEST(BoundedXmlTest, DocumentModelRefusesControlCharacters) {
    const struct {
        const char* name;
        QByteArray xml;
        bool accepted;
    } cases[] = {
        {"tab, line feed, carriage return", QByteArray("<r a='\t'>\n\r</r>"), true},
        {"zero in an instruction", QByteArray("<r><?nm \0\x05i?></r>", 17), false},
        {"escape in text", QByteArray("<r>\x1b</r>"), false},
        {"form feed in an attribute", QByteArray("<r a='\x0c'/>"), false},
        {"an instruction with data", QByteArray("<r><?pi some data?></r>"), true},
        {"an instruction whose target reads only without data", QByteArray("<r><?nl\xef\xbf\xbdi?></r>"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument dom;
        QString error;
        EXPECT_EQ(BoundedXml::ParseDom(dom, c.xml, false, &error), c.accepted) << error.toStdString();
        EXPECT_EQ(BoundedXml::ParseDom(dom, QString::fromUtf8(c.xml), false, &error), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(error.startsWith("the document holds the control character") ||
                        error.startsWith("the processing instruction"))
                << error.toStdString();
            continue;
        }
        QDomDocument again;
        EXPECT_TRUE(BoundedXml::ParseDom(again, dom.toString(), false, &error)) << error.toStdString();
    }
    // Zero bytes of UTF-16 are no characters.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QDomDocument dom;
    EXPECT_TRUE(BoundedXml::ParseDom(dom, QByteArray(utf16.encode(QStringLiteral("<r>x</r>"))), false));
    EXPECT_EQ(dom.documentElement().text(), "x");
}

TEST(BoundedXmlTest, DevicesAndFilesAreReadWithinTheSizeLimit) {
    QByteArray bytes = "<r>" + QByteArray(1000, 'x') + "</r>";
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QDomDocument dom;
    QString error;
    EXPECT_FALSE(BoundedXml::ParseDom(dom, &buffer, false, &error, XmlLimits{256, 1000}));
    EXPECT_EQ(error, "the document is larger than 1000 bytes");
    buffer.seek(0);
    EXPECT_TRUE(BoundedXml::ParseDom(dom, &buffer, false, &error, XmlLimits{256, 1007}));
    EXPECT_EQ(dom.documentElement().text().size(), 1000);
    EXPECT_FALSE(BoundedXml::ParseDom(dom, static_cast<QIODevice*>(nullptr), false, &error));

    QTemporaryDir dir;
    const QString path = dir.filePath("f.xml");
    Write(path, bytes);
    xmlDoc* doc = BoundedXml::ReadLibxmlFile(path, XML_PARSE_NONET, &error, XmlLimits{256, 1000});
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(error, "the document is larger than 1000 bytes");
    doc = BoundedXml::ReadLibxmlFile(path, XML_PARSE_NONET, &error);
    ASSERT_NE(doc, nullptr);
    xmlFreeDoc(doc);
    EXPECT_EQ(BoundedXml::ReadLibxmlFile(dir.filePath("none.xml"), XML_PARSE_NONET, &error), nullptr);
    EXPECT_EQ(error, "the file cannot be read");
}

// Options that would read more than the bytes, or lift libxml2's bounds,
// never reach the parser.
TEST(BoundedXmlTest, UnsafeOptionsAreTakenOut) {
    const int all = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID |
                    XML_PARSE_XINCLUDE | XML_PARSE_HUGE;
    EXPECT_EQ(BoundedXml::SafeOptions(all | XML_PARSE_NONET | XML_PARSE_NOBLANKS),
              XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    // With entity substitution asked for, the references stay references.
    xmlDoc* doc = BoundedXml::ParseLibxml("<!DOCTYPE r [<!ENTITY e 'v'>]><r>&e;</r>", QByteArray(),
                                          XML_PARSE_NOENT | XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(xmlDocGetRootElement(doc)->children->type, XML_ENTITY_REF_NODE);
    xmlFreeDoc(doc);
}

}  // namespace
