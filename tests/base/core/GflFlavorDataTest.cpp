#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "base/core/GDateValue.h"
#include "base/core/GflFlavorData.h"
#include "base/io/GFileSystem.h"
#include "base/io/GStringFileManager.h"
#include "support/FileTestSupport.h"

namespace {

std::string Str(const GString& s) {
    return std::string(s.GetBuffer().GetData(), static_cast<size_t>(s.GetBuffer().GetLength()));
}

GflFlavorData* Make(int32_t major, int32_t minor, int32_t type, int32_t preRelease = 0,
                    const char* code = "PC1") {
    return new GflFlavorData(GBuffer("Marlox"), GBuffer("Marlox Server"), GBuffer("Text three"),
                             GBuffer("Caf\xC3\xA9"), GBuffer(code), major, minor, type, preRelease, 321, 1,
                             GString("extra"));
}

std::string Neutral(int32_t id) {
    GString out;
    GStringFileManager::FindString(GString("Neutral"), id, out);
    return Str(out);
}

// A product's own flavour with its own version text.
class ProductFlavor : public GflFlavorData {
public:
    ProductFlavor()
        : GflFlavorData(GBuffer("App"), GBuffer("Product"), GBuffer("t3"), GBuffer("t4"), GBuffer("OLD"), 7,
                        100, 0, 0, 99, 1, GString()) {
        PublishStrings();
    }
    void GetVersionString(GString& out) const override { out = GString("Seven"); }
};

}  // namespace

TEST(GflFlavorData, VersionTexts) {
    struct Case {
        int32_t major, minor, type, preRelease;
        const char* text;
    } const cases[] = {
        {5, 100, 0, 0, "05.01"},
        {12, 1203, 2, 4, "12.12.0.3 Beta 4"},
        {5, 0, 5, 7, "05 Pre-release"},
        {9, 0, 0, 0, "09"},
        {10, 0, 0, 0, "10"},
        {1, 99, 0, 0, "01.0.9.9"},
        {1, 1000, 0, 0, "01.10"},
        {1, 1001, 0, 0, "01.10.0.1"},
        {1, 1230, 0, 0, "01.12.3.0"},
        {1, 105, 0, 0, "01.1.0.5"},
        {1, 900, 0, 0, "01.09"},
        {1, 2500, 0, 0, "01.25"},
        {3, 100, 1, 2, "03.01 Alpha 2"},
        {3, 100, 3, 1, "03.01 RC 1"},
        {3, 100, 4, 9, "03.01"},
    };
    for (const auto& c : cases) {
        GflFlavorData* record = Make(c.major, c.minor, c.type, c.preRelease);
        GString text;
        record->GetVersionString(text);
        EXPECT_EQ(Str(text), c.text) << c.major << " " << c.minor << " " << c.type;
        EXPECT_EQ(Neutral(GflFlavorData::kVersionStringId), c.text);
        delete record;
    }
    GflFlavorData* record = Make(12, 1203, 2, 4);
    GString text;
    record->GetVersionBuildString(text);
    EXPECT_EQ(Str(text), "12.12.0.3 Beta 4 Build 321");
    EXPECT_EQ(record->GetMinorVersionNumber(), 12);
    record->GetBuildDate(text);
    EXPECT_TRUE(boost::regex_match(
        Str(text), boost::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << Str(text);
    delete record;
}

TEST(GflFlavorData, PublishesTheNeutralTexts) {
    GflFlavorData* record = Make(12, 1203, 2, 4);
    EXPECT_EQ(Neutral(2000000), "Marlox");
    EXPECT_EQ(Neutral(2000001), "Text three");
    EXPECT_EQ(Neutral(2000002), "Caf\xC3\xA9");
    EXPECT_EQ(Neutral(2000003), "PC1");
    EXPECT_EQ(Neutral(2000004), "12");
    EXPECT_EQ(Neutral(2000005), "12");
    EXPECT_EQ(Neutral(2000006), "12.12.0.3 Beta 4");
    EXPECT_EQ(Neutral(2000010), "extra");
    // Any language finds them through the neutral table.
    EXPECT_EQ(Str(GStringFileManager::GetString(2000000)), "Marlox");
    delete record;
}

TEST(GflFlavorData, ProductCodeSwapRepublishesWithTheActualVersionText) {
    ProductFlavor flavor;
    EXPECT_EQ(Neutral(2000006), "Seven");
    GString text;
    flavor.GetVersionBuildString(text);
    EXPECT_EQ(Str(text), "Seven Build 99");
    GBuffer code("NEW");
    flavor.SetProductCode(code);
    EXPECT_EQ(code, GBuffer("OLD"));
    EXPECT_EQ(Neutral(2000003), "NEW");
    EXPECT_EQ(Neutral(2000006), "Seven");
    flavor.GetProductCode(text);
    EXPECT_EQ(Str(text), "NEW");
}

TEST(GflFlavorData, InstanceSlot) {
    EXPECT_EQ(GflFlavorData::GetInstance(), nullptr);
    GflFlavorData::SetInstance(Make(1, 0, 0));
    ASSERT_NE(GflFlavorData::GetInstance(), nullptr);
    GflFlavorData::SetInstance(Make(2, 0, 0));  // the first is deleted (the leak check sees it)
    EXPECT_EQ(GflFlavorData::GetInstance()->GetMajorVersion(), 2);
    GflFlavorData::SetInstance(nullptr);
    EXPECT_EQ(GflFlavorData::GetInstance(), nullptr);
}

TEST(GflFlavorData, ApplicationDateOfTheLibraryFile) {
    filetest::TempFolder folder("/tmp", "flavor");
    ASSERT_TRUE(folder.IsValid());
    filetest::WriteFile(folder.Native("lib.so"), "x");
    GPathName saved = GFileSystem::GetSpecialFolder(-6);
    GFileSystem::SetSpecialFolder(-6, folder.Path("lib.so"));
    GflFlavorData* record = Make(1, 0, 0);
    GDateValue date;
    record->GetApplicationDate(date);
    GDateValue modified;
    GFileSystem::GetModificationDate(folder.Path("lib.so"), modified);
    EXPECT_GE(date.Compare(modified), 0);
    delete record;
    GFileSystem::SetSpecialFolder(-6, saved);
}

TEST(GflFlavorData, NamesStringFilesAndDumpsTheRunsTexts) {
    filetest::TempFolder folder("/tmp", "flavor");
    ASSERT_TRUE(folder.IsValid());
    GFileSystem::SetSpecialFolder(GFileSystem::kApplicationFolder,
                                  folder.Path("Tool.app/Contents/MacOS/Tool"));
    // Without the string-files preference file nothing is dumped.
    delete Make(1, 0, 0, 0, "NOP");
    EXPECT_FALSE(filetest::Exists(folder.Native("StringFiles")));

    filetest::WriteFile(folder.Native("OrvantaStringFiles.prefs"), "");
    GflFlavorData* record = Make(1, 0, 0, 0, "PC7");
    // The product code names the string files.
    GStringFileManager::WriteStringFiles(folder.Path("written"));
    EXPECT_TRUE(filetest::Exists(folder.Native("written/PC7__StringFile_enUS_0.lng")));
    delete record;
    std::vector<std::string> dumps;
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder.Native("StringFiles"), ignored))
        dumps.push_back(item.path().filename().string());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].rfind("strings from run Marlox UTC_", 0), 0u) << dumps[0];
    EXPECT_TRUE(filetest::Exists(folder.Native("StringFiles/" + dumps[0] + "/PC7__StringFile_enUS_0.lng")));
    GStringFileManager::SetFilePrefix(GString());
    GFileSystem::RemoveSpecialFolder(GFileSystem::kApplicationFolder);
}
