#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PresetTestSupport.h"
#include "presets/database/GfmSortStrategy.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace presettest;
using filetest::MakeFolder;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

// An entry with a path and a shown name of its own.
class NamedEntry : public GfmFileBase {
public:
    NamedEntry(const GPathName& file, const std::string& shown) : GfmFileBase(file) { name = Text(shown); }
    NamedEntry(const std::string& file, const std::string& shown)
        : NamedEntry(GPathName(file.c_str()), shown) {}
    GfmEntryKind GetKind() const override { return GfmEntryKind::File; }
    GFileType* GetFileType() const override { return nullptr; }
    bool IsOutdated() const override { return false; }
    void GetName(GString& out) const override { out = name; }
    GString name;
};

class MoveCounter : public GObserverT<> {
public:
    explicit MoveCounter(GfmEntryTree& tree) : tree(tree) { tree.Attach(this, 0); }
    void Update(Subject*, int32_t aspect) override {
        if (aspect == 11 && tree.GetCurrentChange()->kind == 2) ++moves;
    }
    GfmEntryTree& tree;
    int moves = 0;
};

// A tree whose root holds one folder "/db" with files named by shown names;
// with utf16, the paths are held in UTF-16, as a configuration-info file
// gives them back.
struct FolderTree {
    explicit FolderTree(const std::vector<std::string>& names, bool utf16 = false) {
        GfmEntryTree::Change root(GfmEntryTree::Change::kReplaceRoot, GObservedTreePosition(),
                                  GObservedTreePosition());
        root.holder = GfmEntryTree::Holder(std::make_unique<GfmEntryNode>());
        tree.Apply(root);
        Insert({0}, "/db", "db", utf16);
        for (size_t i = 0; i < names.size(); ++i)
            Insert({0, static_cast<int32_t>(i)}, "/db/" + names[i] + ".xml", names[i], utf16);
    }
    void Insert(std::initializer_list<int32_t> at, const std::string& path, const std::string& name,
                bool utf16 = false) {
        GObservedTreePosition position;
        for (int32_t i : at) position.Append(i);
        GString text = Text(path);
        if (utf16) text.ToUnicode();
        GfmEntryTree::Change change(GfmEntryTree::Change::kInsert, GObservedTreePosition(), position);
        change.holder = GfmEntryTree::Holder(
            std::make_unique<GfmEntryNode>(GRef<GfmFileBase>(new NamedEntry(GPathName(text), name))));
        tree.Apply(change);
    }
    GfmEntryNode& Folder() { return *tree.GetRoot()->GetChild(0); }
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Folder().GetChildCount(); ++i) {
            GString name;
            Folder().GetChild(i)->GetEntry()->GetName(name);
            names.push_back(Utf8(name));
        }
        return names;
    }
    GfmEntryTree tree;
};

std::vector<std::string> ListOf(const GfmSortingInfo& info) {
    std::vector<std::string> names;
    for (const GString& name : info.GetOrderList()) names.push_back(Utf8(name));
    return names;
}

void SetList(GfmSortingInfo& info, const std::vector<std::string>& names) {
    info.GetOrderList().SetSize(0);
    for (const std::string& name : names) info.GetOrderList().Append(Text(name));
}

}  // namespace

TEST(GfmSortStrategy, AlphabeticByLocalisedCaseSensitiveNames) {
    FolderTree t({"delta", "B", "alpha", "b",
                  "\xC3\xA9"
                  "clair",
                  "charlie"});
    MoveCounter counter(t.tree);
    GfmAlphabeticSortStrategy strategy(t.Folder(), &t.tree);
    strategy.Sort();
    const std::vector<std::string> order = t.Order();
    // Localised: the accented e sorts with e, after "delta"; case
    // decides between "b" and "B" (lower case first in the root collation).
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "b", "B", "charlie", "delta",
                                               "\xC3\xA9"
                                               "clair"}));
    EXPECT_GT(counter.moves, 0);
    const int moves = counter.moves;
    strategy.Sort();
    EXPECT_EQ(counter.moves, moves) << "a sorted folder moves nothing";

    // A move leaves the order alphabetic; so does an insertion.
    strategy.MoveChild(0, 4);
    EXPECT_EQ(t.Order(), order);
    t.Insert({0, 0}, "/db/zulu.xml", "Able");
    strategy.OnChildAdded(0);
    EXPECT_EQ(t.Order().front(), "Able");
}

TEST(GfmSortStrategy, ManualOrderFromTheList) {
    using Names = std::vector<std::string>;
    // As given; the list, or the paths, in UTF-16 as the files give them back.
    enum Form { kGiven, kUtf16List, kUtf16Paths };
    const std::string nfc = "\xC3\xA9";   // e acute, composed
    const std::string nfd = "e\xCC\x81";  // the same, decomposed
    struct Case {
        Names children;
        Names list;
        Names order;
        Names listAfter;
        Form form;
    };
    const Names abcd = {"a", "b", "c", "d"};
    const Names cadb = {"c.xml", "a.xml", "d.xml", "b.xml"};
    const Case cases[] = {
        // Every child named: moved into that order, the list kept.
        {abcd, cadb, {"c", "a", "d", "b"}, cadb, kGiven},
        {abcd, cadb, {"c", "a", "d", "b"}, cadb, kUtf16List},
        {abcd, cadb, {"c", "a", "d", "b"}, cadb, kUtf16Paths},
        // A name no child has stays in the list; unnamed children follow,
        // and join the list at its end.
        {abcd,
         {"d.xml", "gone.xml", "b.xml"},
         {"d", "b", "a", "c"},
         {"d.xml", "gone.xml", "b.xml", "a.xml", "c.xml"},
         kGiven},
        {abcd,
         {"gone.xml", "d.xml", "c.xml", "b.xml", "a.xml"},
         {"d", "c", "b", "a"},
         {"gone.xml", "d.xml", "c.xml", "b.xml", "a.xml"},
         kUtf16Paths},
        // Names tell case apart.
        {abcd,
         {"D.xml", "c.xml"},
         {"c", "a", "b", "d"},
         {"D.xml", "c.xml", "a.xml", "b.xml", "d.xml"},
         kGiven},
        {abcd, {}, abcd, {"a.xml", "b.xml", "c.xml", "d.xml"}, kGiven},
        // A name twice: the list is rewritten from the result.
        {abcd,
         {"b.xml", "b.xml", "a.xml"},
         {"b", "a", "c", "d"},
         {"b.xml", "a.xml", "c.xml", "d.xml"},
         kGiven},
        // A decomposed name on disk is found by its composed form, which is
        // what a UTF-16 list holds; the exact form wins where both exist.
        {{"a", nfd}, {nfc + ".xml", "a.xml"}, {nfd, "a"}, {nfc + ".xml", "a.xml"}, kUtf16List},
        {{nfc, nfd}, {nfd + ".xml", nfc + ".xml"}, {nfd, nfc}, {nfd + ".xml", nfc + ".xml"}, kGiven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << ", list of " << c.list.size());
        FolderTree t(c.children, c.form == kUtf16Paths);
        GfmSortingInfo info;
        SetList(info, c.list);
        if (c.form == kUtf16List) {
            for (GString& name : info.GetOrderList()) name.ToUnicode();
        }
        GfmManualSortStrategy strategy(t.Folder(), &t.tree, info);
        strategy.Sort();
        EXPECT_EQ(t.Order(), c.order);
        EXPECT_EQ(ListOf(info), c.listAfter);
        // Sorting again changes nothing.
        strategy.Sort();
        EXPECT_EQ(t.Order(), c.order);
        EXPECT_EQ(ListOf(info), c.listAfter);
    }
}

TEST(GfmSortStrategy, ManualAdditionsAndMovesAreRecorded) {
    FolderTree t({"a", "b", "c"});
    GfmSortingInfo info;
    GfmManualSortStrategy strategy(t.Folder(), &t.tree, info);
    t.Insert({0, 1}, "/db/new.xml", "new");
    strategy.OnChildAdded(1);
    EXPECT_EQ(ListOf(info), (std::vector<std::string>{"a.xml", "new.xml", "b.xml", "c.xml"}));
    strategy.MoveChild(0, 4);
    EXPECT_EQ(t.Order(), (std::vector<std::string>{"new", "b", "c", "a"}));
    EXPECT_EQ(ListOf(info), (std::vector<std::string>{"new.xml", "b.xml", "c.xml", "a.xml"}));
    EXPECT_EQ(strategy.FindChildByName(GString("c.xml"), -1), 2);
    EXPECT_EQ(strategy.FindChildByName(GString("c.xml"), 2), 2);
    EXPECT_EQ(strategy.FindChildByName(GString("C.xml"), -1), -1);
    EXPECT_EQ(strategy.FindChild(t.Folder().GetChild(3)->GetEntry().Get(), 3), 3);
    EXPECT_EQ(strategy.FindChild(nullptr, 0), -1);

    // Without a tree the node is reordered directly.
    GfmManualSortStrategy direct(t.Folder(), nullptr, info);
    direct.MoveChild(3, 0);
    EXPECT_EQ(t.Order(), (std::vector<std::string>{"a", "new", "b", "c"}));
}

TEST(GfmSortingInfo, RecordsAndTables) {
    GfmSortingInfo info;
    SetList(info, {"plain.xml", "with \"quote\".xml", "back\\slash", "line\rend"});
    GfmInfoDict dict;
    info.WriteInfo(dict);
    EXPECT_EQ(Value(dict, "sortmode"), "manual");
    EXPECT_EQ(Value(dict, "orderlist").rfind("\xEF\xBB\xBF#BEGINTABLE\r", 0), 0u);

    // Through a dictionary block and back: the double escaping holds.
    GfmInfoDict read;
    ASSERT_TRUE(ReadDictText(WriteDictText(dict), read));
    GfmSortingInfo back;
    back.SetSortMode(1);
    ASSERT_TRUE(back.ReadInfo(read));
    EXPECT_EQ(back.GetSortMode(), 0);
    EXPECT_EQ(ListOf(back),
              (std::vector<std::string>{"plain.xml", "with \"quote\".xml", "back\\slash", "line\rend"}));

    GfmInfoDict alphabetic;
    alphabetic.Set(GName("sortmode"), GString("alphabetic"));
    EXPECT_TRUE(back.ReadInfo(alphabetic));
    EXPECT_EQ(back.GetSortMode(), 1);
    EXPECT_EQ(back.GetOrderList().GetCount(), 0);
    GfmInfoDict unknown;
    unknown.Set(GName("sortmode"), GString("random"));
    EXPECT_FALSE(back.ReadInfo(unknown));
    EXPECT_FALSE(back.ReadInfo(GfmInfoDict()));
}

TEST(GfmSortingInfoMap, FileRoundTripPurgeAndRekey) {
    TempFolder work{"/tmp", "sorting"};
    MakeFolder(work.Native("a"));
    MakeFolder(work.Native("b"));
    GfmSortingInfoMap map;
    SetList(map.GetOrCreate(work.Path("a")), {"x.xml", "y \"q\".xml"});
    map.GetOrCreate(work.Path("b")).SetSortMode(1);
    SetList(map.GetOrCreate(work.Path("gone")), {"z"});
    EXPECT_EQ(&map.GetOrCreate(work.Path("a")), map.Find(work.Path("a")));
    ASSERT_TRUE(map.Write(work.Path("_SortingInfo")));

    const std::string bytes = ReadFile(work.Native("_SortingInfo"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    if (tooltest::RequireTool("python3")) {
        std::string text;
        ASSERT_TRUE(
            tooltest::RunTool("python3 -c \"import sys; t=open(sys.argv[1],'rb').read().decode('utf-16-le');"
                              "print(t.count('orderlist'), t.count('\\ufeff'), t.count('\\n'))\" '" +
                                  work.Native("_SortingInfo") + "'",
                              text));
        // The file's own mark and one in each order list; CR line ends only.
        EXPECT_EQ(text, "3 4 0\n");
    }

    GfmSortingInfoMap read;
    ASSERT_TRUE(read.Read(work.Path("_SortingInfo")));
    ASSERT_EQ(read.GetCount(), 3);
    ASSERT_NE(read.Find(work.Path("a")), nullptr);
    EXPECT_EQ(ListOf(*read.Find(work.Path("a"))), (std::vector<std::string>{"x.xml", "y \"q\".xml"}));
    EXPECT_EQ(read.Find(work.Path("b"))->GetSortMode(), 1);
    EXPECT_EQ(read.Find(work.Path("A")), nullptr) << "paths tell case apart";

    read.Purge();
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.Find(work.Path("gone")), nullptr);
    read.Rekey(work.Path("a"), work.Path("renamed"));
    EXPECT_EQ(read.Find(work.Path("a")), nullptr);
    ASSERT_NE(read.Find(work.Path("renamed")), nullptr);
    EXPECT_EQ(read.Find(work.Path("renamed"))->GetOrderList().GetCount(), 2);
}

TEST(GfmSortingInfoMap, FoldersMoveWithTheirSubFolders) {
    GfmSortingInfoMap map;
    for (const char* folder : {"/r/a", "/r/a/sub", "/r/a/sub/deeper", "/r/ab", "/r/b"})
        SetList(map.GetOrCreate(GPathName(folder)), {folder});
    SetList(map.GetOrCreate(GPathName("/r/c/sub")), {"old"});
    map.Rekey(GPathName("/r/a"), GPathName("/r/c"));
    EXPECT_EQ(map.GetCount(), 5);
    EXPECT_EQ(map.Find(GPathName("/r/a")), nullptr);
    EXPECT_EQ(map.Find(GPathName("/r/a/sub")), nullptr);
    for (const auto& [now, was] : std::vector<std::pair<const char*, const char*>>{
             {"/r/c", "/r/a"}, {"/r/c/sub", "/r/a/sub"}, {"/r/c/sub/deeper", "/r/a/sub/deeper"}}) {
        ASSERT_NE(map.Find(GPathName(now)), nullptr) << now;
        EXPECT_EQ(ListOf(*map.Find(GPathName(now))), std::vector<std::string>{was}) << "replaced";
    }
    ASSERT_NE(map.Find(GPathName("/r/ab")), nullptr) << "a name that only begins alike stays";

    // Into another root's map.
    GfmSortingInfoMap other;
    map.MoveFolder(GPathName("/r/c/sub"), GPathName("/o/sub"), other);
    EXPECT_EQ(map.Find(GPathName("/r/c/sub/deeper")), nullptr);
    EXPECT_NE(map.Find(GPathName("/r/c")), nullptr);
    EXPECT_EQ(other.GetCount(), 2);
    ASSERT_NE(other.Find(GPathName("/o/sub/deeper")), nullptr);
    EXPECT_EQ(ListOf(*other.Find(GPathName("/o/sub/deeper"))), std::vector<std::string>{"/r/a/sub/deeper"});
}

TEST(GfmSortingInfoMap, HeadersAndBadBlocks) {
    GfmSortingInfoMap map;
    SetList(map.GetOrCreate(GPathName("/f")), {"x"});
    const GBuffer good = map.WriteBytes();
    GfmSortingInfoMap read;
    EXPECT_TRUE(read.ReadBytes(good));
    EXPECT_EQ(read.GetCount(), 1);

    auto utf16 = [](const std::string& ascii) {
        GBuffer out;
        out.Append("\xFF\xFE", 2);
        for (char c : ascii) {
            const char unit[2] = {c, 0};
            out.Append(unit, 2);
        }
        return out;
    };
    const std::string block = "#BEGINDICT\r\"PathName\" \"/f\"\r\"sortmode\" \"alphabetic\"\r#ENDDICT\r";
    struct Case {
        std::string text;
        bool result;
        int32_t count;
    };
    const Case cases[] = {
        {"#BEGINDICT\r\"InfoType\" \"SortingInfo\"\r\"Version\" \"1\"\r#ENDDICT\r" + block, true, 1},
        {"#BEGINDICT\r\"InfoType\" \"SortingInfo\"\r\"Version\" \"2\"\r#ENDDICT\r" + block, false, 1},
        {"#BEGINDICT\r\"InfoType\" \"SortingInfo\"\r#ENDDICT\r" + block, false, 1},
        {"#BEGINDICT\r\"InfoType\" \"Other\"\r\"Version\" \"1\"\r#ENDDICT\r" + block, false, 1},
        {"#BEGINDICT\r\"InfoType\" \"SortingInfo\"\r\"Version\" \"1\"\r#ENDDICT\r"
         "#BEGINDICT\r\"sortmode\" \"manual\"\r#ENDDICT\r" +
             block,
         false, 1},
        {"#BEGINDICT\r\"InfoType\" \"SortingInfo\"\r\"Version\" \"1\"\r#ENDDICT\r#BEGINDICT\r\"PathName",
         false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read.ReadBytes(utf16(c.text)), c.result) << c.text;
        EXPECT_EQ(read.GetCount(), c.count) << c.text;
    }
}
