#include <gtest/gtest.h>

#include <string>

#include "PresetTestSupport.h"
#include "base/crypto/GMd5.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileInfo.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmFileSingle.h"
#include "support/FileTestSupport.h"

using namespace presettest;
using filetest::MakeFolder;
using filetest::P;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

using Tree = GObservedTree<GRef<GfmFileBase>>;

std::string PresetText(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>" +
           name + "</Name><Payload>p</Payload></TestPreset>\n";
}

GFileType* SetType() { return GFileTypeRegistry::FindByID(42); }

// A single-file entry of a preset written at native.
GRef<GfmFileSingle> SingleOf(const std::string& native, const std::string& name) {
    WriteFile(native, PresetText(name));
    TestPresetFile loaded(P(native), false);
    GRef<GfmFileSingle> single(new GfmFileSingle());
    EXPECT_TRUE(single->InitFromFile(P(native), loaded));
    return single;
}

class FileLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.IsValid()); }
    void TearDown() override { GFileSystem::SetAccessCheck(nullptr); }
    TempFolder work{"/tmp", "links"};
};

}  // namespace

TEST_F(FileLinkTest, SingleFileFromPresetAndRecord) {
    WriteFile(work.Native("s.xml"),
              "<?xml version=\"1.0\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>Proof</Name>"
              "<Description>one\r\ntwo\nthree</Description></TestPreset>\n");
    TestPresetFile loaded(work.Path("s.xml"), false);
    ASSERT_TRUE(loaded.IsValid());
    GfmFileSingle single;
    ASSERT_TRUE(single.InitFromFile(work.Path("s.xml"), loaded));
    GString text;
    single.GetName(text);
    EXPECT_EQ(Utf8(text), "Proof");
    single.GetDescription(text);
    EXPECT_EQ(Utf8(text), "one\rtwo\rthree");
    EXPECT_EQ(single.GetFileType(), SetType());
    EXPECT_EQ(single.GetKind(), GfmEntryKind::File);
    EXPECT_FALSE(single.IsOutdated());

    GfmInfoDict dict;
    single.WriteInfo(dict);
    GfmFileSingle read;
    ASSERT_TRUE(read.ReadInfo(dict));
    read.GetName(text);
    EXPECT_EQ(Utf8(text), "Proof");
    EXPECT_TRUE(GfmSameDate(read.GetDate(), single.GetDate()));
    EXPECT_FALSE(read.IsOutdated());

    // A file that cannot be dated is always outdated.
    ::unlink(work.Native("s.xml").c_str());
    EXPECT_TRUE(read.IsOutdated());
    GfmFileSingle undated;
    EXPECT_FALSE(undated.InitFromFile(work.Path("gone.xml"), loaded));
    undated.GetName(text);
    EXPECT_EQ(Utf8(text), "Proof");
}

TEST_F(FileLinkTest, LinkFileRoundTripAndBreaking) {
    MakeFolder(work.Native("db"));
    GRef<GfmFileSingle> original = SingleOf(work.Native("Proof.xml"), "Gr\xC3\xBC\xC3\x9F");
    GRef<GfmFileLink> link = GfmFileBaseFactory::WriteLink(work.Path("db/Proof.ln_"), *original);
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->IsBroken());

    const std::string bytes = ReadFile(work.Native("db/Proof.ln_"));
    EXPECT_EQ(bytes.rfind("#BEGINDICT\r", 0), 0u) << bytes;
    EXPECT_EQ(bytes.find('\n'), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Gr\xC3\xBC\xC3\x9F"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("PathName"), std::string::npos) << "short form only";
    EXPECT_EQ(bytes.find("ModificationDate"), std::string::npos);

    GBuffer content(PresetText("Gr\xC3\xBC\xC3\x9F").data(),
                    static_cast<int>(PresetText("Gr\xC3\xBC\xC3\x9F").size()));
    GBuffer md5;
    Md5DigestHex(content, md5);
    EXPECT_EQ(Str(link->GetOriginalDigest()), Str(md5));

    GRef<GfmFileLink> read = GfmFileBaseFactory::ReadLink(work.Path("db/Proof.ln_"), SetType(), false);
    ASSERT_TRUE(read);
    GString text;
    read->GetName(text);
    EXPECT_EQ(Utf8(text), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(Utf8(read->GetOriginalPath().GetPathString()), work.Native("Proof.xml"));
    EXPECT_EQ(Str(read->GetOriginalDigest()), Str(md5));
    EXPECT_FALSE(read->IsBroken());
    EXPECT_FALSE(read->IsOutdated());
    EXPECT_TRUE(read->MatchesOriginal(*original));

    // The full form carries the link file's own path, date and state.
    GfmInfoDict full;
    read->WriteInfo(full);
    EXPECT_EQ(Value(full, "PathName"), work.Native("db/Proof.ln_"));
    GfmFileLink cached;
    ASSERT_TRUE(cached.ReadInfo(full));
    EXPECT_FALSE(cached.IsBroken());

    // Another kind does not read it; the original going breaks it.
    EXPECT_FALSE(
        GfmFileBaseFactory::ReadLink(work.Path("db/Proof.ln_"), GFileTypeRegistry::FindByID(5), false));
    ::unlink(work.Native("Proof.xml").c_str());
    read->Refresh();
    EXPECT_TRUE(read->IsBroken());
    EXPECT_EQ(Utf8(read->GetOriginalPath().GetPathString()), work.Native("Proof.xml"));
    GRef<GfmFileLink> again = GfmFileBaseFactory::ReadLink(work.Path("db/Proof.ln_"), SetType(), false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsBroken());
}

TEST_F(FileLinkTest, LinkFilesThatAreNotRead) {
    GRef<GfmFileSingle> original = SingleOf(work.Native("P.xml"), "P");
    GRef<GfmFileLink> link = GfmFileBaseFactory::WriteLink(work.Path("P.ln_"), *original);
    std::string good = ReadFile(work.Native("P.ln_"));
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    };
    const std::string end = "#ENDDICT\r";
    const std::string body = good.substr(0, good.size() - end.size());
    const Case cases[] = {
        {"as written", good, true},
        {"LF line ends",
         [&] {
             std::string s = good;
             for (char& c : s)
                 if (c == '\r') c = '\n';
             return s;
         }(),
         true},
        {"Version 1", body + "\"Version\" \"1\"\r" + end, true},
        {"Version 2", body + "\"Version\" \"2\"\r" + end, false},
        {"no begin word", "x" + good, false},
        {"another word first", "#BEGINDICTX\r" + good.substr(11), false},
        {"empty", "", false},
        {"cut before the end", good.substr(0, good.size() - 4), true},
    };
    for (const Case& c : cases) {
        WriteFile(work.Native("case.ln_"), c.bytes);
        EXPECT_EQ(static_cast<bool>(GfmFileBaseFactory::ReadLink(work.Path("case.ln_"), SetType(), false)),
                  c.read)
            << c.what;
    }
    EXPECT_FALSE(GfmFileBaseFactory::ReadLink(work.Path("missing.ln_"), SetType(), false));
    WriteFile(work.Native("case.ln_"), good);
    GFileSystem::SetAccessCheck(
        [](const GPathName&, int32_t right, bool answer) { return right == 4 ? false : answer; });
    EXPECT_FALSE(GfmFileBaseFactory::ReadLink(work.Path("case.ln_"), SetType(), false));
}

TEST_F(FileLinkTest, FolderOriginalsExternalLinksAndMatching) {
    MakeFolder(work.Native("folder"));
    GfmFileCollection folder(work.Path("folder"), SetType());
    GRef<GfmFileLink> link = GfmFileBaseFactory::WriteLink(work.Path("f.ln_"), folder);
    EXPECT_EQ(link->GetOriginalDigest().GetLength(), 0);
    EXPECT_FALSE(link->IsBroken());

    link->SetExternal(true);
    EXPECT_TRUE(link->IsBroken());
    EXPECT_FALSE(link->IsOutdated());

    GRef<GfmFileSingle> a = SingleOf(work.Native("a.xml"), "Same");
    GRef<GfmFileSingle> b = SingleOf(work.Native("b.xml"), "Other");
    GRef<GfmFileLink> toA = GfmFileBaseFactory::WriteLink(work.Path("a.ln_"), *a);
    EXPECT_TRUE(toA->MatchesOriginal(*a));
    // Same content under another name does not match.
    WriteFile(work.Native("b.xml"), PresetText("Same"));
    EXPECT_FALSE(toA->MatchesOriginal(*b));
}

TEST_F(FileLinkTest, LinkIteratorFindsLinksToAnOriginal) {
    GRef<GfmFileSingle> a = SingleOf(work.Native("a.xml"), "A");
    MakeFolder(work.Native("sub"));
    GRef<GfmFileSingle> inner = SingleOf(work.Native("sub/i.xml"), "I");
    Tree tree;
    {
        Tree::Change root(Tree::Change::kReplaceRoot, GObservedTreePosition(), GObservedTreePosition());
        root.holder = Tree::Holder(std::make_unique<Tree::Node>());
        tree.Apply(root);
    }
    auto insert = [&](std::initializer_list<int32_t> at, GRef<GfmFileBase> entry) {
        GObservedTreePosition position;
        for (int32_t i : at) position.Append(i);
        Tree::Change change(Tree::Change::kInsert, GObservedTreePosition(), position);
        change.holder = Tree::Holder(std::make_unique<Tree::Node>(std::move(entry)));
        tree.Apply(change);
    };
    insert({0}, GRef<GfmFileBase>(new GfmFileCollection(work.Path(""), SetType())));
    insert({0, 0}, GfmFileBaseFactory::WriteLink(work.Path("l1.ln_"), *a));
    insert({0, 1}, a);
    insert({0, 2}, GfmFileBaseFactory::WriteLink(work.Path("l2.ln_"), *inner));
    insert({1}, GfmFileBaseFactory::WriteLink(work.Path("l3.ln_"), *a));

    GfmLinkIterator equal(tree, *a, false);
    ASSERT_TRUE(equal.Next());
    EXPECT_EQ(std::vector<int32_t>(equal.GetPosition().begin(), equal.GetPosition().end()),
              (std::vector<int32_t>{0, 0}));
    ASSERT_TRUE(equal.Next());
    EXPECT_EQ(std::vector<int32_t>(equal.GetPosition().begin(), equal.GetPosition().end()),
              (std::vector<int32_t>{1}));
    EXPECT_FALSE(equal.Next());
    EXPECT_EQ(equal.GetLink(), nullptr);

    GfmLinkIterator below(tree, work.Path("sub"), true);
    ASSERT_TRUE(below.Next());
    EXPECT_EQ(Utf8(below.GetLink()->GetPath().GetName()), "l2.ln_");
    EXPECT_FALSE(below.Next());
}
