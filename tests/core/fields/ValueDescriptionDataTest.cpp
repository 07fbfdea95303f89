// Structured property values: the streaming reader, the four writers read
// back (also after xmllint has re-serialised them), and the script-expression
// readers.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/fields/MarloxFields.h"
#include "core/fields/ValueDescriptionData.h"
#include "support/ToolTestSupport.h"

namespace {

using namespace MarloxSupportCommon;

// The parts of a reading that the writers fill.
void ExpectSameReading(const ValueDescriptionData& a, const ValueDescriptionData& b, const QString& what) {
    EXPECT_EQ(a.type, b.type) << what.toStdString();
    EXPECT_EQ(a.values, b.values) << what.toStdString();
    EXPECT_TRUE(a.emailInfos == b.emailInfos) << what.toStdString();
    EXPECT_TRUE(a.dataFields == b.dataFields) << what.toStdString();
    EXPECT_TRUE(a.oauth2 == b.oauth2) << what.toStdString();
}

// The text as libxml2 writes it again, after checking it is well-formed.
QString ThroughXmllint(const QString& text) {
    QTemporaryDir dir;
    const QString path = dir.filePath("value.xml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path.toStdString() + "' 2>&1", out)) << out;
    EXPECT_TRUE(tooltest::RunTool("xmllint '" + path.toStdString() + "'", out)) << out;
    return QString::fromStdString(out);
}

// Reads back equal from our own text and from xmllint's.
void ExpectRoundTrip(const QString& written, const ValueDescriptionData& expected) {
    ExpectSameReading(ValueDescriptionData(written, false), expected, written);
    if (tooltest::RequireTool("xmllint")) {
        const QString again = ThroughXmllint(written);
        ExpectSameReading(ValueDescriptionData(again, false), expected, again);
    }
}

ValueDescriptionData Empty() { return ValueDescriptionData(QString(), false); }

TEST(ValueDescriptionDataTest, EmptyText) {
    const ValueDescriptionData data = Empty();
    EXPECT_EQ(data.type, "");
    EXPECT_TRUE(data.values.isEmpty());
    EXPECT_TRUE(data.emailInfos.isEmpty());
    EXPECT_TRUE(data.dataFields.isEmpty());
    EXPECT_TRUE(data.oauth2 == OAuth2PropertyData());
    EXPECT_TRUE(data.text.isNull());
    EXPECT_FALSE(data.oauthAuthorized());
}

TEST(ValueDescriptionDataTest, HiddenValuesAndWhitespace) {
    const QString text = R"(<ValueDescription Type="types">)"
                         R"(<Value patterns="*.tif">TIFF</Value><Value Visible="No">Job Folder</Value>)"
                         R"(<Value>   </Value><Value> a b </Value><Value Visible="no">x</Value>)"
                         R"(</ValueDescription>)";
    EXPECT_EQ(ValueDescriptionData(text, false).values,
              (QStringList{"TIFF", "Job Folder", "", " a b ", "x"}));
    EXPECT_EQ(ValueDescriptionData(text, true).values, (QStringList{"TIFF", "", " a b ", "x"}));
}

TEST(ValueDescriptionDataTest, StopsAtTheFirstErrorKeepingWhatItRead) {
    const ValueDescriptionData data(
        R"(<ValueDescription Type="x"><Value>a</Value><Value>b</Valu></ValueDescription>)", false);
    EXPECT_EQ(data.type, "x");
    EXPECT_EQ(data.values, QStringList{"a"});
    EXPECT_TRUE(data.text.isNull());
}

TEST(ValueDescriptionDataTest, EmailInfo) {
    const ValueDescriptionData data(
        R"(<ValueDescription Type="einfoedit"><Value SendTo="a@b.cc" SubfolderName="S" UseHtml="Yes">t<b>u</b></Value>)"
        R"(<Value UseHtml="yes"/></ValueDescription>)",
        false);
    EXPECT_TRUE(data.values.isEmpty());
    ASSERT_EQ(data.emailInfos.size(), 2);
    EXPECT_TRUE(data.emailInfos[0] == (EmailInfoEntry{"tu", "a@b.cc", "S", true}));
    EXPECT_TRUE(data.emailInfos[1] == (EmailInfoEntry{"", "", "", false}));
}

TEST(ValueDescriptionDataTest, DataFieldsTakeTheTextNotTheDefault) {
    const ValueDescriptionData data(
        R"(<ValueDescription Type="globaldatafieldsedit">)"
        R"(<globaldatafield scope="g" model="m" tag="t1" Default="d">v</globaldatafield>)"
        R"(<userdatafield scope="g" tag="t2" Default="d"/>)"
        R"(<scriptermetadatafield scope="g" model="m" tag="t3">w</scriptermetadatafield>)"
        R"(</ValueDescription>)",
        false);
    ASSERT_EQ(data.dataFields.size(), 3);
    EXPECT_TRUE(data.dataFields[0] == (DataFieldEntry{"t1", "g", "v"}));
    EXPECT_TRUE(data.dataFields[1] == (DataFieldEntry{"t2", "", ""}));
    EXPECT_TRUE(data.dataFields[2] == (DataFieldEntry{"t3", "m", "w"}));
}

TEST(ValueDescriptionDataTest, OAuth2) {
    const ValueDescriptionData data(
        R"(<ValueDescription Type="OAuth2"><Port>5</Port><Scope>early</Scope><OAuth2 authorized="true">)"
        R"(<ClientId/><RedirPorts><Port>70000</Port><Port>8080</Port><Port>8o</Port><Port>-1</Port></RedirPorts>)"
        R"(<Scopes><Scope>a</Scope></Scopes><Scopes><Scope>b</Scope></Scopes></OAuth2></ValueDescription>)",
        false);
    EXPECT_TRUE(data.oauthAuthorized());
    EXPECT_EQ(data.oauth2.clientId, QString(""));
    EXPECT_FALSE(data.oauth2.clientSecret.has_value());
    EXPECT_EQ(data.oauth2.redirectPorts, (QList<quint16>{0, 8080, 0, 0}));
    EXPECT_EQ(data.oauth2.scopes, QStringList{"b"});
    EXPECT_FALSE(
        ValueDescriptionData(R"(<ValueDescription><OAuth2 authorized="True"/></ValueDescription>)", false)
            .oauthAuthorized());
}

TEST(ValueDescriptionDataTest, ValueListWriter) {
    const QStringList values{"TIFF (*.tif;*.tiff)", "Job Folder", "odd )(x",
                             "a & <b> \"c\"\ttab",  "",           "line\r\nnext ]]> \u00e9\U0001F600"};
    const QString written = MakeValueListDescription("types", values, "12.1");
    EXPECT_FALSE(written.startsWith("<?xml"));
    EXPECT_TRUE(written.startsWith("<ValueDescription")) << written.toStdString();
    EXPECT_TRUE(written.contains("\n <Value")) << written.toStdString();
    ValueDescriptionData expected = Empty();
    expected.type = "types";
    expected.values = values;
    ExpectRoundTrip(written, expected);

    const MarloxFields fields(written);
    EXPECT_EQ(fields.GetFields().size(), values.size());
    QStringList patterns;
    for (const XmlField& field : fields.GetFields()) patterns.append(field.GetAttribute("patterns"));
    EXPECT_EQ(patterns, (QStringList{"*.tif;*.tiff", "Job Folder", "x", "a & <b> \"c\"\ttab", "",
                                     "line\r\nnext ]]> \u00e9\U0001F600"}));
    EXPECT_TRUE(written.contains(R"(MarloxVersion="12.1")"));

    const QString plain = MakeValueListDescription("regexp", {"^a$"}, "");
    EXPECT_FALSE(plain.contains("MarloxVersion"));
    EXPECT_FALSE(plain.contains("patterns"));
}

TEST(ValueDescriptionDataTest, EmailInfoWriter) {
    const QList<EmailInfoEntry> entries{{"Body <b>", "a@b.cc;c@d.ee", "Sub\nfolder\t'\"", true},
                                        {"", "", "", false}};
    const QString written = MakeEmailInfoDescription("mapeinfoedit", entries);
    EXPECT_TRUE(written.contains(R"(UseHtml="No")"));
    ValueDescriptionData expected = Empty();
    expected.type = "mapeinfoedit";
    expected.emailInfos = entries;
    ExpectRoundTrip(written, expected);
}

TEST(ValueDescriptionDataTest, DataFieldsWriter) {
    struct Case {
        const char* kind;
        const char* element;
        const char* scopeAttribute;  // empty: none written
    } cases[] = {
        {"globaldatafieldsedit", "globaldatafield", "scope"},
        {"userdatafieldsedit", "userdatafield", ""},
        {"scriptermetadatafieldsedit", "scriptermetadatafield", "model"},
    };
    for (const Case& c : cases) {
        const bool scoped = *c.scopeAttribute != 0;
        const QList<DataFieldEntry> entries{{"Tag 1", scoped ? "S" : "", "v & w"},
                                            {"t2", scoped ? "x" : "", ""}};
        const QString written = MakeDataFieldsDescription(c.kind, entries);
        const MarloxFields fields(written);
        ASSERT_EQ(fields.GetFields().size(), 2) << written.toStdString();
        const XmlField first = fields.GetFields().first();
        EXPECT_EQ(first.GetTagName(), c.element);
        EXPECT_EQ(first.GetAttribute("Default"), "v & w");
        for (const char* attribute : {"scope", "model"})
            EXPECT_EQ(first.HasAttribute(attribute), QString(attribute) == c.scopeAttribute)
                << c.kind << attribute;
        ValueDescriptionData expected = Empty();
        expected.type = c.kind;
        expected.dataFields = entries;
        ExpectRoundTrip(written, expected);
    }
    const QString other = MakeDataFieldsDescription("metadatafields", {{"t", "s", "v"}});
    EXPECT_TRUE(MarloxFields(other).IsEmpty());
    EXPECT_EQ(MarloxFields(other).GetType(), "metadatafields");
}

TEST(ValueDescriptionDataTest, OAuth2Writer) {
    OAuth2PropertyData full;
    full.clientId = "id";
    full.clientSecret = "s3cr&t<";
    full.redirectPorts = QList<quint16>{0, 8080, 65535};
    full.authEndpoint = "https://auth.example/a?x=1&y=2";
    full.tokenEndpoint = "";
    full.scopes = QStringList{"mail.read", ""};
    full.authorized = true;
    OAuth2PropertyData emptyLists;
    emptyLists.redirectPorts = QList<quint16>();
    emptyLists.scopes = QStringList();
    for (const OAuth2PropertyData& data : {full, OAuth2PropertyData(), emptyLists}) {
        const QString written = MakeOAuth2Description("OAuth2", data);
        EXPECT_EQ(written.contains("authorized"), data.authorized);
        EXPECT_EQ(written, writeOAuth2ValueDescription("OAuth2", data));
        ValueDescriptionData expected = Empty();
        expected.type = "OAuth2";
        expected.oauth2 = data;
        ExpectRoundTrip(written, expected);
    }
    EXPECT_EQ(MakeOAuth2Description("OAuth2", OAuth2PropertyData()),
              "<ValueDescription Type=\"OAuth2\">\n <OAuth2/>\n</ValueDescription>\n");
    // Children in the fixed order, whatever the record's member order.
    const QString written = MakeOAuth2Description("OAuth2", full);
    const QStringList order{"<ClientId>",     "<ClientSecret>", "<AuthEndpoint>",
                            "<TokenEndpoint", "<Scopes>",       "<RedirPorts>"};
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(written.indexOf(order[i - 1]), written.indexOf(order[i])) << order[i].toStdString();
}

TEST(ValueDescriptionDataTest, ScriptExpressions) {
    struct Case {
        const char* text;
        bool found;
        const char* kind;
        const char* script;
    } cases[] = {
        {R"(<ValueDescription Type="scriptexp"><Other>o</Other><Value>job.getName()</Value><Value>2</Value>)"
         R"(</ValueDescription>)",
         true, "scriptexp", "job.getName()"},
        {R"(<ValueDescription Type="nodejs_scriptexp"><Value><![CDATA[a < b]]></Value></ValueDescription>)",
         true, "nodejs_scriptexp", "a < b"},
        {R"(<ValueDescription Type="scriptexp"><Other>o</Other></ValueDescription>)", false, "", ""},
        {R"(<ValueDescription Type="ScriptExp"><Value>x</Value></ValueDescription>)", false, "", ""},
        {R"(<Other Type="scriptexp"><Value>x</Value></Other>)", false, "", ""},
        {"", false, "", ""},
        {"<ValueDescription", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseScriptExpressionValue(c.text);
        ASSERT_EQ(parsed.has_value(), c.found) << c.text;
        bool ok = !c.found;
        const QString script = GetScriptExpression(c.text, &ok);
        EXPECT_EQ(ok, c.found) << c.text;
        if (!c.found) {
            EXPECT_TRUE(script.isNull()) << c.text;
            continue;
        }
        EXPECT_EQ(parsed->first, c.kind);
        EXPECT_EQ(parsed->second, c.script);
        EXPECT_EQ(script, c.script);
    }
}

}  // namespace
