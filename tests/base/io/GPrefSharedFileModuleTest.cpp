#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "LockTestSupport.h"
#include "base/io/GEncoding.h"
#include "base/io/GLockFile.h"
#include "base/io/GPrefSharedFileModule.h"
#include "support/FileTestSupport.h"
#include "support/ThreadTestSupport.h"

namespace {

class GPrefSharedFileModuleTest : public testing::Test {
protected:
    filetest::TempFolder folder;
    GPathName Path() const { return folder.Path("Orvanta Prefs Folder/Orvanta.uprefs"); }
    std::string Native(const char* name) const {
        return folder.Native(std::string("Orvanta Prefs Folder/") + name);
    }
};

TEST_F(GPrefSharedFileModuleTest, LockFileSitsBesideWithLockAfterTheExtension) {
    EXPECT_EQ(GPrefSharedFileModule::LockPathOf(GPathName("/p/Orvanta.uprefs")),
              GPathName("/p/Orvanta.uprefslock"));
}

TEST_F(GPrefSharedFileModuleTest, NothingIsMadeUntilSomethingChanges) {
    GPrefSharedFileModule module(Path(), GEncoding::GetUnicode());
    EXPECT_EQ(module.GetGroupTable().GetCount(), 0);
    module.Flush();
    EXPECT_FALSE(filetest::Exists(folder.Native("Orvanta Prefs Folder")));

    module.Set("Shared", "k", GString("v"));
    module.Flush();
    EXPECT_TRUE(filetest::Exists(Native("Orvanta.uprefs")));
    EXPECT_TRUE(filetest::Exists(Native("Orvanta.uprefslock")));
    EXPECT_FALSE(module.IsDirty());
    EXPECT_EQ(filetest::ReadFile(Native("Orvanta.uprefs")).substr(0, 2), "\xFF\xFE");

    // Another module on the same file (another application) reads it.
    GPrefSharedFileModule other(Path(), GEncoding::GetUnicode());
    EXPECT_EQ(other.Get("Shared", "k"), GString("v"));
    other.Set("Shared", "k", GString("w"));
    other.Flush();
    module.Reload();
    EXPECT_EQ(module.Get("Shared", "k"), GString("w"));
}

TEST_F(GPrefSharedFileModuleTest, ASavingThreadWaitsWhileAnotherProcessReads) {
    GPrefSharedFileModule module(Path(), GEncoding::GetUnicode());
    module.Set("Shared", "k", GString("first"));
    module.Flush();
    const std::string before = filetest::ReadFile(Native("Orvanta.uprefs"));

    locktest::OtherProcess reader(GPrefSharedFileModule::LockPathOf(Path()), GLockFileImp::kShared);
    ASSERT_EQ(reader.Answer(), 'L');
    module.Set("Shared", "k", GString("second"));
    std::atomic<bool> saved{false};
    threadtest::Mark saving;
    std::latch marked(1);
    std::thread saver([&] {
        saving = threadtest::Mark::Here();
        marked.count_down();
        module.Flush();
        saved = true;
    });
    marked.wait();
    // Asleep: waiting for the lock the reader holds.
    EXPECT_TRUE(threadtest::WaitUntilAsleep(saving));
    EXPECT_FALSE(saved.load());
    EXPECT_EQ(filetest::ReadFile(Native("Orvanta.uprefs")), before);
    reader.Release();
    saver.join();
    EXPECT_TRUE(saved.load());
    GPrefSharedFileModule back(Path(), GEncoding::GetUnicode());
    EXPECT_EQ(back.Get("Shared", "k"), GString("second"));
}

TEST_F(GPrefSharedFileModuleTest, DamagedFileKeepsTheGroupsBeforeTheDamage) {
    filetest::MakeFolder(folder.Native("Orvanta Prefs Folder"));
    // UTF-8 with its mark this time: the mark decides the encoding.
    filetest::WriteFile(Native("Orvanta.uprefs"),
                        "\xEF\xBB\xBF#BEGINPREFS\n\"A\"\n#BEGINDICT\n\"k\" "
                        "\"caf\xC3\xA9\"\n#ENDDICT\n\"B\"\n#BEGINDICT\n\"k\"");
    GPrefSharedFileModule module(Path(), GEncoding::GetUnicode());
    EXPECT_EQ(module.Get("A", "k"), GString::FromUTF8("caf\xC3\xA9"));
    EXPECT_FALSE(module.Has("B", "k"));
}

}  // namespace
