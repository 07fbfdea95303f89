// Language folders under a root made by the test, with translator files
// compiled by Qt's lrelease, the start-language file and translation
// through the application's translators.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <memory>

#include "core/xml/LanguageSupport.h"
#include "support/TranslatorTestSupport.h"

namespace {

const char kComment[] =
    "The translation string should be the name of the language in the target language, for example "
    "'Deutsch' if we are translating to German";

bool MakeFolder(const QString& path) { return QDir().mkpath(path); }

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool LanguageFile(const QString& root, const QString& code, const QString& name) {
    const QString folder = root + "/" + code + "/Strings";
    if (!MakeFolder(folder)) return false;
    return translatortest::CompileTranslator(folder + "/Common_" + code + ".qm",
                                             {{"LangSupport", "language", kComment, name}});
}

class LanguageSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRANSLATORTEST_REQUIRE_LRELEASE();
        ASSERT_TRUE(outer.isValid());
        // The root has Strings and its parent Docs of their own: neither "."
        // nor ".." may count.
        root = outer.path() + "/Languages";
        ASSERT_TRUE(MakeFolder(root + "/Strings") && MakeFolder(outer.path() + "/Docs"));
        ASSERT_TRUE(LanguageFile(root, "enUS", "English"));
        ASSERT_TRUE(LanguageFile(root, "deDE", "Deutsch"));
        ASSERT_TRUE(LanguageFile(root, "frFR", ""));
        ASSERT_TRUE(MakeFolder(root + "/xxXX/Docs"));
        ASSERT_TRUE(MakeFolder(root + "/enUS/Docs") && MakeFolder(root + "/deDE/Docs"));
        ASSERT_TRUE(WriteFile(root + "/enUS/Docs/only-english.html", "en"));
        ASSERT_TRUE(WriteFile(root + "/enUS/Docs/both.html", "en"));
        ASSERT_TRUE(WriteFile(root + "/deDE/Docs/both.html", "de"));
        ASSERT_TRUE(WriteFile(root + "/notes.txt", "a file"));
    }

    QTemporaryDir outer;
    QString root;
};

QSet<QString> AsSet(const QList<QString>& list) { return QSet<QString>(list.begin(), list.end()); }

TEST_F(LanguageSupportTest, DisplayNamesAndFolders) {
    QString shown;
    SetupLanguage(root, "deDE", "English", shown);
    EXPECT_EQ(shown, "Deutsch");
    EXPECT_EQ(AsSet(LanguageFolders()), (QSet<QString>{"enUS", "deDE", "frFR"}));
    EXPECT_EQ(AsSet(LanguageNames()), (QSet<QString>{"English", "Deutsch", "frFR"}));
    EXPECT_EQ(LanguageNames().size(), 3);
    EXPECT_EQ(FolderOfLanguageName("Deutsch"), "deDE");
    EXPECT_EQ(FolderOfLanguageName(QString::fromUtf8("Fran\xc3\xa7"
                                                     "ais")),
              "enUS");
    EXPECT_EQ(FolderOfLanguageName("deutsch"), "enUS");
    EXPECT_EQ(LanguageNameOfFolder("deDE"), "Deutsch");
    EXPECT_EQ(LanguageNameOfFolder("frFR"), "English");
    EXPECT_EQ(LanguageNameOfFolder("xxXX"), "English");
    EXPECT_EQ(StringsDir("deDE"), root + "/deDE/Strings");
    EXPECT_EQ(DocumentationDir(), QDir(root).absolutePath() + "/deDE/Docs");
    EXPECT_EQ(FindDocumentationFile("both.html").absoluteFilePath(), root + "/deDE/Docs/both.html");
    EXPECT_EQ(FindDocumentationFile("only-english.html").absoluteFilePath(),
              root + "/enUS/Docs/only-english.html");
}

TEST_F(LanguageSupportTest, UninstalledRequestUsesTheFallbackName) {
    QString shown;
    SetupLanguage(root, "itIT", "Deutsch", shown);
    EXPECT_EQ(shown, "Deutsch");
    EXPECT_EQ(DocumentationDir(), QDir(root).absolutePath() + "/deDE/Docs");
    // A folder without Strings is no language, even with Docs.
    SetupLanguage(root, "xxXX", "English", shown);
    EXPECT_EQ(shown, "English");
    EXPECT_EQ(DocumentationDir(), QDir(root).absolutePath() + "/enUS/Docs");
    // The fallback documentation never leaves the root.
    EXPECT_FALSE(FindDocumentationFile("missing.html").absoluteFilePath().startsWith(outer.path() + "/Docs"));
    EXPECT_EQ(FindDocumentationFile("missing.html").absolutePath(), root + "/enUS/Docs");

    SetupLanguage(outer.path() + "/none", "deDE", "English", shown);
    EXPECT_TRUE(LanguageFolders().isEmpty());
    EXPECT_EQ(LanguageNames(), QList<QString>{"English"});
    EXPECT_EQ(FolderOfLanguageName("Deutsch"), "enUS");
    EXPECT_EQ(LanguageNameOfFolder("deDE"), "English");
}

TEST(StartLanguageTest, ReadsTheInstallersFileSafely) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString before = StartLanguageFolder();
    SetStartLanguageFolder(folder.path() + "/start");
    ASSERT_TRUE(MakeFolder(folder.path() + "/start"));
    ASSERT_TRUE(WriteFile(folder.path() + "/start/Marlox.txt", "deDE\r\n"));
    ASSERT_TRUE(WriteFile(folder.path() + "/start/Empty.txt", ""));
    ASSERT_TRUE(WriteFile(folder.path() + "/outside.txt", "frFR"));
    ASSERT_TRUE(WriteFile(folder.path() + "/start/Multi.txt", "de\nDE\r"));
    EXPECT_EQ(ReadStartLanguage("Marlox"), "deDE");
    EXPECT_EQ(ReadStartLanguage("Multi"), "deDE");
    EXPECT_TRUE(ReadStartLanguage("Empty").isNull());
    EXPECT_TRUE(ReadStartLanguage("Missing").isNull());
    EXPECT_TRUE(ReadStartLanguage("../outside").isNull());
    EXPECT_TRUE(ReadStartLanguage("sub/Marlox").isNull());
    EXPECT_TRUE(ReadStartLanguage("..").isNull());
    SetStartLanguageFolder(before);
    EXPECT_EQ(StartLanguageFolder(), "/Library/Preferences/Orvanta Prefs Folder/MarloxStartLanguage");
}

TEST(TranslateTextTest, UsesInstalledTranslatorsWithoutCarriageReturns) {
    TRANSLATORTEST_REQUIRE_LRELEASE();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qm = folder.path() + "/Logging.qm";
    ASSERT_TRUE(translatortest::CompileTranslator(
        qm, {{"Logging", "Line one\nLine two", "", "Zeile eins\nZeile zwei"},
             {"Logging", "Mover", "", "Verschieber"}}));
    EXPECT_EQ(TranslateText("Logging", "Line one\r\nLine two", -1), "Line one\nLine two");
    {
        translatortest::InstalledTranslator translator(qm);
        ASSERT_TRUE(translator.installed);
        EXPECT_EQ(TranslateText("Logging", "Line one\r\nLine two", -1), "Zeile eins\nZeile zwei");
        EXPECT_EQ(TranslateText("Logging", "Mover", -1), "Verschieber");
        EXPECT_EQ(TranslateText("Other", "Mover", -1), "Mover");
    }
    EXPECT_EQ(TranslateText("Logging", "Mover", -1), "Mover");
}

}  // namespace
