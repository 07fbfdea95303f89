#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/core/GTraceSettings.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "support/EnvScope.h"
#include "support/FileTestSupport.h"

namespace {

std::string Str(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

GHashMap<GString, GString> Group(std::initializer_list<std::pair<const char*, const char*>> entries) {
    GHashMap<GString, GString> group;
    for (const auto& e : entries) group.Set(GString(e.first), GString(e.second));
    return group;
}

// A private cache home with the debug folder in it, and the library file
// named "vandrel.so", for the scope of a test.
class TraceFolders {
public:
    TraceFolders() : home("/tmp", "trace"), cache("XDG_CACHE_HOME", home.Native().c_str()) {
        saved = GFileSystem::GetSpecialFolder(-6);
        GFileSystem::SetSpecialFolder(-6, home.Path("vandrel.so"));
        GPathName debug;
        GFileSystem::GetDebugFolder(debug);
        folder = Str(debug.GetNativeBytes());
    }
    ~TraceFolders() { GFileSystem::SetSpecialFolder(-6, saved); }
    std::string Debug(const std::string& name) const { return folder + "/" + name; }

    filetest::TempFolder home;
    testsupport::EnvScope cache;
    GPathName saved;
    std::string folder;
};

const GTraceLocation kHere{"src:sub:file", "Run", 12};

}  // namespace

TEST(GTraceSettings, OffWithoutASettingsFile) {
    TraceFolders folders;
    GBuffer sink;
    GTraceSettings settings(std::make_unique<GMemoryOutStream>(sink));
    for (const char* category : {"Load", "CheckAS", "LoadDE"}) {
        EXPECT_FALSE(settings.IsLogEnabled(GBuffer(category))) << category;
        EXPECT_FALSE(settings.IsAssertEnabled(GBuffer(category))) << category;
        settings.Trace(GBuffer(category), kHere, GBuffer("message"));
    }
    EXPECT_EQ(sink.GetLength(), 0);
    struct stat info;
    ASSERT_EQ(::lstat(folders.folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST(GTraceSettings, ASettingsFileTurnsTracingOnWithTheDefaults) {
    TraceFolders folders;
    filetest::WriteFile(folders.Debug("vandrel.tpr"), "#BEGINPREFS\r#ENDPREFS\r");
    GTraceSettings settings;
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("Load")));
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("CheckAS")));
    EXPECT_FALSE(settings.IsLogEnabled(GBuffer("LoadDE")));
    EXPECT_TRUE(settings.IsAssertEnabled(GBuffer("CheckAS")));
    EXPECT_FALSE(settings.IsAssertEnabled(GBuffer("Load")));
}

TEST(GTraceSettings, SettingsFileGroupsApply) {
    TraceFolders folders;
    filetest::WriteFile(folders.Debug("vandrel.tpr"),
                        "#BEGINPREFS\n"
                        "\n\"Defaults\"\n#BEGINDICT\n\"LogDetail\" \"1\"\n\"Log\" \"false\"\n#ENDDICT\n"
                        "\r\n\"Load\"\r\n#BEGINDICT\r\n\"Log\" \"TRUE\"\r\n\"Assert\" \"1\"\r\n#ENDDICT\r\n"
                        "\"QuietDE\"\r#BEGINDICT\r\"Log\" \"0\"\r#ENDDICT\r"
                        "\n#ENDPREFS\n");
    GTraceSettings settings;
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("Load")));
    EXPECT_TRUE(settings.IsAssertEnabled(GBuffer("Load")));
    EXPECT_FALSE(settings.IsLogEnabled(GBuffer("Other")));  // "Log" of "Defaults"
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("OtherDE")));
    EXPECT_FALSE(settings.IsLogEnabled(GBuffer("QuietDE")));
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("CheckAS")));
    EXPECT_FALSE(settings.IsLogEnabled(GBuffer("Defaults")));  // the group itself is no category
}

TEST(GTraceSettings, MalformedOrMissingSettingsLeaveTracingOff) {
    TraceFolders folders;
    for (const char* text :
         {"", "#BEGINDICT\n#ENDDICT\n", "#BEGINPREFS\n\"Load\"\n#BEGINDICT\n#ENDDICT\n#END\n"}) {
        filetest::WriteFile(folders.Debug("vandrel.tpr"), text);
        GTraceSettings settings;
        EXPECT_FALSE(settings.IsLogEnabled(GBuffer("Load"))) << text;
        EXPECT_FALSE(settings.IsAssertEnabled(GBuffer("CheckAS"))) << text;
        EXPECT_FALSE(settings.ReadSettings(filetest::P(folders.Debug("vandrel.tpr")))) << text;
    }
    GTraceSettings settings;
    EXPECT_FALSE(settings.ReadSettings(filetest::P(folders.Debug("missing.tpr"))));
    EXPECT_FALSE(settings.IsLogEnabled(GBuffer("Load")));
    filetest::WriteFile(folders.Debug("other.tpr"), "#BEGINPREFS\r#ENDPREFS\r");
    EXPECT_TRUE(settings.ReadSettings(filetest::P(folders.Debug("other.tpr"))));
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("Load")));
}

TEST(GTraceSettings, CategoriesFromTheGroups) {
    TraceFolders folders;
    GBuffer sink;
    GTraceSettings settings(std::make_unique<GMemoryOutStream>(sink));
    GTraceGroups groups;
    groups.Set(GBuffer("ParseDE"), Group({{"Log", "0"}}));
    groups.Set(GBuffer("Quiet"), Group({{"Log", "false"}, {"Assert", "TRUE"}}));
    groups.Set(GBuffer("Odd"), Group({{"Log", "yes"}}));  // not a word: the default stays
    groups.Set(GBuffer("KeepDE"), Group({{"Assert", "1"}}));
    groups.Set(GBuffer("Defaults"), Group({{"LogDetail", "TrUe"}, {"AssertOnLog", "1"}}));
    settings.ApplySettings(groups);
    EXPECT_FALSE(groups.Contains(GBuffer("Defaults")));
    EXPECT_FALSE(settings.IsLogEnabled(GBuffer("ParseDE")));
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("OtherDE")));
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("KeepDE")));  // the detail default read from "Defaults"
    EXPECT_TRUE(settings.IsAssertEnabled(GBuffer("KeepDE")));
    EXPECT_FALSE(settings.IsLogEnabled(GBuffer("Quiet")));
    EXPECT_TRUE(settings.IsAssertEnabled(GBuffer("Quiet")));
    EXPECT_TRUE(settings.IsLogEnabled(GBuffer("Odd")));
    EXPECT_TRUE(settings.IsAssertEnabled(GBuffer("Plain")));
    EXPECT_EQ(GTraceSettings::GetCategoryKind(GBuffer("S")), GTraceSettings::kNormal);
    EXPECT_EQ(GTraceSettings::GetCategoryKind(GBuffer("XAS")), GTraceSettings::kAssert);
    EXPECT_EQ(GTraceSettings::GetCategoryKind(GBuffer("DE")), GTraceSettings::kDetail);
}

TEST(GTraceSettings, LineFormat) {
    TraceFolders folders;
    GBuffer sink;
    GTraceSettings settings(std::make_unique<GMemoryOutStream>(sink));
    GTraceGroups groups;
    groups.Set(GBuffer("Defaults"), Group({{"Indent", "ab"}, {"Prefix", "> "}, {"LogTime", "0"}}));
    settings.ApplySettings(groups);
    settings.SetDepth(3);
    settings.Trace(GBuffer("Load"), kHere, GBuffer("hello"));
    settings.SetDepth(0);
    settings.Trace(GBuffer("Load"), GTraceLocation{nullptr, nullptr, 7}, GBuffer("bare"));
    EXPECT_EQ(Str(sink), "\nababab> Load file:12@Run hello\n> Load :7 bare");

    GTraceGroups timed;
    timed.Set(GBuffer("Defaults"), Group({{"LogLocation", "false"}, {"LogTime", "true"}, {"Prefix", ""}}));
    settings.ApplySettings(timed);
    sink.SetLength(0);
    settings.Trace(GBuffer("Load"), kHere, GBuffer("x"));
    // An empty prefix leaves the one read before.
    std::string line = Str(sink);
    ASSERT_EQ(line.size(), std::string("\n> Load hh:mm:ss x").size()) << line;
    EXPECT_EQ(line[10], ':');
}

// A sink that traces while it is written to.
class TracingSink : public GOutStream {
public:
    GTraceSettings* settings = nullptr;
    std::string bytes;
    int32_t Write(const GBuffer& data) override {
        bytes += Str(data);
        settings->Trace(GBuffer("Load"), kHere, GBuffer("nested"));
        return data.GetLength();
    }
};

TEST(GTraceSettings, NoTraceFromInsideATraceAndStreamCopies) {
    TraceFolders folders;
    auto* sink = new TracingSink();
    GTraceSettings settings{std::unique_ptr<GOutStream>(sink)};
    sink->settings = &settings;
    GTraceGroups groups;
    groups.Set(GBuffer("Defaults"), Group({{"LogTime", "0"}, {"LogLocation", "0"}}));
    groups.Set(GBuffer("OffDE"), Group({}));
    settings.ApplySettings(groups);
    settings.Trace(GBuffer("Load"), kHere, GBuffer("outer"));
    EXPECT_EQ(sink->bytes, "\n *** Load outer");
    GBuffer data("0123456789");
    GMemoryInStream source(data);
    settings.TraceStream(source, 4);
    EXPECT_EQ(sink->bytes, "\n *** Load outer0123");
    GBuffer first;
    EXPECT_EQ(source.Read(first, 2), 2);  // the stream's own position was untouched
    EXPECT_EQ(Str(first), "01");
    settings.Trace(GBuffer("OffDE"), kHere, GBuffer("no"));
    settings.TraceStream(source, 4);
    EXPECT_EQ(sink->bytes, "\n *** Load outer0123");
}

TEST(GTraceSettings, TraceFileNamesAndLinks) {
    TraceFolders folders;
    GTraceGroups groups;
    groups.Set(GBuffer("Defaults"), Group({{"LogTime", "0"}, {"LogLocation", "0"}}));
    // The plain file and " (0)" are locked (read-only): the trace goes to " (1)".
    filetest::WriteFile(folders.Debug("vandrel.tra"), "old");
    filetest::WriteFile(folders.Debug("vandrel (0).tra"), "old");
    GFileSystem::SetLocked(filetest::P(folders.Debug("vandrel.tra")), true);
    GFileSystem::SetLocked(filetest::P(folders.Debug("vandrel (0).tra")), true);
    {
        GTraceSettings settings;
        settings.ApplySettings(groups);
        settings.Trace(GBuffer("Load"), kHere, GBuffer("one"));
    }
    EXPECT_EQ(filetest::ReadFile(folders.Debug("vandrel (1).tra")), "\n *** Load one");
    EXPECT_EQ(filetest::ReadFile(folders.Debug("vandrel.tra")), "old");

    // Always a new file: an existing writable " (0)" is emptied and reused.
    GFileSystem::SetLocked(filetest::P(folders.Debug("vandrel (0).tra")), false);
    GTraceGroups always;
    always.Set(GBuffer("Defaults"),
               Group({{"AlwaysUseNewFile", "1"}, {"LogTime", "0"}, {"LogLocation", "0"}}));
    {
        GTraceSettings settings;
        settings.ApplySettings(always);
        settings.Trace(GBuffer("Load"), kHere, GBuffer("two"));
    }
    EXPECT_EQ(filetest::ReadFile(folders.Debug("vandrel (0).tra")), "\n *** Load two");

    // A link planted under the trace name is not followed.
    GFileSystem::SetLocked(filetest::P(folders.Debug("vandrel.tra")), false);
    ::unlink(folders.Debug("vandrel.tra").c_str());
    filetest::WriteFile(folders.home.Native("victim"), "precious");
    ASSERT_EQ(::symlink(folders.home.Native("victim").c_str(), folders.Debug("vandrel.tra").c_str()), 0);
    {
        GTraceSettings settings;
        GTraceGroups quiet;
        quiet.Set(GBuffer("Defaults"), Group({{"LogTime", "0"}, {"LogLocation", "0"}}));
        settings.ApplySettings(quiet);
        settings.Trace(GBuffer("Load"), kHere, GBuffer("three"));
    }
    EXPECT_EQ(filetest::ReadFile(folders.home.Native("victim")), "precious");
    EXPECT_EQ(filetest::ReadFile(folders.Debug("vandrel (1).tra")), "\n *** Load three");
}

TEST(GTraceScope, EndsWithItsName) {
    TraceFolders folders;
    GBuffer sink;
    auto* settings = new GTraceSettings(std::make_unique<GMemoryOutStream>(sink));
    GTraceGroups groups;
    groups.Set(GBuffer("Defaults"), Group({{"LogTime", "0"}, {"LogLocation", "0"}}));
    settings->ApplySettings(groups);
    GTraceSettings* saved = GTraceSettings::GetInstance();
    GTraceSettings::SetInstance(nullptr);
    // Installing settings would delete the started library's; set them aside.
    (void)saved;
    GTraceSettings::SetInstance(settings);
    {
        GTraceScope scope(GBuffer("Load"), GBuffer("Parse"), kHere);
        GBuffer category;
        scope.GetCategory(category);
        EXPECT_EQ(Str(category), "Load");
        GTraceSettings::TraceAssert("inner", kHere);
    }
    EXPECT_EQ(Str(sink), "\n *** Load Parse\n  *** AssertAS inner\n *** Load Ending:Parse");
    GTraceSettings::SetInstance(new GTraceSettings());
}
