#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/platform/PHeldFile.h"
#include "support/FileTestSupport.h"

using namespace filetest;

namespace {

class PHeldFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsValid());
        MakePrivate("held");
        MakePrivate("other");
        WriteFile(temp.Native("shared"), "shared");
        ASSERT_EQ(::chmod(temp.Native("shared").c_str(), 0640), 0);
        MakeFolder(temp.Native("folder"));
        MakeLink(temp.Native("held"), temp.Native("to-held"));
        // A private FIFO with no writer: refused at once, not waited on.
        ASSERT_EQ(::mkfifo(temp.Native("fifo").c_str(), 0600), 0);
    }
    void MakePrivate(const std::string& name) {
        WriteFile(temp.Native(name), name);
        ASSERT_EQ(::chmod(temp.Native(name).c_str(), 0600), 0);
    }
    std::string Native(const std::string& name) const { return temp.Native(name); }
    TempFolder temp{"/tmp", "heldfile"};
};

// Only a private regular file, not reached through a final link, is held;
// a refusal keeps the file held so far.
TEST_F(PHeldFileTest, HoldsOnlyAPrivateRegularFile) {
    struct Case {
        const char* name;
        bool held;
    };
    const Case cases[] = {{"held", true},     {"shared", false},  {"folder", false},
                          {"to-held", false}, {"missing", false}, {"fifo", false}};
    for (const Case& c : cases) {
        PHeldFile file;
        EXPECT_EQ(file.Hold(Native(c.name).c_str()), c.held) << c.name;
        EXPECT_EQ(file.IsHeld(), c.held) << c.name;
    }
    PHeldFile file;
    EXPECT_FALSE(file.Hold(nullptr));
    ASSERT_TRUE(file.Hold(Native("held").c_str()));
    EXPECT_FALSE(file.Hold(Native("shared").c_str()));
    EXPECT_TRUE(file.IsAt(Native("held").c_str()));
    file.Release();
    EXPECT_FALSE(file.IsHeld());
    EXPECT_FALSE(file.IsAt(Native("held").c_str()));
}

// The held file is the very file: not a link to it, not another file
// renamed into its place, and it is removed only while it is at the name.
TEST_F(PHeldFileTest, TellsTheVeryFileByIdentity) {
    PHeldFile file;
    ASSERT_TRUE(file.Hold(Native("held").c_str()));
    EXPECT_TRUE(file.IsAt(Native("held").c_str()));
    EXPECT_FALSE(file.IsAt(Native("to-held").c_str()));
    EXPECT_FALSE(file.IsAt(Native("other").c_str()));
    EXPECT_FALSE(file.IsAt(nullptr));

    ASSERT_EQ(std::rename(Native("held").c_str(), Native("moved").c_str()), 0);
    ASSERT_EQ(std::rename(Native("other").c_str(), Native("held").c_str()), 0);
    EXPECT_FALSE(file.IsAt(Native("held").c_str()));
    EXPECT_TRUE(file.IsAt(Native("moved").c_str()));
    EXPECT_FALSE(file.RemoveIfAt(Native("held").c_str()));
    EXPECT_EQ(ReadFile(Native("held")), "other");

    EXPECT_TRUE(file.RemoveIfAt(Native("moved").c_str()));
    EXPECT_FALSE(Exists(Native("moved")));
    EXPECT_TRUE(file.IsHeld());
}

}  // namespace
