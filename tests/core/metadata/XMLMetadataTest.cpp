// XML and JDF datasets: XPath answers against xmllint, JDF location paths
// and their typed readings.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <memory>

#include "MetadataTestHost.h"
#include "core/metadata/XMLMetadata.h"
#include "support/EnvScope.h"
#include "support/ToolTestSupport.h"

using metadatatest::DatasetsFolder;
using metadatatest::TakeTexts;
using MXCore::JDFMetadata;
using MXCore::PrefixMap;
using MXCore::XMLMetadata;

namespace {

const QByteArray kDocument =
    "<a xmlns:p='urn:p'><b/><b/><n>3.5</n><t>h&#xE9;llo</t><p:q p:v='x'>1</p:q><!-- note --></a>";

}  // namespace

TEST(XMLMetadataTest, ExpressionsAnswerAsXmllint) {
    DatasetsFolder folder;
    const QString path = folder.write("J000.xml", kDocument);
    XMLMetadata dataset(path);
    EXPECT_EQ(dataset.evalToString("count(/a/b)", nullptr), "2");
    EXPECT_EQ(dataset.evalToNumber("count(/a/b)", nullptr), 2.0);
    EXPECT_FALSE(dataset.evalToBoolean("/a/c", nullptr));
    EXPECT_TRUE(dataset.evalToBoolean("/a/b", nullptr));
    EXPECT_EQ(dataset.evalXPath("/a/b", MXCore::EvalBoolean, nullptr), QVariant(1));
    EXPECT_TRUE(std::isnan(dataset.evalXPath("/a/t", MXCore::EvalNumber, nullptr).toDouble()));
    EXPECT_FALSE(dataset.evalXPath("/a", MXCore::EvalType(7), nullptr).isValid());
    EXPECT_TRUE(dataset.isLoaded());

    if (!tooltest::RequireTool("xmllint")) return;
    // xmllint prints a number result as the XPath string of it, which is
    // what a text evaluation answers.
    const char* expressions[] = {"count(/a/b)",
                                 "string(/a/t)",
                                 "/a/n * 2",
                                 "string(/a/*[local-name()='q']/@*)",
                                 "concat(/a/n, '-', count(//b))",
                                 "string(/a/missing)",
                                 "1 div 0",
                                 "sum(/a/n) div 7"};
    const std::string file = path.toStdString();
    for (const char* expression : expressions) {
        std::string expected;
        const std::string command =
            "xmllint --xpath \"" + std::string(expression) + "\" '" + file + "' 2>/dev/null";
        tooltest::RunTool(command, expected);
        while (!expected.empty() && expected.back() == '\n') expected.pop_back();
        EXPECT_EQ(dataset.evalToString(expression, nullptr).toStdString(), expected) << expression;
    }
}

TEST(XMLMetadataTest, DefaultNamespaceAnswersUnderBothPrefixes) {
    DatasetsFolder folder;
    XMLMetadata dataset(folder.write("J000.xml", "<a xmlns='urn:d'><b>v</b></a>"));
    EXPECT_EQ(dataset.evalToString("/dn:a/dn:b", nullptr), "v");
    EXPECT_EQ(dataset.evalToString("/default_marlox_ns:a/default_marlox_ns:b", nullptr), "v");
    TakeTexts();
    PrefixMap map;
    map.put("other", "urn:o");
    map.put("empty", "");
    EXPECT_EQ(dataset.evalToString("/dn:a/dn:b", &map), "");
    EXPECT_TRUE(TakeTexts().contains("Failed to evaluate XPath expression: /dn:a/dn:b|evalXPath"));
    // An empty URI is skipped; the caller's map is left as it was.
    map.put("d", "urn:d");
    EXPECT_EQ(dataset.evalToString("/d:a/d:b", &map), "v");
    EXPECT_EQ(map.entries().size(), 3);
    EXPECT_TRUE(TakeTexts().isEmpty());
}

TEST(XMLMetadataTest, MissingBrokenAndEmptyDatasetsReport) {
    DatasetsFolder folder;
    const QString missing = folder.path("J009.xml");
    XMLMetadata absent(missing);
    EXPECT_EQ(absent.evalToString("1", nullptr), "");
    EXPECT_EQ(TakeTexts(), (QStringList{"Dataset file does not exist: " + missing + "|load",
                                        "Failed to load XML document: " + missing + "|evalXPath"}));
    EXPECT_FALSE(absent.hasValidData());
    TakeTexts();

    XMLMetadata broken(folder.write("J001.xml", "<a>"));
    EXPECT_EQ(broken.evalToNumber("1", nullptr), 0.0);
    EXPECT_TRUE(TakeTexts().contains("Failed open xml file: " + broken.getPath() + "|load"));

    XMLMetadata unnamed{QString()};
    EXPECT_FALSE(unnamed.load());
    EXPECT_TRUE(TakeTexts().isEmpty());
    EXPECT_FALSE(unnamed.evalToBoolean("true()", nullptr));
    EXPECT_EQ(TakeTexts(), QStringList{"Failed to load XML document: |evalXPath"});

    XMLMetadata good(folder.write("J002.xml", kDocument));
    EXPECT_FALSE(good.evalXPath("", MXCore::EvalString, nullptr).isValid());
    EXPECT_EQ(good.evalToString("/a/[", nullptr), "");
    EXPECT_TRUE(TakeTexts().contains("Failed to evaluate XPath expression: /a/[|evalXPath"));

    // An unknown function is reported to the log, not printed.
    JDFMetadata jdf(good.getPath());
    testing::internal::CaptureStderr();
    EXPECT_EQ(good.evalToString("nosuch()", nullptr), "");
    EXPECT_TRUE(jdf.getString("nosuch()", nullptr).isNull());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const QStringList texts = TakeTexts();
    EXPECT_TRUE(texts.contains("Failed to evaluate XPath expression: nosuch()|evalXPath"));
    EXPECT_TRUE(texts.contains("Failed to evaluate XPath expression: nosuch()|evalXLocPath"));
}

TEST(XMLMetadataTest, ValidityLeavesTheDatasetUnloadedAndLoadRereads) {
    DatasetsFolder folder;
    const QString path = folder.write("J000.xml", "<a>1</a>");
    XMLMetadata dataset(path);
    EXPECT_TRUE(dataset.load());
    EXPECT_TRUE(dataset.isValid());
    EXPECT_FALSE(dataset.isLoaded());
    EXPECT_EQ(dataset.evalToString("/a", nullptr), "1");
    metadatatest::WriteFile(path, "<a>2</a>");
    EXPECT_EQ(dataset.evalToString("/a", nullptr), "1");
    EXPECT_TRUE(dataset.load());
    EXPECT_EQ(dataset.evalToString("/a", nullptr), "2");
    QString error = "kept";
    EXPECT_EQ(dataset.getDatasetAsByteArray(error), "<a>2</a>");
    EXPECT_EQ(error, "kept");
}

TEST(XMLMetadataTest, ExternalEntitiesAreNotRead) {
    DatasetsFolder folder;
    const QString secret = folder.write("secret.txt", "SECRET");
    XMLMetadata dataset(folder.write(
        "J000.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM 'file://" + secret.toUtf8() + "'>]><a>&e;</a>"));
    EXPECT_FALSE(dataset.evalToString("string(/a)", nullptr).contains("SECRET"));
    TakeTexts();
}

// One entity of 3,000 characters referenced 3,000 times: a 12 KB dataset
// whose string value would hold 9 million characters is not loaded.
TEST(XMLMetadataTest, EntityAmplificationIsRefused) {
    DatasetsFolder folder;
    const QByteArray bomb = "<!DOCTYPE r [<!ENTITY a '" + QByteArray(3000, 'a') + "'>]><r>" +
                            QByteArray("&a;").repeated(3000) + "</r>";
    XMLMetadata dataset(folder.write("J000.xml", bomb));
    EXPECT_FALSE(dataset.load());
    EXPECT_EQ(dataset.evalToString("string-length(/r)", nullptr), "");
    const QStringList texts = TakeTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& text) {
        return text.contains("the entity references expand the document by more than");
    })) << texts.join("\n").toStdString();
    // A few references load, expanded.
    XMLMetadata small(folder.write("J001.xml", "<!DOCTYPE r [<!ENTITY a 'abc'>]><r>&a;&a;</r>"));
    EXPECT_EQ(small.evalToString("string(/r)", nullptr), "abcabc");
    TakeTexts();
}

TEST(JDFMetadataTest, LocationPathsSelectExactlyOneNode) {
    DatasetsFolder folder;
    JDFMetadata dataset(
        folder.write("J000.jdf",
                     "<JDF xmlns='http://www.CIP4.org/JDFSchema_1_1' ID='n1'><R a='1'/><R a='2'/>"
                     "<!-- c --><T>text</T></JDF>"));
    EXPECT_EQ(dataset.getString("/jdf:JDF/@ID", nullptr), QVariant(QString("n1")));
    EXPECT_EQ(dataset.getString("/dn:JDF/dn:T", nullptr), QVariant(QString("text")));
    EXPECT_EQ(dataset.evalXLocPath("/jdf:JDF/jdf:T/text()", nullptr), QVariant(QString("text")));
    TakeTexts();
    const struct {
        const char* path;
        const char* report;
    } failures[] = {{"/jdf:JDF/jdf:R", "Invalid nodeset length: "},
                    {"/jdf:JDF/jdf:None", "Invalid nodeset length: "},
                    {"/jdf:JDF/comment()", "Invalid node type: "},
                    {"count(/jdf:JDF/jdf:R)", "Nodeset is null: "},
                    {"string(/jdf:JDF/@ID)", "Nodeset is null: "},
                    {"/jdf:JDF/[", "Failed to evaluate XPath expression: "}};
    for (const auto& c : failures) {
        const QVariant answer = dataset.getString(c.path, nullptr);
        EXPECT_EQ(answer.metaType(), QMetaType::fromType<QString>()) << c.path;
        EXPECT_TRUE(answer.isNull()) << c.path;
        EXPECT_TRUE(TakeTexts().contains(QString(c.report) + c.path + "|evalXLocPath")) << c.path;
    }
    EXPECT_TRUE(dataset.getString("", nullptr).isNull());
}

TEST(JDFMetadataTest, NumbersAndBooleansReadJdfNotation) {
    DatasetsFolder folder;
    JDFMetadata dataset(folder.write(
        "J000.jdf",
        "<JDF n1='INF' n2='-INF' n3='1e3' n4='abc' n5='' n6='inf' b1='TRUE' b2='false' b3='1'/>"));
    const struct {
        const char* attribute;
        QVariant number;
    } numbers[] = {{"n1", QVariant(1000000)},
                   {"n2", QVariant(-1000000)},
                   {"n3", QVariant(1000.0)},
                   {"n4", QVariant(QMetaType::fromType<double>())},
                   {"n5", QVariant(QMetaType::fromType<double>())},
                   {"n6", QVariant(qInf())}};
    for (const auto& c : numbers) {
        const QVariant answer = dataset.getNumber(QString("/JDF/@") + c.attribute, nullptr);
        EXPECT_EQ(answer.metaType(), c.number.metaType()) << c.attribute;
        EXPECT_EQ(answer.isNull(), c.number.isNull()) << c.attribute;
        if (!c.number.isNull()) {
            EXPECT_EQ(answer, c.number) << c.attribute;
        }
    }
    EXPECT_EQ(dataset.getBoolean("/JDF/@b1", nullptr), QVariant(true));
    EXPECT_EQ(dataset.getBoolean("/JDF/@b2", nullptr), QVariant(false));
    const QVariant other = dataset.getBoolean("/JDF/@b3", nullptr);
    EXPECT_EQ(other.metaType(), QMetaType::fromType<bool>());
    EXPECT_TRUE(other.isNull());
}

TEST(JDFMetadataTest, DatesReadWithTheirOffset) {
    testsupport::EnvScope zone("TZ", "Europe/Berlin");
    DatasetsFolder folder;
    JDFMetadata dataset(folder.write("J000.jdf",
                                     "<JDF d1='2024-05' d2='2024-05-17' d3='2024-05-17T10:00:00+02:00' "
                                     "d4='2024-05-17T10:00:00.250-05:30' d5='2024-05-17T10:00:00Z' "
                                     "d6='2024-05-17T10:00:00' d7='2024-5-17' d8='INF' d9='-INF' "
                                     "d10='2024-05-17T10:00:00 junk' d11='2024-13-01'/>"));
    const auto local = [](const char* text, const char* format) {
        return QDateTime::fromString(text, format);
    };
    const auto utc = [](int h, int m, int ms) {
        return QDateTime(QDate(2024, 5, 17), QTime(h, m, 0, ms), Qt::UTC);
    };
    const struct {
        const char* attribute;
        QDateTime expected;
    } dates[] = {{"d1", local("2024-05-01", "yyyy-MM-dd")},
                 {"d2", local("2024-05-17", "yyyy-MM-dd")},
                 {"d3", utc(8, 0, 0)},
                 {"d4", utc(15, 30, 250)},
                 {"d5", utc(10, 0, 0)},
                 {"d6", local("2024-05-17T10:00:00", "yyyy-MM-ddThh:mm:ss")},
                 {"d7", QDateTime()},
                 {"d8", local("2100-01-01", "yyyy-MM-dd")},
                 {"d9", local("1900-01-01", "yyyy-MM-dd")},
                 {"d10", local("2024-05-17T10:00:00", "yyyy-MM-ddThh:mm:ss")},
                 {"d11", QDateTime()}};
    for (const auto& c : dates) {
        const QVariant answer = dataset.getDate(QString("/JDF/@") + c.attribute, nullptr);
        EXPECT_EQ(answer.metaType(), QMetaType::fromType<QDateTime>()) << c.attribute;
        if (!c.expected.isValid()) {
            EXPECT_TRUE(answer.isNull()) << c.attribute;
            continue;
        }
        const QDateTime date = answer.toDateTime();
        EXPECT_EQ(date.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.attribute;
        EXPECT_EQ(date.timeSpec(), Qt::LocalTime) << c.attribute;
    }
    // 08:00 UTC is 10:00 in Berlin in May.
    EXPECT_EQ(dataset.getDate("/JDF/@d3", nullptr).toDateTime().time(), QTime(10, 0));
}
