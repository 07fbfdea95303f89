#include <gtest/gtest.h>

#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GWinAnsiEncoding.h"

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

}  // namespace
