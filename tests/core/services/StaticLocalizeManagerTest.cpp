// Rendering of log messages: templates filled from records and argument
// texts, translated items, time stamps and progress.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <memory>

#include "core/services/StaticLocalizeManager.h"
#include "support/TranslatorTestSupport.h"

using MXCore::Severity;
using MXCore::StaticLocalizeManager;
using MXCore::TaskProgress;

namespace {

// For severity 5 the percentage is the first argument times 100 divided by the total, cut down to
// a whole number and held at 100: 2 of 3 gives 66, 300 of 200 gives 100. A total that is zero,
// negative or no number gives -1, and so does a missing, negative or unreadable argument. Severity
// 4 gives 0 and severity 6 gives 100 whatever the texts hold; 0 and 1 give -1. The largest 64-bit
// total must still give 100, although multiplying it by 100 overflows 64 bits.
TEST(StaticLocalizeManagerTest, ProgressAsWholePercentages) {
    const struct {
        int severity;
        const char* total;
        QList<QString> arguments;
        const char* expected;
    } cases[] = {
        {5, "200", {"50"}, "25"},
        {5, "200", {"300"}, "100"},
        {5, "200", {"200"}, "100"},
        {5, "3", {"1"}, "33"},
        {5, "3", {"2"}, "66"},
        {5, "200", {"0"}, "0"},
        {5, "0", {"5"}, "-1"},
        {5, "abc", {"5"}, "-1"},
        {5, "-5", {"5"}, "-1"},
        {5, "200", {}, "-1"},
        {5, "200", {"-1"}, "-1"},
        {5, "200", {"x"}, "-1"},
        {5, "9223372036854775807", {"9223372036854775807"}, "100"},
        {5, "99999999999999999999", {"1"}, "-1"},
        {4, "abc", {"x"}, "0"},
        {6, "", {}, "100"},
        {1, "200", {"50"}, "-1"},
        {0, "200", {"50"}, "-1"},
    };
    for (const auto& c : cases) {
        TaskProgress progress;
        progress.total = c.total;
        progress.logMessage.severity = static_cast<Severity>(c.severity);
        progress.logMessage.arguments = c.arguments;
        // The result is compared as text, so -1 is the string "-1". The severity and total in the
        // message tell which row failed.
        EXPECT_EQ(StaticLocalizeManager::GetProgress(progress), c.expected) << c.severity << " " << c.total;
    }
}

// %11 to %19 take the first nine arguments, and %1 takes the first one again. %2 to %5 are the
// folder, the outfolder, the outfile and the user.
TEST(StaticLocalizeManagerTest, RecordsFillNineArgumentsAndFourPlaces) {
    LogRecord record;
    record.operation = "%11|%12|%13|%14|%15|%16|%17|%18|%19|%1|%2|%3|%4|%5";
    // Eleven arguments are given but nine have a place, so a10 and a11 must not show up. Reading
    // %11 as %1 followed by a 1 would give "a11" in the first field.
    for (int n = 1; n <= 11; ++n) record.arguments << QString("a%1").arg(n);
    record.folder = "F";
    record.outfolder = "OF";
    record.outfile = "O";
    record.user = "U";
    EXPECT_EQ(StaticLocalizeManager::GetLogMessage(record, false), "a1|a2|a3|a4|a5|a6|a7|a8|a9|a1|F|OF|O|U");
    // Missing arguments are empty; an empty template gives the empty text.
    record.arguments = {QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
    // With one argument, %12 to %19 become empty, which leaves the nine bars between the first
    // field and the repeated %1.
    EXPECT_EQ(StaticLocalizeManager::GetLogMessage(record, false),
              QString::fromUtf8("\xc3\xa9t\xc3\xa9|||||||||\xc3\xa9t\xc3\xa9|F|OF|O|U"));
    record.operation.clear();
    EXPECT_TRUE(StaticLocalizeManager::GetLogMessage(record, false).isEmpty());
    // Without translators, translation gives the same text.
    record.operation = "Copied '%1' to '%3'";
    EXPECT_EQ(StaticLocalizeManager::GetLogMessage(record, true),
              QString::fromUtf8("Copied '\xc3\xa9t\xc3\xa9' to 'OF'"));
}

// Here the argument is a single text. The two-digit places take its comma-separated parts, while
// %1 takes the whole text with its comma. %2 to %5 stay in the result for a later step to fill.
TEST(StaticLocalizeManagerTest, FormatArgumentKeepsThePlaces) {
    EXPECT_EQ(StaticLocalizeManager::FormatArgument("%11 and %12 in %2 %3 %4 %5", "a,b", false),
              "a and b in %2 %3 %4 %5");
    EXPECT_EQ(StaticLocalizeManager::FormatArgument("'%1' to %4", "a,b", false), "'a,b' to %4");
    // Empty parts keep their position: ",x," splits into an empty part, "x" and an empty part, so
    // "x" lands in %12 and not in %11.
    EXPECT_EQ(StaticLocalizeManager::FormatArgument("%11/%12/%13", ",x,", true), "/x/");
}

// A type name in lower case gives its capitalised text, while "Info" with a capital gives nothing.
// A module name passes through as it is, and CRLF in a mail text becomes a plain LF.
TEST(StaticLocalizeManagerTest, TypesItemsAndTimes) {
    EXPECT_EQ(StaticLocalizeManager::getLocalizedType("warning", "Logging"), "Warning");
    EXPECT_EQ(StaticLocalizeManager::getLocalizedType("assert", "Logging"), "Assert");
    EXPECT_TRUE(StaticLocalizeManager::getLocalizedType("Info", "Logging").isEmpty());
    EXPECT_TRUE(StaticLocalizeManager::getLocalizedType("", "Logging").isEmpty());
    EXPECT_TRUE(StaticLocalizeManager::getLocalizedModule("", "Logging").isEmpty());
    EXPECT_EQ(StaticLocalizeManager::getLocalizedModule("Mover", "Logging"), "Mover");
    EXPECT_EQ(StaticLocalizeManager::getLocalizedMailMessage("Line\r\nnext", "Logging"), "Line\nnext");
    // The expected text is built with the system locale too, so the test does not depend on the
    // machine's language. Time stamps are read in ISO form; the dotted form and the empty text
    // give an empty result.
    EXPECT_EQ(
        StaticLocalizeManager::getLocalizedTime("2024-02-01T09:05:03.007"),
        QLocale::system().toString(QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3, 7)), QLocale::ShortFormat));
    EXPECT_TRUE(StaticLocalizeManager::getLocalizedTime("01.02.2024").isEmpty());
    EXPECT_TRUE(StaticLocalizeManager::getLocalizedTime("").isEmpty());
}

TEST(StaticLocalizeManagerTest, TranslatesTemplateArgumentsAndTypesInTheirContexts) {
    TRANSLATORTEST_REQUIRE_LRELEASE();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qm = folder.path() + "/Logging.qm";
    // The catalogue also holds an entry for "/out". It is there to show that the folder is filled
    // in untranslated: if "never" turned up, the record's places would have gone through the
    // translator.
    ASSERT_TRUE(translatortest::CompileTranslator(
        qm, {{"Logging", "Cannot move '%1' to '%3'", "", "'%1' nicht nach '%3'"},
             {"Logging", "file", "", "Datei"},
             {"Logging", "/out", "", "never"},
             {"Types", "Warning", "", "Warnung"}}));
    translatortest::InstalledTranslator translator(qm);
    ASSERT_TRUE(translator.installed);
    LogRecord record;
    record.operation = "Cannot move '%1' to '%3'";
    record.arguments = {"file"};
    record.outfolder = "/out";
    // The template is translated first and filled afterwards, since the catalogue knows it with
    // its places still in it. The argument "file" is looked up by itself and becomes "Datei".
    EXPECT_EQ(StaticLocalizeManager::GetLogMessage(record, true), "'Datei' nicht nach '/out'");
    EXPECT_EQ(StaticLocalizeManager::GetLogMessage(record, false), "Cannot move 'file' to '/out'");
    // FormatArgument translates the argument but leaves the template in its source language, and
    // %3 stays open.
    EXPECT_EQ(StaticLocalizeManager::FormatArgument("Cannot move '%1' to '%3'", "file", true),
              "Cannot move 'Datei' to '%3'");
    // The second parameter is the translation context. The same word finds "Warnung" under "Types"
    // and falls back to the source text under "Logging".
    EXPECT_EQ(StaticLocalizeManager::getLocalizedType("warning", "Types"), "Warnung");
    EXPECT_EQ(StaticLocalizeManager::getLocalizedType("warning", "Logging"), "Warning");
}

}  // namespace
