/*
 * Checks the GQt conversions between Qt's types and the G types for strings, buffers, names,
 * paths, dates and localized texts. Most tests convert a value and bring it back, then probe the
 * places where a round trip isn't exact: line ends, embedded zeros, null against empty, and time
 * zones. The file tests work on real files and confirm the result with shell commands. The date
 * test changes the process-wide time zone, so its setup and cleanup order matters.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <cstdlib>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/filehandler/GQt.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"
#include "support/EnvScope.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

// Builds the string straight from UTF-16 units, so carriage returns reach it without passing
// through a GQt conversion. The length argument is in bytes, hence two per unit.
GString Units(std::initializer_list<char16_t> units) {
    std::u16string text(units);
    return GString(text.data(), static_cast<int>(text.size() * 2), GEncoding::GetUnicode(), true);
}

TEST(GQtTest, TextsRoundTripAndLineEndsTurnToLF) {
    // The last sample is an e followed by a combining accent. It must come back as two code
    // points, so a conversion that composes characters would fail here.
    const QString samples[] = {"", "plain", QString::fromUtf8("Zürich – 東京 🚀"),
                               QString::fromUtf8("e\xCC\x81")};
    for (const QString& text : samples) {
        EXPECT_EQ(GQt::ToQString(GQt::ToGString(text, false)), text);
        EXPECT_EQ(GQt::BufferToQString(GQt::ToGBuffer(text)), text);
        EXPECT_EQ(GQt::ToQByteArray(GQt::ByteArrayToGBuffer(text.toUtf8())), text.toUtf8());
    }
    EXPECT_EQ(GQt::ToQString(Units({'a', '\r', '\n', 'b', '\r', 'c'})), "a\nb\nc");
    // A CR directly before an LF joins it into one line end, while a lone CR counts as its own.
    // The first CR here stands alone and the second pairs with the LF, which makes two line ends,
    // not three.
    EXPECT_EQ(GQt::ToQString(Units({'\r', '\r', '\n'})), "\n\n");
    EXPECT_EQ(GQt::BufferToQString(GBuffer("a\r\nb\rc\r\r\n")), "a\nb\nc\n\n");
}

TEST(GQtTest, EmbeddedZerosEndTheTextOnlyWhereTheRuleSaysSo) {
    QString withZero = QString("ab") + QChar(0) + "cd";
    // All five UTF-16 units, 10 bytes, are still in the string, so the zero isn't cut on the way
    // in. It ends the text only on the way back to a QString.
    EXPECT_EQ(GQt::ToGString(withZero, true).GetBuffer().GetLength(), 10);
    EXPECT_EQ(GQt::ToQString(GQt::ToGStringFromQString(withZero, true)), "ab");
    EXPECT_EQ(GQt::ToQString(GQt::ToGString(withZero, true)), "ab");
    // The buffer conversion, in contrast, stops at the zero and keeps just the two bytes of "ab".
    EXPECT_EQ(GQt::ToGBuffer(withZero).GetLength(), 2);
    // The explicit length is needed, since QByteArray would otherwise stop at the zero itself.
    QByteArray bytes("x\0y", 3);
    EXPECT_EQ(GQt::ByteArrayToGBuffer(bytes).GetLength(), 3);
    EXPECT_EQ(GQt::BufferToQString(GQt::ByteArrayToGBuffer(bytes)), "x");
}

TEST(GQtTest, NamesKeepNullApartFromEmpty) {
    EXPECT_TRUE(GQt::ToGName(QString()).IsNull());
    GName empty = GQt::ToGName(QString(""));
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.GetText().GetLength(), 0);
    EXPECT_TRUE(GQt::NameToQString(GName()).isNull());
    EXPECT_FALSE(GQt::NameToQString(empty).isNull());
    EXPECT_EQ(GQt::NameToQString(GQt::ToGName("Font/ß")), QString("Font/ß"));
    EXPECT_EQ(GQt::ToGName("Same"), GName("Same"));
}

TEST(GQtTest, PathsAndListsRoundTripKeepingTheNameBytes) {
    // The second and third paths look alike but differ in bytes: e plus a combining accent against
    // a single é. On a file system that compares bytes they name two files.
    QStringList paths = {"/tmp/a b/c.pdf", QString::fromUtf8("/tmp/cafe\xCC\x81"),
                         QString::fromUtf8("/tmp/caf\xC3\xA9")};
    EXPECT_EQ(GQt::PathsToQStringList(GQt::ToGPathNameArray(paths)), paths);
    // Composed and decomposed names stay two names.
    EXPECT_NE(GQt::ToGPathName(paths[1], true).GetNativeBytes(),
              GQt::ToGPathName(paths[2], true).GetNativeBytes());
    QStringList texts = {"one", "", QString::fromUtf8("drei – 3")};
    EXPECT_EQ(GQt::ToQStringList(GQt::ToGStringArray(texts)), texts);
    EXPECT_EQ(GQt::PathToQString(GQt::ToGPathNameFromQString(QString("/tmp/x") + QChar(0) + "y")), "/tmp/x");
}

TEST(GQtTest, DatesFollowTheirTimeSpecRule) {
    // Locals are destroyed in reverse order, so this one, declared before the zone, calls tzset
    // after the zone's destructor has run. Swapped, the C library could keep Berlin time for later
    // tests.
    struct ZoneReset {
        ~ZoneReset() { ::tzset(); }
    } reset;
    testsupport::EnvScope zone("TZ", "Europe/Berlin");
    ::tzset();
    QDateTime utc(QDate(2024, 7, 1), QTime(10, 0, 0), Qt::UTC);
    GDateValue fromUtc = GQt::DateTimeToGDateValue(utc);
    EXPECT_EQ(fromUtc.hour, 10);
    QDateTime local(QDate(2024, 7, 1), QTime(10, 0, 0), Qt::LocalTime);
    EXPECT_EQ(GQt::DateTimeToGDateValue(local).hour, 8);  // summer time, UTC+2
    QDateTime plusTwo(QDate(2024, 1, 15), QTime(10, 0, 0), QTimeZone(2 * 3600));
    // The +2 offset is ignored: 10:00 is taken as Berlin winter time, UTC+1, and gives 9, where
    // the true instant would be 8 UTC.
    EXPECT_EQ(GQt::DateTimeToGDateValue(plusTwo).hour, 9);  // read as local winter time
    EXPECT_EQ(GQt::DateTimeToGDateValueByOffset(plusTwo).hour, 9);
    QDateTime zeroOffset(QDate(2024, 1, 15), QTime(10, 0, 0), QTimeZone(0));
    // An offset of zero is what the two functions treat differently. The ByOffset form takes the
    // time as UTC and keeps 10, while the plain form reads it as local time and gives 9.
    EXPECT_EQ(GQt::DateTimeToGDateValueByOffset(zeroOffset).hour, 10);
    EXPECT_EQ(GQt::DateTimeToGDateValue(zeroOffset).hour, 9);

    GDateValue noon;
    noon.Set(1, 7, 2024, 12, 0, 0, true);
    QDateTime back = GQt::ToQDateTime(noon, true);
    EXPECT_EQ(back.timeSpec(), Qt::UTC);
    EXPECT_EQ(back.time(), QTime(12, 0, 0));
    QDateTime shown = GQt::ToQDateTime(noon, false);
    EXPECT_EQ(shown.toUTC(), back);
    EXPECT_EQ(shown.time(), QTime(14, 0, 0));
    EXPECT_EQ(GQt::ToQDate(noon, true), QDate(2024, 7, 1));
    EXPECT_EQ(GQt::ToQTime(noon, false), QTime(14, 0, 0));
    // A round trip through both sides keeps the instant of UTC and local
    // times (a foreign offset is read as local time, by rule).
    for (const QDateTime& value : {utc, local}) {
        EXPECT_EQ(GQt::ToQDateTime(GQt::DateTimeToGDateValueByOffset(value), true), value.toUTC().addMSecs(0))
            << value.toString(Qt::ISODate).toStdString();
    }
    // A bare date is given noon as its time, which a zone shift of less than twelve hours can't
    // move to another day.
    GDateValue day = GQt::DateToGDateValue(QDate(2024, 3, 9), true);
    EXPECT_EQ(day.day, 9);
    EXPECT_EQ(day.hour, 12);
}

TEST(GQtTest, FileDatesAndMacInfoGoThroughTheFacade) {
    TempFolder tmp("/tmp", "gqt");
    WriteFile(tmp.Native("a"), "a");
    WriteFile(tmp.Native("b"), "b");
    ASSERT_EQ(
        tooltest::RunCommand("touch -m -d '1999-12-31 23:59:58 UTC' '" + tmp.Native("a") + "' && echo ok"),
        "ok");
    GQt::CopyModificationDate(Q(tmp.Native("a")), Q(tmp.Native("b")));
    // The expected value is seconds since 1970 in UTC: 946684800 is the start of the year 2000,
    // and the touched time lies two seconds before it.
    EXPECT_EQ(tooltest::RunCommand("stat -c %Y '" + tmp.Native("b") + "'"), "946684798");
    GQt::SetMacFileInfo(Q(tmp.Native("a")), "Zq9w", "Xy7u");
    QString type;
    QString creator;
    GQt::GetMacFileInfo(Q(tmp.Native("a")), type, creator);
    EXPECT_EQ(type, "Zq9w");
    EXPECT_EQ(creator, "Xy7u");
    EXPECT_ANY_THROW(GQt::CopyFileDates(Q(tmp.Native("missing")), Q(tmp.Native("b"))));
}

}  // namespace

namespace {

TEST(GQtTest, LocalizedTextsComeAsQtTexts) {
    static const GStringFileManager::StringRow rows[] = {
        {987001, "First\r\nline"},
        {987002, "Second"},
        {987004, "after a gap"},
        {987010,
         "  one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
         " "},
    };
    GStringFileManager::RegisterStrings("Neutral", "WinAnsiEncoding", rows, 4, false);
    EXPECT_EQ(GQt::LocalizedString(987001), "First\nline");
    // The list starts at the given id and runs through consecutive ids until one is missing.
    // 987003 isn't registered, so 987004 is left out, and a list that starts at the gap is empty.
    EXPECT_EQ(GQt::LocalizedStringList(987001), (QStringList{"First\nline", "Second"}));
    EXPECT_TRUE(GQt::LocalizedStringList(987003).isEmpty());
    // Without its outer blanks the text has 96 characters, so with at most 80 to a line it needs
    // exactly one break.
    QString wrapped = GQt::LocalizedWrappedString(987010);
    for (const QString& line : wrapped.split('\n')) EXPECT_LE(line.size(), 80);
    EXPECT_TRUE(wrapped.startsWith("one two"));
    EXPECT_TRUE(wrapped.endsWith("sixteen"));
    EXPECT_EQ(wrapped.count('\n'), 1);
}

}  // namespace
