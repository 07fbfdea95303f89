#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmAcquiredFile.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmPaths.h"
#include "presets/database/GfmReadOnlyFiles.h"
#include "support/FileTestSupport.h"

using namespace presettest;
using filetest::Names;
using filetest::P;

namespace {

using Acquired = GfmAcquiredFileT<TestPresetFile>;

// "tmpAcquiredFile_" and seven digits, ".tmp".
bool IsWorkingName(const std::string& name) {
    const std::string head = "tmpAcquiredFile_";
    if (name.size() != head.size() + 7 + 4 || name.compare(0, head.size(), head) != 0) return false;
    for (size_t i = head.size(); i < head.size() + 7; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::string PresetText(const std::string& name, const std::string& payload) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>" +
           name + "</Name><Payload>" + payload + "</Payload></TestPreset>\n";
}

// A private temporary folder of the test's own, and a folder for originals.
class AcquiredFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsValid() && work.IsValid());
        saved = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, temp.Path());
        TestPresetFile::failSaves = false;
    }
    void TearDown() override {
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, saved);
        GFileSystem::SetAccessCheck(nullptr);
        TestPresetFile::failSaves = false;
    }

    // An acquired file whose preset is read from the working copy.
    std::unique_ptr<Acquired> AcquireOf(const std::string& native) {
        auto acquired = std::make_unique<Acquired>(P(native));
        acquired->SetPresetFile(std::make_unique<TestPresetFile>(acquired->GetWorkingPath(), false));
        return acquired;
    }

    filetest::TempFolder temp{"/tmp", "acquired-temp"};
    filetest::TempFolder work{"/tmp", "acquired-work"};
    GPathName saved;
};

}  // namespace

// A process that ends without the engine's stop (an empty applied set is
// acquired at every start) takes its working copies with it.
TEST_F(AcquiredFileTest, WorkingCopiesGoWhenTheProcessExits) {
    const std::string original = work.Native("Proof.xml");
    filetest::WriteFile(original, PresetText("Proof", "one"));
    EXPECT_EXIT(
        {
            Acquired empty{GPathName()};
            auto copy = AcquireOf(original);
            const bool made = filetest::Exists(filetest::NativeOf(empty.GetWorkingPath())) &&
                              filetest::Exists(filetest::NativeOf(copy->GetWorkingPath()));
            std::exit(made ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(Names(temp.Native()).empty());
    EXPECT_EQ(Names(work.Native()), std::vector<std::string>{"Proof.xml"});
}

TEST_F(AcquiredFileTest, WorkingCopiesArePrivateAndRandomlyNamed) {
    const std::string original = work.Native("Proof.xml");
    filetest::WriteFile(original, PresetText("Proof", "one"));
    auto first = AcquireOf(original);
    auto second = AcquireOf(original);
    const std::string a = filetest::NativeOf(first->GetWorkingPath());
    const std::string b = filetest::NativeOf(second->GetWorkingPath());
    EXPECT_NE(a, b);
    for (const std::string& path : {a, b}) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), temp.Native());
        EXPECT_TRUE(IsWorkingName(std::filesystem::path(path).filename().string())) << path;
        EXPECT_EQ(filetest::ModeOf(path) & 0777, 0600u);
        EXPECT_EQ(filetest::ReadFile(path), PresetText("Proof", "one"));
    }
    ASSERT_TRUE(first->IsValid());
    GString name;
    first->GetProperties().GetName(name);
    EXPECT_EQ(Utf8(name), "Proof");
    first.reset();
    second.reset();
    EXPECT_TRUE(Names(temp.Native()).empty());
}

TEST_F(AcquiredFileTest, CommitsOnlyOnCommit) {
    const std::string original = work.Native("Proof.xml");
    filetest::WriteFile(original, PresetText("Proof", "one"));
    {
        auto acquired = AcquireOf(original);
        acquired->GetProperties().SetName(GString("Changed"));
        ASSERT_TRUE(acquired->GetFile()->Save());  // into the working copy only
        EXPECT_EQ(filetest::ReadFile(original), PresetText("Proof", "one"));
    }
    EXPECT_EQ(filetest::ReadFile(original), PresetText("Proof", "one"));
    EXPECT_TRUE(Names(temp.Native()).empty());

    auto acquired = AcquireOf(original);
    acquired->GetProperties().SetName(GString("Committed"));
    ASSERT_TRUE(acquired->Commit());
    TestPreset back;
    back.LoadFromFile(P(original));
    GString name;
    back.GetName(name);
    EXPECT_EQ(Utf8(name), "Committed");
    EXPECT_EQ(Names(work.Native()), (std::vector<std::string>{"Proof.xml"}));  // no stray files
}

TEST_F(AcquiredFileTest, MissingOriginalStartsEmptyAndCommitCreatesIt) {
    const std::string original = work.Native("New.xml");
    Acquired acquired(P(original));
    EXPECT_EQ(filetest::ReadFile(filetest::NativeOf(acquired.GetWorkingPath())), "");
    acquired.SetPresetFile(std::make_unique<TestPresetFile>(acquired.GetWorkingPath(), true));
    acquired.GetProperties().SetName(GString("Fresh"));
    ASSERT_TRUE(acquired.Commit());
    EXPECT_TRUE(filetest::Exists(original));
}

// An original that is no regular file is refused at once, leaving no
// working copy: a FIFO without a writer is not waited on, a device is not
// copied without end.
TEST_F(AcquiredFileTest, OriginalThatIsNoRegularFileIsRefused) {
    const std::string fifo = work.Native("Pipe.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& original : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(original);
        EXPECT_THROW(Acquired{P(original)}, GException);
        EXPECT_TRUE(Names(temp.Native()).empty());
    }
}

TEST_F(AcquiredFileTest, SetOriginalPathRedirectsTheCommit) {
    const std::string first = work.Native("A.xml");
    const std::string second = work.Native("B.xml");
    filetest::WriteFile(first, PresetText("A", "a"));
    auto acquired = AcquireOf(first);
    acquired->SetOriginalPath(P(second));
    ASSERT_TRUE(acquired->Commit());
    EXPECT_EQ(filetest::ReadFile(first), PresetText("A", "a"));
    EXPECT_TRUE(filetest::Exists(second));
}

TEST_F(AcquiredFileTest, CommitAsNewWritesBesideTheOriginal) {
    const std::string original = work.Native("Xmas.xml");
    filetest::WriteFile(original, PresetText("Xmas", "x"));
    auto acquired = AcquireOf(original);
    ASSERT_TRUE(acquired->CommitAsNew());
    EXPECT_EQ(filetest::NativeOf(acquired->GetOriginalPath()), work.Native("Xmas (2).xml"));
    acquired->SetOriginalPath(P(original));
    ASSERT_TRUE(acquired->CommitAsNew());
    EXPECT_EQ(filetest::NativeOf(acquired->GetOriginalPath()), work.Native("Xmas (3).xml"));
    EXPECT_EQ(Names(work.Native()), (std::vector<std::string>{"Xmas (2).xml", "Xmas (3).xml", "Xmas.xml"}));
    EXPECT_EQ(filetest::ReadFile(original), PresetText("Xmas", "x"));
    // Without a file at the original path, the copy goes there.
    acquired->SetOriginalPath(P(work.Native("Other.xml")));
    ASSERT_TRUE(acquired->CommitAsNew());
    EXPECT_EQ(filetest::NativeOf(acquired->GetOriginalPath()), work.Native("Other.xml"));
}

TEST_F(AcquiredFileTest, RefusedCommitsLeaveTheOriginal) {
    const std::string original = work.Native("Proof.xml");
    const std::string before = PresetText("Proof", "one");
    struct Case {
        const char* what;
        std::function<void(Acquired&)> arrange;
        std::function<void()> undo;
    };
    const std::vector<Case> cases = {
        {"read-only folder", [&](Acquired&) { GfmReadOnlyFiles::Get().SetReadOnly(work.Path(), true); },
         [&] { GfmReadOnlyFiles::Get().SetReadOnly(work.Path(), false); }},
        {"read-only file", [&](Acquired&) { GfmReadOnlyFiles::Get().SetReadOnly(P(original), true); },
         [&] { GfmReadOnlyFiles::Get().SetReadOnly(P(original), false); }},
        {"not writable",
         [&](Acquired&) {
             GFileSystem::SetAccessCheck([](const GPathName& path, int32_t right, bool answer) {
                 return right == 2 && path.GetName() == GString("Proof.xml") ? false : answer;
             });
         },
         [] { GFileSystem::SetAccessCheck(nullptr); }},
        {"save fails", [](Acquired&) { TestPresetFile::failSaves = true; },
         [] { TestPresetFile::failSaves = false; }},
        {"empty original", [](Acquired& a) { a.SetOriginalPath(GPathName()); }, [] {}},
    };
    for (const Case& c : cases) {
        filetest::WriteFile(original, before);
        auto acquired = AcquireOf(original);
        acquired->GetProperties().SetName(GString("Changed"));
        c.arrange(*acquired);
        EXPECT_FALSE(acquired->Commit()) << c.what;
        if (std::string(c.what) != "not writable") {
            EXPECT_FALSE(acquired->CommitAsNew()) << c.what;
        }
        c.undo();
        EXPECT_EQ(filetest::ReadFile(original), before) << c.what;
        EXPECT_EQ(Names(work.Native()), (std::vector<std::string>{"Proof.xml"})) << c.what;
    }
}

TEST_F(AcquiredFileTest, FailuresLeaveNothingBehind) {
    // A commit below a file (no folder can be made there) fails without a
    // trace.
    const std::string original = work.Native("Proof.xml");
    filetest::WriteFile(original, PresetText("Proof", "one"));
    auto acquired = AcquireOf(original);
    acquired->SetOriginalPath(P(original + "/Inner.xml"));
    EXPECT_FALSE(acquired->Commit());
    EXPECT_EQ(Names(work.Native()), (std::vector<std::string>{"Proof.xml"}));
    acquired.reset();
    EXPECT_TRUE(Names(temp.Native()).empty());

    // A temporary folder that cannot be made: the constructor throws.
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, P(original + "/sub"));
    EXPECT_THROW(Acquired bad(P(original)), GException);
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, temp.Path());
    EXPECT_TRUE(Names(temp.Native()).empty());
}

namespace {

class CountingClient : public GfmFileBaseFactoryClientT<TestPresetFile> {
public:
    explicit CountingClient(int* destroyed) : destroyed(destroyed) {}
    ~CountingClient() override { ++*destroyed; }

private:
    int* destroyed;
};

}  // namespace

TEST_F(AcquiredFileTest, FactoryClients) {
    GFileType* sets = GFileTypeRegistry::FindByID(42);
    GFileType* other = GFileTypeRegistry::FindByID(5);
    int destroyed = 0;
    GfmFileBaseFactory::RegisterClient(sets, std::make_unique<CountingClient>(&destroyed), true);
    GfmFileBaseFactory::RegisterClient(sets, std::make_unique<CountingClient>(&destroyed), true);
    EXPECT_EQ(destroyed, 1);
    GfmFileBaseFactory::RegisterClient(sets, std::make_unique<CountingClient>(&destroyed), false);
    EXPECT_EQ(destroyed, 2);  // a client overwritten without replace is not leaked
    GfmFileBaseFactoryClient* client = GfmFileBaseFactory::FindClient(sets);
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->IsFlagged());
    EXPECT_EQ(GfmFileBaseFactory::FindClient(other), nullptr);
    EXPECT_FALSE(client->CreateEntry(GPathName("/x"), sets, GfmCreateMode::Any));

    const std::string good = work.Native("Good.xml");
    const std::string bad = work.Native("Bad.xml");
    filetest::WriteFile(good, PresetText("Good", "g"));
    filetest::WriteFile(bad, "<Other><Version>2</Version></Other>");
    std::unique_ptr<GfmFile> loaded;
    EXPECT_EQ(client->Probe(P(good), sets, loaded), sets);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(client->Probe(P(good), other, loaded), nullptr);
    EXPECT_EQ(client->Probe(P(bad), sets, loaded), nullptr);
    EXPECT_FALSE(loaded->IsValid());

    auto acquired = GfmFileBaseFactory::Acquire(P(good), sets);
    ASSERT_TRUE(acquired);
    EXPECT_TRUE(acquired->IsValid());
    EXPECT_FALSE(GfmFileBaseFactory::Acquire(P(bad), sets));
    EXPECT_FALSE(GfmFileBaseFactory::Acquire(P(good), other));
    EXPECT_EQ(Names(temp.Native()).size(), 1u);  // only the good one's copy

    auto fresh = client->AcquireNew(sets);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->GetOriginalPath().IsEmpty());
    EXPECT_FALSE(fresh->Commit());
    fresh->SetOriginalPath(P(work.Native("Fresh.xml")));
    EXPECT_TRUE(fresh->Commit());
    acquired.reset();
    fresh.reset();
    EXPECT_TRUE(Names(temp.Native()).empty());
}

TEST(GfmReadOnlyFiles, FoldersAndTheirContents) {
    GfmReadOnlyFiles& set = GfmReadOnlyFiles::Get();
    EXPECT_FALSE(set.IsReadOnly(GPathName("/A/b.xml")));
    struct Observer : GObserverT<GPathName> {
        std::vector<std::string> heard;
        void Update(GSubjectT<GPathName>*, int32_t aspect, const GPathName& path) override {
            heard.push_back(std::to_string(aspect) + " " + Utf8(path.GetPathString()));
        }
    } observer;
    set.Attach(&observer, 0);
    set.SetReadOnly(GPathName("/A"), true);
    set.SetReadOnly(GPathName("/A/"), true);
    struct Case {
        const char* path;
        bool readOnly;
    };
    // Linux paths compare with case, so /a/B.XML is another file.
    const Case cases[] = {{"/A", true},  {"/A/b.xml", true},   {"/A/./b.xml", true}, {"/a/B.XML", false},
                          {"/a", false}, {"/AB/c.xml", false}, {"/", false},         {"/B/A", false}};
    for (const Case& c : cases) EXPECT_EQ(set.IsReadOnly(GPathName(c.path)), c.readOnly) << c.path;
    set.SetReadOnly(GPathName("/B"), false);
    set.SetReadOnly(GPathName("/a"), false);
    set.SetReadOnly(GPathName("/A"), false);
    EXPECT_EQ(observer.heard, (std::vector<std::string>{"10 /A", "10 /A"}));
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_FALSE(set.IsReadOnly(GPathName("/A/b.xml")));
    set.Detach(&observer);
}

TEST(GfmPaths, CompareWithCaseOnLinux) {
    EXPECT_FALSE(GfmPaths::IgnoresCase());
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool inside;
    };
    const Case cases[] = {
        {"/p/Proof.xml", "/p/Proof.xml", true, true},
        {"/p/Proof.xml", "/p/proof.xml", false, false},
        {"/p/./Proof.xml", "/p/Proof.xml", true, true},
        {"/p/q/../Proof.xml", "/p/Proof.xml", true, true},
        {"/p/Proof.xml", "/p", false, true},
        {"/p/Proof.xml", "/P", false, false},
        {"/pq/Proof.xml", "/p", false, false},
        {"/p/Proof.xml", "/", false, true},
        {"/p", "/p/Proof.xml", false, false},
        // NFC and NFD names are two files on Linux as well.
        {"/p/\xC3\xA9", "/p/e\xCC\x81", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GfmPaths::IsEqual(GPathName(c.a), GPathName(c.b)), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(GfmPaths::IsInside(GPathName(c.a), GPathName(c.b)), c.inside) << c.a << " " << c.b;
    }
}
