#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GDateValue.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPrefManager.h"
#include "base/io/GPrefModule.h"
#include "support/FileTestSupport.h"

namespace {

// A memory module that reports its end and can be told to fail its saves.
class Probe : public GPrefMemoryModule {
public:
    explicit Probe(std::vector<std::string>* log = nullptr, const char* name = "") : log(log), name(name) {}
    ~Probe() override {
        if (log) log->push_back(std::string("deleted ") + name);
    }
    void Save() override {
        if (log) log->push_back(std::string("saved ") + name);
        if (failSave) throw GSimpleException(GExceptionCode::kWriteFailed);
        GPrefMemoryModule::Save();
    }
    bool failSave = false;

private:
    std::vector<std::string>* log;
    const char* name;
};

class Prefixer : public GPrefValueTranslator {
public:
    void Encode(GString& text) override { text = GString("@") + text; }
    void Decode(GString& text) override { text = text.Mid(1); }
    bool Handles(int32_t kind) const override { return kind == GPrefManager::kPathValues; }
};

// Every test starts from an empty registry and leaves one behind.
class GPrefManagerTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        try {
            GPrefManager::Terminate();
        } catch (const GException&) {
        }
        GPrefManager::Initialize();
    }
    // Modules at -2 to -5, handed over to the manager.
    void AddAll() {
        shared = new Probe();
        user = new Probe();
        machine = new Probe();
        memory = new Probe();
        GPrefManager::AddModule(GPrefManager::kMachine, machine, true);
        GPrefManager::AddModule(GPrefManager::kMemory, memory, true);
        GPrefManager::AddModule(GPrefManager::kShared, shared, true);
        GPrefManager::AddModule(GPrefManager::kUser, user, true);
    }
    Probe* shared = nullptr;
    Probe* user = nullptr;
    Probe* machine = nullptr;
    Probe* memory = nullptr;
};

TEST_F(GPrefManagerTest, ReadsTakeTheHighestModuleThatHasTheKey) {
    AddAll();
    memory->Set("G", "k", GString("memory"));
    EXPECT_EQ(GPrefManager::GetString("G", "k"), GString("memory"));
    machine->Set("G", "k", GString("machine"));
    EXPECT_EQ(GPrefManager::GetString("G", "k"), GString("machine"));
    user->Set("G", "k", GString("user"));
    EXPECT_EQ(GPrefManager::GetString("G", "k"), GString("user"));
    // The shared module answers only for shared groups.
    shared->Set("G", "only", GString("shared"));
    EXPECT_TRUE(GPrefManager::GetString("G", "only").IsEmpty());
    EXPECT_TRUE(GPrefManager::Find("G", "only"));
    EXPECT_FALSE(GPrefManager::Find("G", "none"));
    GString out("stale");
    GPrefManager::GetString("G", "none", out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(GPrefManagerTest, SamePriorityReplacesAndDeletesTheOwnedModule) {
    std::vector<std::string> log;
    GPrefManager::AddModule(-3, new Probe(&log, "first"), true);
    Probe borrowed(&log, "borrowed");
    GPrefManager::AddModule(-3, &borrowed, false);
    EXPECT_EQ(log, std::vector<std::string>{"deleted first"});
    EXPECT_EQ(GPrefManager::GetModule(-3), &borrowed);
    GPrefManager::AddModule(-3, new Probe(&log, "second"), true);
    EXPECT_EQ(log, std::vector<std::string>{"deleted first"});  // borrowed stays
    GPrefManager::RemoveModule(-3);
    EXPECT_EQ(log, (std::vector<std::string>{"deleted first", "deleted second"}));
    EXPECT_EQ(GPrefManager::GetModule(-3), nullptr);
    GPrefManager::RemoveModule(-3);
}

TEST_F(GPrefManagerTest, SharedGroupsLiveInTheSharedModuleAlone) {
    AddAll();
    user->Set("Dialog", "userOnly", GString("u"));
    machine->Set("Dialog", "machineOnly", GString("m"));
    machine->Set("Dialog", "both", GString("machine"));
    user->Set("Dialog", "both", GString("user"));
    shared->Set("Dialog", "sharedOnly", GString("s"));
    EXPECT_FALSE(GPrefManager::IsShared("Dialog"));

    ASSERT_TRUE(GPrefManager::SetShared(GPrefManager::kUser, "Dialog", true));
    EXPECT_TRUE(GPrefManager::IsShared("Dialog"));
    EXPECT_EQ(user->Get("PrefSharing", "Dialog"), GString("true"));
    // The keys the shared module lacked were copied, the user's value first.
    EXPECT_EQ(shared->Get("Dialog", "userOnly"), GString("u"));
    EXPECT_EQ(shared->Get("Dialog", "machineOnly"), GString("m"));
    EXPECT_EQ(shared->Get("Dialog", "both"), GString("user"));

    // A later key of the user's file is not seen through the shared group.
    user->Set("Dialog", "later", GString("x"));
    EXPECT_TRUE(GPrefManager::GetString("Dialog", "later").IsEmpty());
    EXPECT_EQ(GPrefManager::GetUnsharedString("Dialog", "later"), GString("x"));

    // User-level writes go to the shared module; machine-level ones do not.
    EXPECT_TRUE(GPrefManager::SetString(GPrefManager::kUser, "Dialog", "w", "3"));
    EXPECT_EQ(shared->Get("Dialog", "w"), GString("3"));
    EXPECT_FALSE(user->Has("Dialog", "w"));
    EXPECT_TRUE(GPrefManager::SetString(GPrefManager::kMachine, "Dialog", "w", "4"));
    EXPECT_EQ(machine->Get("Dialog", "w"), GString("4"));
    EXPECT_EQ(GPrefManager::GetString("Dialog", "w"), GString("3"));

    // "PrefSharing" itself is never shared.
    user->Set("PrefSharing", "PrefSharing", GString("true"));
    EXPECT_FALSE(GPrefManager::IsShared("PrefSharing"));
    // Only "true" shares.
    user->Set("PrefSharing", "Other", GString("True"));
    EXPECT_FALSE(GPrefManager::IsShared("Other"));
}

TEST_F(GPrefManagerTest, MissingModulesReadAsAbsentAndRefuseWrites) {
    // Nothing registered at all.
    EXPECT_TRUE(GPrefManager::GetString("G", "k").IsEmpty());
    EXPECT_FALSE(GPrefManager::SetString(GPrefManager::kUser, "G", "k", "v"));
    EXPECT_FALSE(GPrefManager::SetBool(-7, "G", "k", true));
    EXPECT_FALSE(GPrefManager::SetShared(GPrefManager::kUser, "G", true));
    EXPECT_FALSE(GPrefManager::SetDefault(GPrefManager::kUser, "G", "k", GString("v")));
    EXPECT_FALSE(GPrefManager::HasIn(GPrefManager::kShared, "G", "k"));
    EXPECT_TRUE(GPrefManager::GetFrom(GPrefManager::kShared, "G", "k").IsEmpty());
    GArray<GBuffer> groups;
    EXPECT_FALSE(GPrefManager::GetGroupsOf(GPrefManager::kShared, groups));
    EXPECT_FALSE(GPrefManager::RemoveFrom(GPrefManager::kShared, "G", "k"));
    EXPECT_FALSE(GPrefManager::RemoveGroupFrom(GPrefManager::kShared, "G"));

    // A shared group without a shared module: absent keys, refused writes.
    auto* user = new GPrefMemoryModule();
    GPrefManager::AddModule(GPrefManager::kUser, user, true);
    user->Set("G", "k", GString("user"));
    EXPECT_TRUE(GPrefManager::SetShared(GPrefManager::kUser, "G", true));
    EXPECT_TRUE(GPrefManager::GetString("G", "k").IsEmpty());
    EXPECT_EQ(GPrefManager::GetLong("G", "k"), 0);
    EXPECT_FALSE(GPrefManager::SetString(GPrefManager::kUser, "G", "k", "new"));
    EXPECT_FALSE(GPrefManager::SetStringPermanent(GPrefManager::kUser, "G", "k", GString("new")));
    EXPECT_EQ(user->Get("G", "k"), GString("user"));
    GPrefManager::ReloadAll();
}

TEST_F(GPrefManagerTest, TypedValuesReadBackAndConvertAsSpecified) {
    AddAll();
    const int32_t u = GPrefManager::kUser;
    struct BoolCase {
        const char* text;
        bool value;
    };
    for (BoolCase c :
         {BoolCase{"true", true}, {"True", false}, {"1", false}, {"false", false}, {"", false}}) {
        user->Set("T", "b", GString(c.text));
        bool out = !c.value;
        EXPECT_EQ(GPrefManager::GetBool("T", "b", out), c.value) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    EXPECT_TRUE(GPrefManager::SetBool(u, "T", "b", true));
    EXPECT_EQ(user->Get("T", "b"), GString("true"));

    EXPECT_TRUE(GPrefManager::SetInt(u, "T", "i", -42));
    EXPECT_EQ(user->Get("T", "i"), GString("-42"));
    int32_t small = 0;
    EXPECT_EQ(GPrefManager::GetLong("T", "i", small), -42);
    EXPECT_EQ(small, -42);
    EXPECT_EQ(GPrefManager::GetLong("T", "absent"), 0);

    EXPECT_TRUE(GPrefManager::SetDouble(u, "T", "d", 2.5));
    EXPECT_DOUBLE_EQ(GPrefManager::GetDouble("T", "d"), 2.5);
    EXPECT_DOUBLE_EQ(GPrefManager::GetDouble("T", "absent"), 0.0);

    GDateValue date(14, 3, 2024, 9, 30, 15, 0, 0, 0);
    EXPECT_TRUE(GPrefManager::SetDate(u, "T", "date", date));
    EXPECT_EQ(user->Get("T", "date"), GString("D:20240314093015Z"));
    GDateValue back;
    EXPECT_TRUE(GPrefManager::GetDate("T", "date", back));
    GBuffer text;
    back.ToPDFString(text);
    EXPECT_EQ(text, GBuffer("D:20240314093015Z"));
    GDateValue untouched(1, 1, 2000, 0, 0, 0, 0, 0, 0);
    user->Set("T", "bad", GString("yesterday"));
    EXPECT_FALSE(GPrefManager::GetDate("T", "bad", untouched));
    EXPECT_FALSE(GPrefManager::GetDate("T", "absent", untouched));
    untouched.ToPDFString(text);
    EXPECT_EQ(text, GBuffer("D:20000101000000Z"));
    // The first form falls back to now.
    GDateValue now = GPrefManager::GetDate("T", "absent");
    now.ToPDFString(text);
    EXPECT_NE(text, GBuffer("D:19800101000000+01'00'"));

    EXPECT_TRUE(GPrefManager::SetEncryptedString(u, "T", "secret", GString::FromUTF8("pa\xC3\x9F")));
    EXPECT_NE(user->Get("T", "secret"), GString::FromUTF8("pa\xC3\x9F"));
    EXPECT_EQ(GPrefManager::GetEncryptedString("T", "secret"), GString::FromUTF8("pa\xC3\x9F"));
    EXPECT_TRUE(GPrefManager::SetEncryptedInt(u, "T", "pin", 1234));
    EXPECT_EQ(GPrefManager::GetEncryptedLong("T", "pin"), 1234);
    EXPECT_TRUE(GPrefManager::GetEncryptedString("T", "absent").IsEmpty());
}

TEST_F(GPrefManagerTest, PathsGoThroughTheTranslators) {
    AddAll();
    EXPECT_TRUE(GPrefManager::SetPath(GPrefManager::kUser, "P", "p", GPathName("/a/b")));
    EXPECT_EQ(user->Get("P", "p"), GString("/a/b"));
    GPrefManager::AddTranslator(std::make_unique<Prefixer>());
    EXPECT_TRUE(GPrefManager::HasTranslator(GPrefManager::kPathValues));
    EXPECT_FALSE(GPrefManager::HasTranslator(2));
    EXPECT_TRUE(GPrefManager::SetPath(GPrefManager::kUser, "P", "p", GPathName("/c/d")));
    EXPECT_EQ(user->Get("P", "p"), GString("@/c/d"));
    EXPECT_EQ(GPrefManager::GetPath("P", "p"), GPathName("/c/d"));
    EXPECT_TRUE(GPrefManager::GetPath("P", "absent").IsEmpty());
}

TEST_F(GPrefManagerTest, DefaultsTransactionsAndMerges) {
    AddAll();
    EXPECT_TRUE(GPrefManager::SetDefault(GPrefManager::kUser, "G", "k", GString("first")));
    EXPECT_FALSE(GPrefManager::SetDefault(GPrefManager::kUser, "G", "k", GString("second")));
    EXPECT_EQ(user->Get("G", "k"), GString("first"));

    GPrefManager::FlushAll();
    EXPECT_FALSE(GPrefManager::IsDirty());
    GPrefManager::BeginTransaction();
    GPrefManager::SetString(GPrefManager::kUser, "G", "k", "changed");
    GPrefManager::SetString(GPrefManager::kMachine, "G", "m", "new");
    EXPECT_TRUE(GPrefManager::IsDirty());
    GPrefManager::EndTransaction(false);
    EXPECT_EQ(GPrefManager::GetString("G", "k"), GString("first"));
    EXPECT_FALSE(GPrefManager::HasIn(GPrefManager::kMachine, "G", "m"));
    EXPECT_FALSE(GPrefManager::IsDirty());

    GPrefMemoryModule extra;
    extra.Set("X", "x", GString("1"));
    GArray<GPrefManager::ModuleEntry> merges;
    merges.Append({GPrefManager::kMachine, &extra});
    merges.Append({-9, &extra});
    GPrefManager::MergeModules(merges);
    EXPECT_EQ(machine->Get("X", "x"), GString("1"));

    EXPECT_TRUE(GPrefManager::RemoveFrom(GPrefManager::kMachine, "X", "x"));
    EXPECT_FALSE(GPrefManager::HasIn(GPrefManager::kMachine, "X", "x"));
    EXPECT_TRUE(GPrefManager::RemoveGroupFrom(GPrefManager::kUser, "G"));
    EXPECT_TRUE(GPrefManager::GetString("G", "k").IsEmpty());
}

TEST_F(GPrefManagerTest, ReloadAppliesTheSharingAgain) {
    AddAll();
    user->Set("PrefSharing", "S", GString("true"));
    user->Set("S", "k", GString("v"));
    user->Save();  // the probe's saved groups are what Reload brings back
    EXPECT_FALSE(shared->Has("S", "k"));
    GPrefManager::ReloadAll();
    EXPECT_EQ(shared->Get("S", "k"), GString("v"));
    EXPECT_EQ(GPrefManager::GetString("S", "k"), GString("v"));
}

TEST_F(GPrefManagerTest, TerminateFlushesAndDeletesEverythingEvenWhenASaveFails) {
    std::vector<std::string> log;
    auto* failing = new Probe(&log, "failing");
    failing->failSave = true;
    GPrefManager::AddModule(-3, failing, true);
    GPrefManager::AddModule(-4, new Probe(&log, "other"), true);
    EXPECT_EQ(filetest::CodeOf([] { GPrefManager::Terminate(); }), GExceptionCode::kWriteFailed);
    EXPECT_EQ(log,
              (std::vector<std::string>{"saved failing", "saved other", "deleted failing", "deleted other"}));
    EXPECT_EQ(GPrefManager::GetModule(-3), nullptr);
    EXPECT_EQ(GPrefManager::GetDefaultEncoding(), nullptr);
}

TEST_F(GPrefManagerTest, StandardModulesLiveInTheirFolders) {
    filetest::TempFolder user;
    filetest::TempFolder machine;
    GFileSystem::SetSpecialFolder(GFileSystem::kUserPrefsFolder, user.Path("Orvanta Prefs Folder"));
    GFileSystem::SetSpecialFolder(GFileSystem::kLocalPrefsFolder, machine.Path("Orvanta Prefs Folder"));
    GPrefManager::AddStandardModules(GString("Tool"), 15);
    ASSERT_NE(GPrefManager::GetModule(-2), nullptr);
    ASSERT_NE(GPrefManager::GetModule(-3), nullptr);
    ASSERT_NE(GPrefManager::GetModule(-4), nullptr);
    ASSERT_NE(GPrefManager::GetModule(-5), nullptr);
    GPrefManager::SetString(-2, "A", "k", "shared");
    GPrefManager::SetString(-3, "A", "k", "user");
    GPrefManager::SetString(-4, "A", "k", "machine");
    GPrefManager::FlushAll();
    EXPECT_TRUE(filetest::Exists(user.Native("Orvanta Prefs Folder/Tool.uprefs")));
    EXPECT_TRUE(filetest::Exists(user.Native("Orvanta Prefs Folder/Orvanta.uprefs")));
    EXPECT_TRUE(filetest::Exists(user.Native("Orvanta Prefs Folder/Orvanta.uprefslock")));
    EXPECT_TRUE(filetest::Exists(machine.Native("Orvanta Prefs Folder/Tool.sprefs")));

    // A second start reads them back.
    Reset();
    GPrefManager::AddStandardModules(GString("Tool"), 15);
    EXPECT_EQ(GPrefManager::GetFrom(-2, "A", "k"), GString("shared"));
    EXPECT_EQ(GPrefManager::GetString("A", "k"), GString("user"));
    GPrefManager::RemoveModule(-3);
    EXPECT_EQ(GPrefManager::GetString("A", "k"), GString("machine"));
    Reset();
    GFileSystem::RemoveSpecialFolder(GFileSystem::kUserPrefsFolder);
    GFileSystem::RemoveSpecialFolder(GFileSystem::kLocalPrefsFolder);
}

}  // namespace
