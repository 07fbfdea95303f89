// XMP location paths: the syntax check, the evaluation types, the typed
// accessors and the date and number readings; values checked against
// exiftool where it reads them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <memory>

#include "MetadataTestHost.h"
#include "XMPTestPackets.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/XMPMetadata.h"
#include "core/metadata/XMPValues.h"
#include "support/ToolTestSupport.h"

using metadatatest::DatasetsFolder;
using metadatatest::TakeTexts;
using MXCore::PrefixMap;
using MXCore::XMPMetadata;

namespace {

// The taken texts, one a line, for readable failures.
std::string Logged() { return TakeTexts().join("\n").toStdString(); }

std::string Show(const QVariant& value) {
    return std::string(value.metaType().name() ? value.metaType().name() : "none") + " " +
           value.toString().toStdString();
}

class XMPPathEvaluationTest : public testing::Test {
protected:
    void SetUp() override { path = folder.write("J000.xmp", xmptest::kPacket); }
    GXmpToolkitScope toolkit;
    DatasetsFolder folder;
    QString path;
};

TEST(XMPLocationPathTest, StepPatterns) {
    const struct {
        const char* path;
        bool withLanguage;
        bool withoutLanguage;
    } cases[] = {
        {"dc:title", true, true},
        {"title", true, true},
        {" dc:title ", true, true},
        {"dc:subject/*", true, true},
        {"dc:creator[1]", true, true},
        {"dc:creator[ 12 ]", true, true},
        {"xmpMM:History[last()]/stEvt:action", true, true},
        {"dc:creator[last ( ) ]", true, true},
        {"xmpMM:History[stEvt:action='saved']", true, true},
        {"dc:title[xml:lang='en']", true, true},
        {"dc:title[?xml:lang='en']", true, false},
        {"dc:title[@xml:lang='en']", true, false},
        {"@xml:lang", false, false},
        {"?xml:lang", false, false},
        {"dc:t\u00eftle", false, false},
        {"dc:title[1", false, false},
        {"dc:title[stEvt:when='a/b']", false, false},
        {"dc:a:b", false, false},
        {"", true, true},
        {"/", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XMPMetadata::validateXMPLocationPath(QString::fromUtf8(c.path), true), c.withLanguage)
            << c.path;
        EXPECT_EQ(XMPMetadata::validateXMPLocationPath(QString::fromUtf8(c.path), false), c.withoutLanguage)
            << c.path;
    }
}

TEST_F(XMPPathEvaluationTest, EvaluationTypes) {
    XMPMetadata dataset(path);
    const QVariant none;
    const struct {
        const char* path;
        MXCore::XMPEvalType type;
        QVariant answer;
    } cases[] = {
        {"dc:format", MXCore::XMPEvalLeaf, true},
        {"dc:creator", MXCore::XMPEvalLeaf, false},
        {"vt:Struct", MXCore::XMPEvalLeaf, false},
        {"dc:nothing", MXCore::XMPEvalLeaf, false},
        {"vt:Struct", MXCore::XMPEvalStruct, true},
        {"dc:format", MXCore::XMPEvalStruct, false},
        {"dc:creator", MXCore::XMPEvalArray, true},
        {"dc:creator/*", MXCore::XMPEvalArray, true},
        {"dc:subject/*", MXCore::XMPEvalArray, false},
        {"vt:Struct", MXCore::XMPEvalArray, false},
        {"dc:creator", MXCore::XMPEvalArrayItemCount, 3u},
        {"dc:title", MXCore::XMPEvalArrayItemCount, 3u},
        {"dc:format", MXCore::XMPEvalArrayItemCount, none},
        {"dc:creator[2]", MXCore::XMPEvalString, QString("Bob")},
        {"dc:creator[last()]", MXCore::XMPEvalString, QString("Cy")},
        {"dc:title[?xml:lang='de']", MXCore::XMPEvalString, QString("Titel")},
        {"vt:Struct/vt:Field", MXCore::XMPEvalString, QString("v")},
        {"vt:Mixed[2]/vt:f", MXCore::XMPEvalString, QString("1")},
        {"dc:creator", MXCore::XMPEvalString, none},
        {"vt:R1", MXCore::XMPEvalNumber, 72.0},
        {"vt:B1", MXCore::XMPEvalBoolean, true},
        {"xmp:CreateDate", MXCore::XMPEvalDate, QDateTime(QDate(2024, 5, 4), QTime(8, 0), Qt::UTC)},
        {"xap:CreateDate", MXCore::XMPEvalDate, QDateTime(QDate(2024, 5, 4), QTime(8, 0), Qt::UTC)},
        {"anything at all[", MXCore::XMPEvalValid, true},
        {"dc:title", MXCore::XMPEvalAltTextArray, true},
        {"dc:creator", MXCore::XMPEvalAltTextArray, false},
        {"dc:format", static_cast<MXCore::XMPEvalType>(11), none},
        {"dc:format", static_cast<MXCore::XMPEvalType>(-1), none},
    };
    for (const auto& c : cases) {
        const QVariant answer = dataset.evalXMPPath(c.path, c.type, nullptr, {});
        EXPECT_EQ(answer, c.answer) << c.path << " " << int(c.type) << ": " << Show(answer);
        EXPECT_EQ(answer.metaType(), c.answer.metaType()) << c.path << " " << int(c.type);
    }
    EXPECT_EQ(dataset.evalXMPPath("dc:title", MXCore::XMPEvalLocalizedText, nullptr, {"", "x-default"}),
              QVariant(QString("Title")));
    EXPECT_EQ(dataset.evalXMPPath("dc:title", MXCore::XMPEvalLocalizedText, nullptr, {"en", "en-GB"}),
              QVariant(QString("English title")));
    EXPECT_EQ(Logged(), "");
    // A list of another length makes no toolkit call.
    EXPECT_EQ(dataset.evalXMPPath("dc:title", MXCore::XMPEvalLocalizedText, nullptr, {"x-default"}), none);
    EXPECT_EQ(Logged(), "");
}

TEST_F(XMPPathEvaluationTest, FailuresAreLoggedAndAnswerEmpty) {
    XMPMetadata dataset(path);
    const QString invalid = "Invalid syntax of xmp path '%1'|";
    const QString unresolved = "Namespace prefix for xmp path '%1' can not be resolved|";
    const QString toolkit = "XMP SDK error happened when evaluating XMP location path: %1|";
    const struct {
        const char* path;
        MXCore::XMPEvalType type;
        QVariant answer;
        QString logged;
    } cases[] = {
        {"", MXCore::XMPEvalLeaf, {}, {}},
        {"", MXCore::XMPEvalValid, {}, {}},
        {"@xml:lang", MXCore::XMPEvalString, {}, invalid + "@xml:lang"},
        {"dc:title[1", MXCore::XMPEvalLeaf, {}, invalid + "dc:title[1"},
        {"title", MXCore::XMPEvalString, {}, unresolved + "title"},
        {"nope:title", MXCore::XMPEvalLeaf, {}, unresolved + "nope:title"},
        {"dc:title[1]/@xml:lang", MXCore::XMPEvalString, {}, invalid + "dc:title[1]/@xml:lang"},
        // The toolkit refuses the text as a date (bad parameter, 4).
        {"vt:D5", MXCore::XMPEvalDate, {}, toolkit + "error code '4'"},
        // The check passes what the toolkit refuses (bad path, 102): a
        // prefix it does not know, a field selector on a language array.
        {"dc:creator[nope:x='1']", MXCore::XMPEvalLeaf, false, toolkit + "error code '102'"},
        {"dc:title[xml:lang='en']", MXCore::XMPEvalString, {}, toolkit + "error code '102'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataset.evalXMPPath(c.path, c.type, nullptr, {}), c.answer) << c.path;
        EXPECT_EQ(Logged(), c.logged.toStdString()) << c.path;
    }
    // An empty specific language: the toolkit's bad parameter, a null string.
    const QVariant text = dataset.getLocalizedText("dc:title", nullptr, "", "");
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(text.metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(Logged(), (toolkit + "error code '4'").toStdString());

    XMPMetadata missing(folder.path("none.xmp"));
    EXPECT_FALSE(missing.hasLeaf("dc:format", nullptr));
    EXPECT_EQ(Logged(), ("Failed to open the dataset file '%1'|" + folder.path("none.xmp")).toStdString());
}

TEST_F(XMPPathEvaluationTest, TypedAccessors) {
    XMPMetadata dataset(path);
    EXPECT_TRUE(dataset.hasLeaf("dc:format", nullptr));
    EXPECT_FALSE(dataset.hasLeaf("dc:creator", nullptr));
    EXPECT_TRUE(dataset.hasStruct("vt:Struct", nullptr));
    EXPECT_TRUE(dataset.hasArray("dc:creator", nullptr));
    EXPECT_TRUE(dataset.hasAltTextArray("dc:title", nullptr));
    EXPECT_EQ(dataset.getArrayItemCount("dc:creator", nullptr), 3);
    EXPECT_EQ(dataset.getArrayItemCount("dc:format", nullptr), 0);
    const QVariant array = dataset.getString("dc:creator", nullptr);
    EXPECT_TRUE(array.isNull());
    EXPECT_EQ(array.metaType(), QMetaType::fromType<QString>());

    const struct {
        const char* path;
        double value;  // NaN: a null double
    } numbers[] = {{"vt:R1", 72},  {"vt:R2", 1.5}, {"vt:R3", INFINITY}, {"vt:R4", NAN},     {"vt:R5", NAN},
                   {"vt:N1", 1.5}, {"vt:N2", NAN}, {"vt:N3", NAN},      {"dc:creator", NAN}};
    for (const auto& c : numbers) {
        const QVariant number = dataset.getNumber(c.path, nullptr);
        EXPECT_EQ(number.metaType(), QMetaType::fromType<double>()) << c.path;
        if (std::isnan(c.value))
            EXPECT_TRUE(number.isNull()) << c.path;
        else
            EXPECT_EQ(number.toDouble(), c.value) << c.path;
    }

    const struct {
        const char* path;
        int value;  // -1: a null bool
    } booleans[] = {{"vt:B1", 1},  {"vt:B2", 1},  {"vt:B3", 0}, {"vt:B4", 0},
                    {"vt:B5", -1}, {"vt:B6", -1}, {"vt:B7", -1}};
    for (const auto& c : booleans) {
        const QVariant value = dataset.getBoolean(c.path, nullptr);
        EXPECT_EQ(value.metaType(), QMetaType::fromType<bool>()) << c.path;
        if (c.value < 0)
            EXPECT_TRUE(value.isNull()) << c.path;
        else
            EXPECT_EQ(value.toBool(), c.value == 1) << c.path;
    }

    const QDateTime utc8(QDate(2024, 5, 4), QTime(8, 0), Qt::UTC);
    EXPECT_EQ(dataset.getDate("vt:D1", nullptr).toDateTime(), utc8);
    EXPECT_EQ(dataset.getDate("vt:D2", nullptr).toDateTime(),
              QDateTime(QDate(2024, 5, 4), QTime(10, 0, 0, 500), Qt::UTC));
    EXPECT_EQ(dataset.getDate("vt:D3", nullptr).toDateTime(),
              QDateTime(QDate(2024, 5, 4), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(dataset.getDate("vt:D6", nullptr).toDateTime(),
              QDateTime(QDate(2024, 5, 4), QTime(13, 30), Qt::UTC));
    // A year alone takes today's month and day: the day before or after the
    // read, should midnight fall between.
    const QDate dayBefore = QDateTime::currentDateTimeUtc().date();
    const QDateTime yearOnly = dataset.getDate("vt:D4", nullptr).toDateTime();
    const QDate dayAfter = QDateTime::currentDateTimeUtc().date();
    EXPECT_TRUE(yearOnly.date() == QDate(2024, dayBefore.month(), dayBefore.day()) ||
                yearOnly.date() == QDate(2024, dayAfter.month(), dayAfter.day()))
        << yearOnly.date().toString(Qt::ISODate).toStdString();
    const QVariant noDate = dataset.getDate("dc:nothing", nullptr);
    EXPECT_TRUE(noDate.isNull());
    EXPECT_EQ(noDate.metaType(), QMetaType::fromType<QDateTime>());

    EXPECT_EQ(dataset.getLocalizedText("dc:title", nullptr, "", "x-default").toString(), "Title");
    TakeTexts();
}

TEST_F(XMPPathEvaluationTest, ConcatArray) {
    XMPMetadata dataset(path);
    EXPECT_EQ(dataset.getConcatArray("dc:creator", "; "), "Ann; Bob; Cy");
    EXPECT_EQ(dataset.getConcatArray("vt:Mixed", "; "), "a; ; c");
    EXPECT_EQ(dataset.getConcatArray("dc:format", "; "), "");
    EXPECT_EQ(dataset.getConcatArray("dc:nothing", "; "), "");
    EXPECT_EQ(Logged(), "");
}

TEST_F(XMPPathEvaluationTest, MapsOfTheCaller) {
    XMPMetadata dataset(path);
    PrefixMap map;
    map.put("t", "urn:vandrel:test#");
    EXPECT_EQ(dataset.getString("t:Struct/t:Field", &map).toString(), "v");
    EXPECT_EQ(map.entries().size(), 1);
    // A map without "dc" resolves nothing else.
    EXPECT_TRUE(dataset.getString("dc:format", &map).isNull());
    TakeTexts();
}

TEST(XMPValuesTest, Rationals) {
    const struct {
        const char* text;
        double value;
        bool ok;
    } cases[] = {{"72/1", 72, true},  {"3/2", 1.5, true}, {"3/", 0, false},
                 {"1/2/3", 0, false}, {"1.5", 1.5, true}, {"abc", 0, false},
                 {"", 0, false},      {"/2", 0, false},   {"-6/4", -1.5, true}};
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(MXCore::toRational(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = false;
    EXPECT_TRUE(std::isinf(MXCore::toRational("1/0", &ok)));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::isnan(MXCore::toRational("0/0", &ok)));
}

TEST(XMPValuesTest, DateRecords) {
    XmpDateTime record{};
    record.year = 2024;
    record.month = 5;
    record.day = 4;
    record.hour = 10;
    record.tzSign = 1;
    record.tzHour = 2;
    EXPECT_EQ(MXCore::fromXMPDateTime(record), QDateTime(QDate(2024, 5, 4), QTime(8, 0), Qt::UTC));
    record.tzSign = -1;
    record.tzMinute = 30;
    EXPECT_EQ(MXCore::fromXMPDateTime(record), QDateTime(QDate(2024, 5, 4), QTime(12, 30), Qt::UTC));
    record.hour = 25;
    EXPECT_FALSE(MXCore::fromXMPDateTime(record).isValid());
    record.hour = 10;
    record.month = 13;
    EXPECT_FALSE(MXCore::fromXMPDateTime(record).isValid());

    // The offset's hours at every hour of the day, and its minutes.
    for (int hour = 0; hour < 24; ++hour) {
        const QDateTime local(QDate(2024, 5, 4), QTime(hour, 5), QTimeZone(2 * 3600));
        const XmpDateTime written = MXCore::toXMPDateTime(local, true);
        EXPECT_EQ(written.tzSign, 1) << hour;
        EXPECT_EQ(written.tzHour, 2) << hour;
        EXPECT_EQ(written.hour, hour);
    }
    const XmpDateTime india =
        MXCore::toXMPDateTime(QDateTime(QDate(2024, 5, 4), QTime(0, 5), QTimeZone(19800)), true);
    EXPECT_EQ(india.tzSign, 1);
    EXPECT_EQ(india.tzHour, 5);
    EXPECT_EQ(india.tzMinute, 30);
    const XmpDateTime west =
        MXCore::toXMPDateTime(QDateTime(QDate(2024, 5, 4), QTime(0, 5), QTimeZone(-12600)), true);
    EXPECT_EQ(west.tzSign, -1);
    EXPECT_EQ(west.tzHour, 3);
    EXPECT_EQ(west.tzMinute, 30);
    const XmpDateTime bare =
        MXCore::toXMPDateTime(QDateTime(QDate(2024, 5, 4), QTime(0, 5), QTimeZone(19800)), false);
    EXPECT_EQ(bare.tzSign, 0);
    EXPECT_EQ(bare.tzHour, 0);
    EXPECT_EQ(bare.day, 4);
    EXPECT_EQ(bare.minute, 5);

    // Round trip through the toolkit's text.
    GXmpToolkitScope toolkit;
    GXmpMeta meta;
    meta.SetPropertyDate("http://ns.adobe.com/xap/1.0/", "ModifyDate", india);
    std::string text;
    ASSERT_TRUE(meta.GetProperty("http://ns.adobe.com/xap/1.0/", "ModifyDate", &text));
    EXPECT_EQ(text, "2024-05-04T00:05+05:30");
    XmpDateTime back{};
    ASSERT_TRUE(meta.GetPropertyDate("http://ns.adobe.com/xap/1.0/", "ModifyDate", &back));
    EXPECT_EQ(MXCore::fromXMPDateTime(back), QDateTime(QDate(2024, 5, 3), QTime(18, 35), Qt::UTC));
}

// A packet that exiftool wrote, read here and by exiftool itself.
TEST_F(XMPPathEvaluationTest, ValuesAgreeWithExiftool) {
    if (!tooltest::RequireTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    const QString made = folder.path("made.xmp");
    std::string out;
    const std::string command = "exiftool -q -o '" + made.toStdString() +
                                "' -XMP-dc:Creator=Ann -XMP-dc:Creator='B; c' -XMP-dc:Title='A title' "
                                "-XMP-xmp:CreateDate='2024:05:04 10:00:00+02:00' -XMP-tiff:XResolution=72 "
                                "-XMP-exif:FNumber=2.8 2>&1";
    if (!tooltest::RunTool(command, out)) TOOLTEST_ORACLE_UNAVAILABLE("exiftool could not write: " + out);
    XMPMetadata dataset(made);
    ASSERT_TRUE(dataset.isValid());
    ASSERT_TRUE(
        tooltest::RunTool("exiftool -s3 -sep '|' -XMP-dc:Creator -XMP-dc:Title -XMP-tiff:XResolution "
                          "-XMP-exif:FNumber -n '" +
                              made.toStdString() + "'",
                          out))
        << out;
    const QStringList lines = QString::fromStdString(out).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4) << out;
    EXPECT_EQ(dataset.getConcatArray("dc:creator", "|"), lines[0]);
    EXPECT_EQ(dataset.getLocalizedText("dc:title", nullptr, "", "x-default").toString(), lines[1]);
    EXPECT_EQ(dataset.getNumber("tiff:XResolution", nullptr).toDouble(), lines[2].toDouble());
    EXPECT_EQ(dataset.getNumber("exif:FNumber", nullptr).toDouble(), lines[3].toDouble());
    // "2024:05:04 10:00:00+02:00"
    ASSERT_TRUE(tooltest::RunTool("exiftool -s3 -XMP-xmp:CreateDate '" + made.toStdString() + "'", out));
    QString date = QString::fromStdString(out).trimmed();
    date[4] = '-';
    date[7] = '-';
    date[10] = 'T';
    const QDateTime theirs = QDateTime::fromString(date, Qt::ISODate);
    ASSERT_TRUE(theirs.isValid()) << out;
    EXPECT_EQ(dataset.getDate("xmp:CreateDate", nullptr).toDateTime(), theirs.toUTC()) << out;
    TakeTexts();
}

}  // namespace
