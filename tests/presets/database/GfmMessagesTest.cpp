#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/core/GSignal.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GPrefManager.h"
#include "base/io/GPrefModule.h"
#include "base/io/GStringFileManager.h"
#include "presets/database/GfmDatabaseRegistry.h"
#include "presets/database/GfmFileManagerTools.h"
#include "presets/database/GfmMessages.h"
#include "presets/database/GfmModule.h"

using namespace presettest;

namespace {

struct Expected {
    int32_t id;
    const char* text;
};

void ExpectTable(const GfmMessages::Row* rows, int32_t count, const std::vector<Expected>& expected) {
    ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].id, expected[i].id);
        EXPECT_STREQ(rows[i].text, expected[i].text);
    }
}

}  // namespace

TEST(GfmMessages, TablesAsGiven) {
    int32_t count = 0;
    const GfmMessages::Row* rows = GfmMessages::GetPresetFileTable(count);
    ExpectTable(rows, count,
                {{11023000, "copy"},
                 {11023001, "Favorites"},
                 {11023002, "Recent"},
                 {11023010, "Save failed"},
                 {11023011, "The changes could not be saved in this location."},
                 {11023013,
                  "Changes cannot be saved in a read-only location. Do you want to save in the "
                  "\"Local\" category instead?"}});
    rows = GfmMessages::GetXmlPresetTable(count);
    ExpectTable(rows, count,
                {{4500010, "Encountered unknown setting '%1' while reading settings file."},
                 {4500011, "Unexpected error while writing XML file"},
                 {4500012, "Unexpected error while reading XML file of type '%1'."},
                 {4500013, "Unexpected error while writing XML file at path '%1'."}});
    rows = GfmMessages::GetXmlTable(count);
    ExpectTable(rows, count,
                {{4530010, "Error while writing XML"},
                 {4530011, "Error while writing XML: %1"},
                 {4530012, "Error parsing XML file"},
                 {4530013, "Error saving XML file"}});
}

TEST(GfmMessages, CountedStartsRegisterTheTables) {
    const int32_t before = GfmLibGetStartCount();
    EXPECT_TRUE(GfmToolsLib::Initialize());
    EXPECT_TRUE(GfmToolsLib::Initialize());
    EXPECT_TRUE(GxfXmlLib::Initialize());
    EXPECT_TRUE(GxfLib::Initialize());
    EXPECT_EQ(GfmLibGetStartCount(), before + 2);  // one per part, not per call
    EXPECT_EQ(
        Utf8(GStringFileManager::GetString(11023013)),
        "Changes cannot be saved in a read-only location. Do you want to save in the \"Local\" category "
        "instead?");
    EXPECT_EQ(Utf8(GStringFileManager::GetString(4500012)),
              "Unexpected error while reading XML file of type '%1'.");
    EXPECT_EQ(Utf8(GStringFileManager::GetString(4530011)), "Error while writing XML: %1");
    // An id inside the table's range without a row is any unknown id.
    GString none;
    EXPECT_FALSE(GStringFileManager::TryGetString(11023012, none));
    EXPECT_EQ(Utf8(GStringFileManager::GetString(11023012)), Utf8(GStringFileManager::GetString(11023999)));
    GfmToolsLib::Terminate();
    EXPECT_EQ(GfmLibGetStartCount(), before + 2);
    GfmToolsLib::Terminate();
    GxfXmlLib::Terminate();
    GxfLib::Terminate();
    EXPECT_EQ(GfmLibGetStartCount(), before);
    GfmToolsLib::Terminate();  // unmatched: ignored
    GfmLibTerminate();
    EXPECT_EQ(GfmLibGetStartCount(), before > 0 ? before - 1 : 0);
    if (before > 0) GfmLibInitialize();
    // The tables stay after the last stop.
    EXPECT_EQ(Utf8(GStringFileManager::GetString(11023000)), "copy");
}

namespace {

// Counts the preferences-changed messages.
class PrefsChanged : public GReceiver<GEmptyMessage> {
public:
    PrefsChanged() { Connect(105); }
    ~PrefsChanged() override { Disconnect(105); }
    void Receive(int32_t, const GEmptyMessage&) override { ++count; }
    int count = 0;
};

}  // namespace

TEST(GfmFileManagerTools, DialogStates) {
    auto* prefs = new GPrefMemoryModule();
    GPrefManager::AddModule(GPrefManager::kUser, prefs, true);
    using namespace GfmFileManagerTools;
    const GBuffer group(kGroup);
    EXPECT_STREQ(kGroup, "FileManagerTools_ControlPanelDialogStates");
    struct Stored {
        const char* text;
        int32_t state;
    };
    const Stored stored[] = {{"true", 2},  {"false", 0}, {"ask", 1},  {"True", 1},
                             {"FALSE", 1}, {"", 1},      {" true", 1}};
    for (const Stored& s : stored) {
        GPrefManager::SetString(GPrefManager::kUser, group, GBuffer("UseLocalInstead"), s.text);
        EXPECT_EQ(GetUseLocalInstead(), s.state) << s.text;
    }
    EXPECT_EQ(GetDialogState("NoSuchKey"), 1);
    struct Set {
        int32_t state;
        const char* text;
    };
    const Set sets[] = {{2, "true"}, {0, "false"}, {1, "ask"}, {7, "ask"}, {-1, "ask"}};
    for (const Set& s : sets) {
        SetEditLotsOfFilesWarning(s.state);
        EXPECT_EQ(Utf8(GPrefManager::GetString(group, GBuffer("EditLotsOfFilesWarning"))), s.text) << s.state;
    }
    PrefsChanged changed;
    SetUseLocalInstead(2);
    SetRemoveFromFavoritesWarning(0);
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(GetUseLocalInstead(), 2);
    EXPECT_EQ(GetRemoveFromFavoritesWarning(), 0);
    ResetDialogStates();
    EXPECT_EQ(changed.count, 5);  // one for each of the three keys
    for (const char* key : {"UseLocalInstead", "RemoveFromFavoritesWarning", "EditLotsOfFilesWarning"})
        EXPECT_EQ(Utf8(GPrefManager::GetString(group, GBuffer(key))), "ask") << key;
    GPrefManager::RemoveModule(GPrefManager::kUser);
}

TEST(GfmDatabaseRegistry, ServesTypesWithoutOwning) {
    GFileType* sets = GFileTypeRegistry::FindByID(42);
    GFileType* lists = GFileTypeRegistry::FindByID(5);
    auto* first = reinterpret_cast<GfmFileDatabase*>(0x1000);
    auto* second = reinterpret_cast<GfmFileDatabase*>(0x2000);
    EXPECT_EQ(GfmDatabaseRegistry::Find(sets), nullptr);
    GfmDatabaseRegistry::Register(sets, first);
    EXPECT_EQ(GfmDatabaseRegistry::Find(sets), first);
    EXPECT_EQ(GfmDatabaseRegistry::Find(lists), nullptr);
    GfmDatabaseRegistry::Register(sets, second);
    EXPECT_EQ(GfmDatabaseRegistry::Find(sets), second);
    GfmDatabaseRegistry::Unregister(sets, first);  // not the one registered
    EXPECT_EQ(GfmDatabaseRegistry::Find(sets), second);
    GfmDatabaseRegistry::Unregister(sets, second);
    EXPECT_EQ(GfmDatabaseRegistry::Find(sets), nullptr);
}
