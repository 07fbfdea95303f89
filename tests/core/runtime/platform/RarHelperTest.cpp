#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "Rar4Builder.h"
#include "core/runtime/platform/RarHelper.h"
#include "support/FileHandlerTestSupport.h"

namespace {

using namespace fhtest;
using rar4::Entry;

class RarHelperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }

    // Writes the archive and extracts it into "out".
    bool Extract(const std::string& bytes, const QString& password = QString()) {
        WriteFile(folder.Native("a.rar"), bytes);
        return RarHelper::extractFiles(Q(folder.Native("a.rar")), Q(out()), password);
    }
    std::string out() const { return folder.Native("out"); }

    TempFolder folder{"/tmp", "rar"};
};

TEST_F(RarHelperTest, ExtractsFilesAndFolders) {
    const std::string binary("\x00\x01\xff\x7f zero", 9);
    const std::string bytes = rar4::Archive({{"docs", "", Entry::Folder},
                                             {"docs/a.txt", "alpha\n"},
                                             {"docs/sub/deep.txt", "deep"},
                                             {"top.bin", binary},
                                             {"empty", ""},
                                             {"docs/link", "a.txt", Entry::Link}});
    ASSERT_TRUE(Extract(bytes));
    EXPECT_EQ(Names(out()), (QStringList{"docs", "empty", "top.bin"}));
    EXPECT_EQ(ReadFile(out() + "/docs/a.txt"), "alpha\n");
    EXPECT_EQ(ReadFile(out() + "/docs/sub/deep.txt"), "deep");
    EXPECT_EQ(ReadFile(out() + "/top.bin"), binary);
    EXPECT_EQ(ReadFile(out() + "/empty"), "");
    EXPECT_EQ(ReadFile(out() + "/docs/link"), "alpha\n");
    // Nothing else beside the destination.
    EXPECT_EQ(Names(folder.Native()), (QStringList{"a.rar", "out"}));
}

TEST_F(RarHelperTest, ReplacesItemsOfTheSameNameAndKeepsTheRest) {
    MakeFolder(out());
    MakeFolder(out() + "/docs");
    WriteFile(out() + "/docs/a.txt", "old");
    WriteFile(out() + "/mine.txt", "mine");
    ASSERT_TRUE(Extract(rar4::Archive({{"docs/a.txt", "new"}, {"b.txt", "b"}})));
    EXPECT_EQ(ReadFile(out() + "/docs/a.txt"), "new");
    EXPECT_EQ(ReadFile(out() + "/mine.txt"), "mine");
    EXPECT_EQ(ReadFile(out() + "/b.txt"), "b");
    EXPECT_EQ(Names(out()), (QStringList{"b.txt", "docs", "mine.txt"}));
}

// A traversing entry anywhere in the archive refuses all of it: nothing is
// written, not even the entries before it, and a destination made for the
// call goes again.
TEST_F(RarHelperTest, RefusesEntriesThatLeaveTheDestination) {
    struct Case {
        const char* what;
        Entry entry;
    };
    const Case cases[] = {
        {"parent step", {"../evil.txt", "x"}},
        {"inner parent steps", {"docs/../../evil.txt", "x"}},
        {"parent step with backslashes", {"..\\evil.txt", "x"}},
        {"absolute path", {"/tmp/evil.txt", "x"}},
        {"link to a parent", {"docs/up", "../..", Entry::Link}},
        {"link to an absolute path", {"etc", "/etc", Entry::Link}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Extract(rar4::Archive({{"first.txt", "1"}, c.entry, {"last.txt", "2"}})));
        EXPECT_FALSE(Exists(out()));
        EXPECT_EQ(Names(folder.Native()), (QStringList{"a.rar"}));
        EXPECT_FALSE(Exists("/tmp/evil.txt"));

        MakeFolder(out());
        EXPECT_FALSE(Extract(rar4::Archive({{"first.txt", "1"}, c.entry})));
        EXPECT_TRUE(Names(out()).isEmpty()) << Names(out()).join(',').toStdString();
        ASSERT_EQ(::rmdir(out().c_str()), 0);
    }
}

TEST_F(RarHelperTest, LinksThatStayInsideAreKept) {
    ASSERT_TRUE(Extract(rar4::Archive({{"a/b/file", "f"}, {"a/b/up", "../../a/b/file", Entry::Link}})));
    EXPECT_EQ(ReadFile(out() + "/a/b/up"), "f");
}

// Each link is safe on its own, but resolved through the others on disk the
// chain leads out: the archive is refused whole. A chain that stays inside,
// or leads to a name that does not exist yet, is kept.
TEST_F(RarHelperTest, RefusesLinkChainsThatLeaveTheDestination) {
    const std::string deep = "a/b/c/d/e/f/g/h";
    const std::string up8 = "../../../../../../../..";
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {"link to a link to the root",
         {{deep, "", Entry::Folder},
          {deep + "/l1", up8, Entry::Link},
          {"l2", deep + "/l1/" + up8 + "/etc", Entry::Link}}},
        {"link to a parent through a link in a folder",
         {{"x/y", "", Entry::Folder},
          {"x/y/up", "..", Entry::Link},
          {"x/out", "y/up/../../..", Entry::Link}}},
        {"loop", {{"p", "q", Entry::Link}, {"q", "p", Entry::Link}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Extract(rar4::Archive(c.entries)));
        EXPECT_EQ(Names(folder.Native()), (QStringList{"a.rar"}));
    }

    ASSERT_TRUE(Extract(rar4::Archive({{deep + "/file", "f"},
                                       {deep + "/l1", up8, Entry::Link},
                                       {"l2", deep + "/l1/" + deep + "/file", Entry::Link},
                                       {"l3", deep + "/l1/later", Entry::Link}})));
    EXPECT_EQ(ReadFile(out() + "/l2"), "f");
    EXPECT_EQ(Names(out()), (QStringList{"a", "l2", "l3"}));
}

// The caps on bytes and entries refuse an archive bomb whole; an archive
// right at the caps passes.
TEST_F(RarHelperTest, ArchivesBeyondTheCapsLeaveNothing) {
    struct Restore {
        ~Restore() { RarHelper::SetLimits(0, 0); }
    } restore;
    EXPECT_EQ(RarHelper::GetMaxBytes(), RarHelper::kDefaultMaxBytes);
    EXPECT_EQ(RarHelper::GetMaxEntries(), RarHelper::kDefaultMaxEntries);
    RarHelper::SetLimits(1000, 10);

    std::vector<Entry> many;
    for (int i = 0; i < 11; ++i) many.push_back({"f" + std::to_string(i), "x"});
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {"one entry too large", {{"big", std::string(1001, 'b')}}},
        {"too many bytes together", {{"one", std::string(600, '1')}, {"two", std::string(600, '2')}}},
        {"too many entries", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Extract(rar4::Archive(c.entries)));
        EXPECT_EQ(Names(folder.Native()), (QStringList{"a.rar"}));
    }
    many.pop_back();
    many.back().data = std::string(991, 'x');
    ASSERT_TRUE(Extract(rar4::Archive(many)));
    EXPECT_EQ(Names(out()).size(), 10);
}

// A damaged archive leaves nothing under any final name, the entries read
// clean before the damage included.
TEST_F(RarHelperTest, DamagedArchivesLeaveNothing) {
    const std::vector<Entry> entries = {{"good.txt", "good"}, {"bad.txt", "0123456789"}};
    const std::string bytes = rar4::Archive(entries);
    const size_t data = bytes.rfind("0123456789");
    ASSERT_NE(data, std::string::npos);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badHeader = bytes;
    badHeader[data - 3] ^= 0x01;  // in the second name
    // (The packaged reader does not check the CRC of stored data.)
    std::vector<Case> cases = {{"header CRC", badHeader},
                               {"cut in the data", bytes.substr(0, data + 4)},
                               {"cut in a header", bytes.substr(0, data - 10)},
                               {"not an archive", "plain text, no marker"},
                               {"empty file", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Extract(c.bytes));
        EXPECT_EQ(Names(folder.Native()), (QStringList{"a.rar"}));
    }
}

TEST_F(RarHelperTest, EncryptedEntriesFailWhateverThePassword) {
    Entry secret{"secret.txt", "ciphertext", Entry::File, 0x04};
    for (const QString& password : {QString(), QString("right")}) {
        EXPECT_FALSE(Extract(rar4::Archive({secret}), password));
        EXPECT_EQ(Names(folder.Native()), (QStringList{"a.rar"}));
    }
}

TEST_F(RarHelperTest, MissingArchiveCreatesNothing) {
    EXPECT_FALSE(RarHelper::extractFiles(Q(folder.Native("none.rar")), Q(out() + "/x"), QString()));
    EXPECT_TRUE(Names(folder.Native()).isEmpty());
}

}  // namespace
