#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLanguageManager.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GWinAnsiEncoding.h"
#include "support/FileTestSupport.h"

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string BytesOf(const GString& s) {
    return std::string(s.GetBuffer().GetData(), s.GetBuffer().GetLength());
}

using Row = GStringFileManager::StringRow;

class GStringFileManagerTest : public testing::Test {
protected:
    void TearDown() override { GStringFileManager::SetCurrentLanguage(GString("enUS")); }
};

TEST_F(GStringFileManagerTest, StartMakesEnglishCurrent) {
    GString current;
    GStringFileManager::GetCurrentLanguage(current);
    EXPECT_EQ(UTF8Of(current), "enUS");
    const GArray<GString>& languages = GStringFileManager::GetLanguages();
    ASSERT_GE(languages.GetCount(), 1);
    EXPECT_EQ(UTF8Of(languages[0]), "enUS");
    for (const GString& language : languages) EXPECT_NE(UTF8Of(language), "Neutral");
    EXPECT_NE(GStringFileManager::GetLanguageTable(GString("Neutral")), nullptr);
}

TEST_F(GStringFileManagerTest, MinusOneContinuesFromThePreviousID) {
    const Row rows[] = {{982005, "five"}, {-1, "six"}, {-1, "seven"}, {982100, "hundred"}, {-1, "next"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, 5, false);
    const std::pair<int32_t, const char*> expected[] = {
        {982005, "five"}, {982006, "six"}, {982007, "seven"}, {982100, "hundred"}, {982101, "next"}};
    for (auto [id, text] : expected) EXPECT_EQ(UTF8Of(GStringFileManager::GetString(id)), text) << id;
}

TEST_F(GStringFileManagerTest, TextsKeepTheirEncoding) {
    // 0xE9 is e-acute in WinAnsi, 0x80 the euro sign.
    const Row rows[] = {{982200, "caf\xE9 \x80"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, 1, false);
    const GString& text = GStringFileManager::GetString(982200);
    EXPECT_EQ(text.GetEncodingRef(), GWinAnsiEncoding::Get());
    EXPECT_EQ(BytesOf(text), "caf\xE9 \x80");
    EXPECT_EQ(UTF8Of(text), "caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(GStringFileManagerTest, LineEndsBecomeCarriageReturns) {
    const Row rows[] = {{982300, "a\r\nb\nc\rd\n\ne"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, 1, false);
    EXPECT_EQ(BytesOf(GStringFileManager::GetString(982300)), "a\rb\rc\rd\r\re");
}

TEST_F(GStringFileManagerTest, HexTextsAreDecoded) {
    const Row rows[] = {{982400, "48692C20796F75"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, 1, true);
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(982400)), "Hi, you");
}

TEST_F(GStringFileManagerTest, LookupOrderNeutralCurrentEnglish) {
    const Row english[] = {{982500, "english"}, {982501, "english"}, {982502, "english"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", english, 3, false);
    const Row french[] = {{982500, "french"}, {982501, "french"}};
    GStringFileManager::RegisterStrings("frFR", "WinAnsiEncoding", french, 2, false);
    GStringFileManager::SetString(GStringFileManager::GetLanguageTable(GString("Neutral")), 982500,
                                  GString("neutral"), nullptr);

    ASSERT_TRUE(GStringFileManager::SetCurrentLanguage(GString("frFR")));
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(982500)), "neutral");
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(982501)), "french");
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(982502)), "english");
    EXPECT_TRUE(GStringFileManager::GetString(982599).IsEmpty());

    // FindString asks the one language only.
    GString out("stale");
    EXPECT_TRUE(GStringFileManager::FindString(GString("frFR"), 982501, out));
    EXPECT_EQ(UTF8Of(out), "french");
    EXPECT_FALSE(GStringFileManager::FindString(GString("frFR"), 982502, out));
    EXPECT_TRUE(out.IsEmpty());
    out = GString("stale");
    EXPECT_FALSE(GStringFileManager::FindString(GString("xxXX"), 982500, out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(UTF8Of(GStringFileManager::LookupString(GString("frFR"), 982500)), "french");
    EXPECT_TRUE(GStringFileManager::LookupString(GString("frFR"), 982502).IsEmpty());
}

TEST_F(GStringFileManagerTest, LanguageCodesMatchAcrossEncodings) {
    const Row rows[] = {{982600, "ja"}};
    GStringFileManager::RegisterStrings("jaJP", "WinAnsiEncoding", rows, 1, false);
    GString out;
    EXPECT_TRUE(GStringFileManager::FindString(GString::FromUTF8("jaJP"), 982600, out));
    EXPECT_TRUE(GStringFileManager::FindString(GString("jaJP"), 982600, out));
}

TEST_F(GStringFileManagerTest, UnknownLanguageKeepsEnglishCurrent) {
    EXPECT_FALSE(GStringFileManager::SetCurrentLanguage(GString("zzZZ")));
    GString current;
    GStringFileManager::GetCurrentLanguage(current);
    EXPECT_EQ(UTF8Of(current), "enUS");
}

TEST_F(GStringFileManagerTest, SetStringReplacesAndConverts) {
    GStringTable* table = GStringFileManager::GetLanguageTable(GString("enUS"));
    GStringFileManager::SetString(table, 982700, GString("first"), nullptr);
    GStringFileManager::SetString(table, 982700,
                                  GString::FromUTF8("sm\xC3\xB8rrebr\xC3\xB8"
                                                    "d"),
                                  GWinAnsiEncoding::Get());
    const GString& text = GStringFileManager::GetString(982700);
    EXPECT_EQ(text.GetEncodingRef(), GWinAnsiEncoding::Get());
    EXPECT_EQ(BytesOf(text),
              "sm\xF8rrebr\xF8"
              "d");
}

TEST_F(GStringFileManagerTest, EncodingNames) {
    EXPECT_EQ(GStringFileManager::GetEncodingByName("WinAnsiEncoding"), GWinAnsiEncoding::Get());
    EXPECT_EQ(GStringFileManager::GetEncodingByName("UTF8Encoding"), GEncoding::GetUTF8());
    EXPECT_EQ(GStringFileManager::GetEncodingByName("UnicodeEncoding"), GEncoding::GetUnicode());
    EXPECT_EQ(GStringFileManager::GetEncodingByName("winansiencoding"), nullptr);
    EXPECT_EQ(GStringFileManager::GetEncodingByName(nullptr), nullptr);
}

TEST_F(GStringFileManagerTest, MoreLookups) {
    const Row rows[] = {{982800, "a"}, {-1, "b"}, {-1, "c"}, {982804, "gap"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, 4, false);
    GArray<GString> texts = GStringFileManager::GetStrings(982800);
    ASSERT_EQ(texts.GetCount(), 3);
    EXPECT_EQ(UTF8Of(texts[2]), "c");
    GString out("stale");
    EXPECT_TRUE(GStringFileManager::TryGetString(982801, out));
    EXPECT_EQ(UTF8Of(out), "b");
    EXPECT_FALSE(GStringFileManager::TryGetString(982803, out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(std::string(GStringFileManager::GetCurrentLanguageBytes().GetData(), 4), "enUS");
    EXPECT_FALSE(GStringFileManager::IsNotCurrentLanguage(GString("enUS")));
    EXPECT_TRUE(GStringFileManager::IsNotCurrentLanguage(GString("deDE")));
}

TEST_F(GStringFileManagerTest, SystemLanguageCodes) {
    const std::pair<const char*, const char*> cases[] = {{"deDE", "de-DE"},   {"enUS", "en-US"},
                                                         {"zhCN", "zh-Hans"}, {"zhTW", "zh-Hant"},
                                                         {"jaJA", "ja-JP"},   {"x", "x"}};
    for (auto [code, system] : cases)
        EXPECT_EQ(UTF8Of(GStringFileManager::ToSystemLanguageCode(GString(code))), system) << code;
}

TEST_F(GStringFileManagerTest, StringFileNames) {
    struct Case {
        const char* name;
        const char* language;
        bool matches;
    };
    const Case cases[] = {
        {"abc150_deDE.lng", "deDE", true},
        {"ABC150_DEDE.LNG", "deDE", true},
        {"abc150_deDE.lng", "", true},
        {"abc100.lng", "", true},
        {"abc199.lng", "", true},
        {"abc200_deDE.lng", "deDE", false},
        {"abc099_deDE.lng", "deDE", false},
        {"xabc150_deDE.lng", "deDE", false},
        {"abc150_frFR.lng", "deDE", false},
        {"abc150_deDE.txt", "deDE", false},
        {"abc1x0_deDE.lng", "deDE", false},
        {"abc15.lng", "", false},
        {"abc150_d\xC3\xA9"
         "DE.lng",
         "", false},
        {"abc150", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GStringFileManager::MatchesStringFileName(GString::FromUTF8(c.name), GString("abc"), 100,
                                                            199, 3, GString(c.language)),
                  c.matches)
            << c.name << " " << c.language;
    }
}

const char kFrench[] =
    "StringTable frFR WinAnsiEncoding\r String 982900, \"bonjour\"\r String 921032, \"Fran\xE7"
    "ais\"\r"
    "EndStringTable\r";

class GStringFileFolderTest : public GStringFileManagerTest {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    void TearDown() override {
        GStringFileManagerTest::TearDown();
        GStringFileManager::ForgetConfiguration();
        for (const char* code : {"nlNL", "itIT", "wcWC"}) GStringFileManager::RemoveLanguage(GString(code));
    }
    filetest::TempFolder folder;
};

TEST_F(GStringFileFolderTest, LanguagesLoadWhenFirstAskedFor) {
    filetest::WriteFile(folder.Native("app100_nlNL.lng"),
                        "StringTable nlNL WinAnsiEncoding\r String 982900, \"hallo\"\rEndStringTable\r");
    filetest::WriteFile(folder.Native("app300_itIT.lng"),
                        "StringTable itIT WinAnsiEncoding\r String 982900, \"ciao\"\r");
    GStringFileManager::ConfigureStringFiles(folder.Path(), GString("app"), 100, 199, 3);
    GPathName configuredFolder;
    GString prefix;
    int32_t lowest = 0, highest = 0, digits = 0;
    ASSERT_TRUE(
        GStringFileManager::GetStringFileConfiguration(configuredFolder, prefix, lowest, highest, digits));
    EXPECT_TRUE(configuredFolder.IsEqual(folder.Path()));
    EXPECT_EQ(highest, 199);

    ASSERT_TRUE(GStringFileManager::SetCurrentLanguage(GString("nlNL")));
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(982900)), "hallo");
    // The version of the Italian file is out of range.
    EXPECT_FALSE(GStringFileManager::SetCurrentLanguage(GString("itIT")));
    GString current;
    GStringFileManager::GetCurrentLanguage(current);
    EXPECT_EQ(UTF8Of(current), "enUS");

    // A language is tried once: a file that comes later is not seen.
    filetest::WriteFile(folder.Native("app101_itIT.lng"),
                        "StringTable itIT WinAnsiEncoding\r String 982900, \"ciao\"\r");
    EXPECT_FALSE(GStringFileManager::SetCurrentLanguage(GString("itIT")));
    EXPECT_EQ(GStringFileManager::LoadLanguage(GString("itIT")), 1);
    EXPECT_TRUE(GStringFileManager::SetCurrentLanguage(GString("itIT")));

    GStringFileManager::ForgetConfiguration();
    EXPECT_FALSE(
        GStringFileManager::GetStringFileConfiguration(configuredFolder, prefix, lowest, highest, digits));
    EXPECT_EQ(GStringFileManager::LoadLanguage(GString("nlNL")), 0);
    EXPECT_EQ(
        GStringFileManager::LoadStringFiles(GPathName("relative"), GString("app"), 100, 199, 3, GString()),
        0);
    EXPECT_EQ(
        GStringFileManager::LoadStringFiles(folder.Path("missing"), GString("app"), 100, 199, 3, GString()),
        0);
    EXPECT_EQ(GStringFileManager::LoadStringFiles(folder.Path(), GString("APP"), 100, 199, 3, GString()), 2);
}

TEST_F(GStringFileFolderTest, PreferredLanguagesChooseAmongTheFolders) {
    filetest::WriteFile(folder.Native("app100_frFR.lng"), kFrench);
    GStringFileManager::ConfigureStringFiles(folder.Path(), GString("app"), 100, 199, 3);
    struct Case {
        std::vector<const char*> preferred;
        const char* chosen;
    };
    const Case cases[] = {
        {{"fr-CA"}, "frFR"},          {{"fr-FR"}, "frFR"},  {{"EN-us", "fr-FR"}, "enUS"},
        {{"de-DE", "en-GB"}, "enUS"}, {{"de-DE"}, nullptr}, {{}, nullptr},
    };
    for (const Case& c : cases) {
        GArray<GString> preferred;
        for (const char* code : c.preferred) preferred.Append(GString(code));
        GString out;
        const bool found = GStringFileManager::SelectLanguageFromPreferred(preferred, out);
        EXPECT_EQ(found, c.chosen != nullptr);
        if (c.chosen) {
            EXPECT_EQ(UTF8Of(out), c.chosen);
        }
    }
}

TEST_F(GStringFileFolderTest, WCFilesLoadAtOnce) {
    filetest::WriteFile(folder.Native("app100_frFR.lng"), kFrench);
    filetest::WriteFile(folder.Native("wc100_x.LNG"),
                        "StringTable wcWC WinAnsiEncoding\r String 982950, \"wc\"\r");
    GStringFileManager::ConfigureStringFilesOrLoadWC(folder.Path(), GString("app"), 100, 199, 3);
    GPathName configuredFolder;
    GString prefix;
    int32_t lowest = 0, highest = 0, digits = 0;
    EXPECT_FALSE(
        GStringFileManager::GetStringFileConfiguration(configuredFolder, prefix, lowest, highest, digits));
    GString text;
    EXPECT_TRUE(GStringFileManager::FindString(GString("frFR"), 982900, text));
    EXPECT_TRUE(GStringFileManager::FindString(GString("wcWC"), 982950, text));
}

TEST_F(GStringFileManagerTest, RemovedLanguagesGoButTheirTextsStayReadable) {
    const Row rows[] = {{983000, "adios"}};
    GStringFileManager::RegisterStrings("esES", "WinAnsiEncoding", rows, 1, false);
    ASSERT_TRUE(GStringFileManager::SetCurrentLanguage(GString("esES")));
    const GString& held = GStringFileManager::GetString(983000);
    GStringFileManager::RemoveLanguage(GString("esES"));
    GString current;
    GStringFileManager::GetCurrentLanguage(current);
    EXPECT_EQ(UTF8Of(current), "enUS");
    GString out;
    EXPECT_FALSE(GStringFileManager::FindString(GString("esES"), 983000, out));
    EXPECT_EQ(UTF8Of(held), "adios");

    // English stays.
    GStringFileManager::RemoveLanguage(GString("enUS"));
    EXPECT_NE(GStringFileManager::FindLanguageTable(GString("enUS")), nullptr);
    GStringFileManager::SetCurrentLanguage(GString("enUS"));
}

TEST_F(GStringFileManagerTest, ReplacedTextsStayReadable) {
    const Row first[] = {{983100, "first"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", first, 1, false);
    const GString& held = GStringFileManager::GetString(983100);
    const Row second[] = {{983100, "second"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", second, 1, false);
    EXPECT_EQ(UTF8Of(held), "first");
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(983100)), "second");
}

// Readers and writers on several threads at once; the sanitizers see any
// unguarded access.
TEST_F(GStringFileManagerTest, UsableFromAnyThread) {
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong]() {
            const std::string language = std::string("t") + char('a' + t) + "TT";
            for (int i = 0; i < 300; ++i) {
                const std::string text = "text " + std::to_string(i);
                const Row rows[] = {{983200 + i, text.c_str()}};
                GStringFileManager::RegisterStrings(language.c_str(), "WinAnsiEncoding", rows, 1, false);
                GString out;
                if (!GStringFileManager::FindString(GString(language.c_str()), 983200 + i, out) ||
                    UTF8Of(out) != text)
                    wrong = true;
                GStringFileManager::GetString(983200 + i);
                GStringFileManager::IsNotCurrentLanguage(GString(language.c_str()));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(wrong.load());
    for (int t = 0; t < 4; ++t)
        GStringFileManager::RemoveLanguage(GString((std::string("t") + char('a' + t) + "TT").c_str()));
}

}  // namespace
