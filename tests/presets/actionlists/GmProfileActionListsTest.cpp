// Action lists embedded in profiles: groups by version, edits followed by a
// save and a reopening with the cache of open lists checked after each,
// shared group arrays split on read, the temporary files, and each embedded
// list extracted by qpdf.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionListTestSupport.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmActionListFile.h"
#include "presets/actionlists/GmProfile.h"
#include "presets/actionlists/GmProfileFile.h"

namespace {

using actiontest::ActionListTest;

std::string Utf8(const GString& text) {
    const GBuffer b = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(b.GetData(), b.GetLength());
}

using Names = std::vector<std::string>;

class GmProfileActionListsTest : public ActionListTest {
protected:
    GmProfileActionListsTest() : ActionListTest("profilelists") {}

    // A saved action-list file whose list has the name.
    std::string MakeList(const std::string& name) {
        const std::string path = folder.Native(name + ".wxn");
        GmActionListFile file(filetest::P(path), true);
        EXPECT_NE(file.GetActionList(), nullptr);
        if (file.GetActionList()) file.GetActionList()->SetName(GString(name.c_str()));
        EXPECT_TRUE(file.Save());
        return path;
    }

    // The names the stream dictionaries carry.
    static Names StoredNames(GmProfile& p, int32_t group) {
        GArray<GString> names;
        p.GetActionListNames(group, names);
        Names out;
        for (const GString& n : names) out.push_back(Utf8(n));
        return out;
    }
    // The names of the lists the cache opens.
    static Names OpenedNames(GmProfile& p, int32_t group) {
        Names out;
        for (int32_t i = 0; i < p.GetActionListCount(group); ++i) {
            const GmActionList* list = p.GetActionList(group, i);
            GString name;
            if (list) list->GetName(name);
            out.push_back(list ? Utf8(name) : "<none>");
        }
        return out;
    }
    std::vector<std::string> TempFiles() {
        std::vector<std::string> out;
        for (const std::string& name : filetest::Names(folder.Native("tmp")))
            if (name.rfind("tmpCachedActionList_", 0) == 0) out.push_back(name);
        return out;
    }
};

TEST_F(GmProfileActionListsTest, EditsAreSavedAndTheCacheFollowsThem) {
    const std::string a = MakeList("A");
    const std::string b = MakeList("B");
    const std::string c = MakeList("C");
    const std::string d = MakeList("D");
    for (int32_t version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        const std::string path = folder.Native("p" + std::to_string(version) + ".wkf");
        GmProfileFile file(filetest::P(path), true);
        file.GetProfile()->SetVersion(version, 0);
        {
            GmProfile& p = *file.GetProfile();
            EXPECT_EQ(p.GetActionListCount(0), 0);
            EXPECT_FALSE(p.HasData(113));
            EXPECT_FALSE(p.GetActionListArray(0, false).IsValid());
            ASSERT_TRUE(p.AppendActionList(1, 5, filetest::P(a)));
            // Only three groups from version 3 on, two below.
            EXPECT_EQ(p.AppendActionList(2, -1, filetest::P(a)), version >= 3);
            EXPECT_FALSE(p.AppendActionList(3, -1, filetest::P(a)));
            EXPECT_FALSE(p.AppendActionList(1, -1, filetest::P(folder.Native("missing.wxn"))));
            EXPECT_FALSE(p.InsertActionList(1, 2, -1, filetest::P(a)));
            if (version >= 3) {
                const GADict groups = p.GetCheck(113, false);
                ASSERT_TRUE(groups.IsValid());
                EXPECT_FALSE(p.IsCheckOn(113));
                EXPECT_TRUE(groups.Has("1"));
                EXPECT_FALSE(p.HasData(1));
                p.SetActionLists(2, GAObject());
                EXPECT_FALSE(groups.Has("2"));
            } else {
                EXPECT_FALSE(p.HasData(113));
                EXPECT_TRUE(p.HasData(1));
            }
        }
        struct Step {
            const char* what;
            std::function<void(GmProfile&)> edit;
            Names names;
            std::vector<int32_t> restrictions;
        };
        const std::vector<Step> steps = {
            {"append",
             [&](GmProfile& p) { ASSERT_TRUE(p.AppendActionList(1, -1, filetest::P(b))); },
             {"A", "B"},
             {5, -1}},
            {"insert",
             [&](GmProfile& p) { ASSERT_TRUE(p.InsertActionList(1, 1, 7, filetest::P(c))); },
             {"A", "C", "B"},
             {5, 7, -1}},
            {"insert first",
             [&](GmProfile& p) { ASSERT_TRUE(p.InsertActionList(1, 0, -1, filetest::P(d))); },
             {"D", "A", "C", "B"},
             {-1, 5, 7, -1}},
            {"swap", [](GmProfile& p) { p.SwapActionLists(1, 0, 3); }, {"B", "A", "C", "D"}, {-1, 5, 7, -1}},
            {"remove", [](GmProfile& p) { p.RemoveActionList(1, 1); }, {"B", "C", "D"}, {-1, 7, -1}},
            {"remove last", [](GmProfile& p) { p.RemoveActionList(1, 2); }, {"B", "C"}, {-1, 7}},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            GmProfile& p = *file.GetProfile();
            // Every list open before the edit.
            OpenedNames(p, 1);
            step.edit(p);
            EXPECT_TRUE(p.IsModified());
            EXPECT_EQ(StoredNames(p, 1), step.names);
            EXPECT_EQ(OpenedNames(p, 1), step.names);
            EXPECT_EQ(TempFiles().size(), step.names.size());
            ASSERT_TRUE(file.Save());
            // Saving closed the lists.
            EXPECT_TRUE(TempFiles().empty());
            GmProfileFile reopened(filetest::P(path), false);
            ASSERT_TRUE(reopened.IsValid());
            GmProfile& r = *reopened.GetProfile();
            EXPECT_EQ(StoredNames(r, 1), step.names);
            EXPECT_EQ(OpenedNames(r, 1), step.names);
            std::vector<int32_t> ids;
            for (int32_t i = 0; i < r.GetActionListCount(1); ++i)
                ids.push_back(r.GetActionListRestrictionID(1, i));
            EXPECT_EQ(ids, step.restrictions);
            EXPECT_EQ(r.GetActionListCount(0), 0);
            EXPECT_FALSE(r.IsModified());
        }
    }
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(GmProfileActionListsTest, FlagsIdsAndWholeGroups) {
    const std::string a = MakeList("A");
    for (int32_t version : {2, 3}) {
        SCOPED_TRACE(version);
        GmProfileFile file(filetest::P(folder.Native("flags.wkf")), true);
        GmProfile& p = *file.GetProfile();
        p.SetVersion(version, 0);
        ASSERT_TRUE(p.AppendActionList(0, -1, filetest::P(a)));
        ASSERT_TRUE(p.AppendActionList(0, 3, filetest::P(a)));
        GAStream first;
        ASSERT_TRUE(p.GetActionListStream(0, 0, first));
        EXPECT_FALSE(p.GetActionListStream(0, 2, first));
        EXPECT_TRUE(p.IsActionListEnabled(0, -1));
        EXPECT_TRUE(p.IsActionListEnabled(0, 2));
        p.ClearModified();
        p.SetActionListEnabled(0, 1, false);
        p.SetActionListRestrictionID(0, 1, -1);
        p.SetActionListRestrictionID(0, 0, 9);
        EXPECT_FALSE(p.IsModified());
        GArray<bool> flags;
        p.GetActionListEnabledFlags(0, flags);
        ASSERT_EQ(flags.GetCount(), 2);
        EXPECT_TRUE(flags[0]);
        // The flag is kept from version 3 on only.
        EXPECT_EQ(flags[1], version < 3);
        EXPECT_EQ(p.GetActionListRestrictionID(0, 0), 9);
        EXPECT_EQ(p.GetActionListRestrictionID(0, 1), -1);
        p.SetActionListEnabled(0, 1, true);
        GAStream second;
        ASSERT_TRUE(p.GetActionListStream(0, 1, second));
        EXPECT_FALSE(second.GetDict().Has("Enabled"));

        // A whole group: elements that are no list, or no stream.
        const GADoc doc = p.GetDict().GetDoc();
        GAArray lists(doc, kGADirect);
        lists.Append(GANewStream(GBuffer("no pdf"), doc));
        lists.Append(GANumber(doc, kGADirect, 3));
        EXPECT_THROW(p.SetActionLists(0, GANumber(doc, kGADirect, 1)), GAExWrongObjectType);
        EXPECT_EQ(p.GetActionListCount(0), 2);
        p.SetActionLists(0, lists);
        EXPECT_EQ(StoredNames(p, 0), (Names{"", ""}));
        ASSERT_NE(p.GetActionListFile(0, 0), nullptr);
        EXPECT_FALSE(p.GetActionListFile(0, 0)->IsValid());
        EXPECT_EQ(p.GetActionListFile(0, 1), nullptr);
        GPathName where;
        p.GetActionListPath(0, 0, where);
        EXPECT_TRUE(where.IsEmpty());
        EXPECT_TRUE(TempFiles().empty());
        // Removing the only list keeps an empty group; detaching removes it.
        p.SetActionLists(0, GAObject());
        ASSERT_TRUE(p.AppendActionList(0, -1, filetest::P(a)));
        p.RemoveActionList(0, 0);
        EXPECT_TRUE(p.GetActionListArray(0, false).IsValid());
        EXPECT_EQ(p.DetachActionLists(0).GetCount(), 0);
        EXPECT_FALSE(p.GetActionListArray(0, false).IsValid());
    }
    GmProfile none;
    EXPECT_FALSE(none.AppendActionList(0, -1, filetest::P(a)));
    EXPECT_EQ(none.GetActionListCount(0), 0);
    EXPECT_EQ(none.GetActionListFile(0, 0), nullptr);
}

TEST_F(GmProfileActionListsTest, TemporaryFilesArePrivateAndGoWithTheirLists) {
    const std::string a = MakeList("A");
    const std::string b = MakeList("B");
    const std::string path = folder.Native("temp.wkf");
    {
        GmProfileFile file(filetest::P(path), true);
        GmProfile& p = *file.GetProfile();
        ASSERT_TRUE(p.AppendActionList(0, -1, filetest::P(a)));
        ASSERT_TRUE(p.AppendActionList(0, -1, filetest::P(b)));
        ASSERT_TRUE(file.Save());
    }
    try {
        GmProfileFile file(filetest::P(path), false);
        GmProfile& p = *file.GetProfile();
        GmActionListFile* first = p.GetActionListFile(0, 0);
        GmActionListFile* second = p.GetActionListFile(0, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(p.GetActionListFile(0, 0), first);
        EXPECT_TRUE(first->IsValid());
        const std::vector<std::string> files = TempFiles();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].size(), std::string("tmpCachedActionList_12345678.tmp").size());
        GPathName where;
        p.GetActionListPath(0, 0, where);
        EXPECT_EQ(filetest::ModeOf(filetest::NativeOf(where)), 0600u);
        // The open files follow their elements.
        p.SwapActionLists(0, 0, 1);
        EXPECT_EQ(p.GetActionListFile(0, 0), second);
        EXPECT_EQ(p.GetActionListFile(0, 1), first);
        // A removed list's file goes at once.
        p.RemoveActionList(0, 1);
        EXPECT_EQ(TempFiles().size(), 1u);
        p.UnloadActionLists(0);
        EXPECT_TRUE(TempFiles().empty());
        p.GetActionList(0, 0);
        EXPECT_EQ(TempFiles().size(), 1u);
        throw GSimpleException(2450);
    } catch (const GException&) {
    }
    EXPECT_TRUE(TempFiles().empty());
    {
        GmProfileFile file(filetest::P(path), false);
        file.GetProfile()->GetActionList(0, 1);
        EXPECT_EQ(TempFiles().size(), 1u);
        // A copy into the profile closes its lists.
        GODocument other;
        GmProfile fresh(other.GetGADoc());
        ASSERT_TRUE(file.GetProfile()->CopyFrom(fresh));
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(file.GetProfile()->GetActionListCount(0), 0);
        file.GetProfile()->GetActionList(0, 0);
        EXPECT_TRUE(TempFiles().empty());
    }
    EXPECT_TRUE(TempFiles().empty());
}

// Groups that share one array get their own on reading, and nothing
// counts as changed: the file stays byte for byte. A stream that decodes
// beyond the limit opens as no list.
TEST_F(GmProfileActionListsTest, SharedGroupsAreSplitOnRead) {
    const std::string a = MakeList("A");
    const std::string v3 = folder.Native("shared3.wkf");
    const std::string v2 = folder.Native("shared2.wkf");
    if (!Python("import zlib\n"
                "lst = open('" +
                a +
                "', 'rb').read()\n"
                "bomb = stream(zlib.compress(b'\\0' * (65 << 20)), b'/Filter /FlateDecode /ActionListName "
                "(big)')\n"
                "objs = [b'[7 0 R 8 0 R]', stream(lst, b'/ActionListName (A)'), bomb]\n"
                "profile_file('" +
                v3 +
                "', {b'JobProfile3': profile_body(data=b'<< /113 << /On (0) /0 6 0 R /2 6 0 R >> >>')}, "
                "extra_objects=objs)\n"
                "profile_file('" +
                v2 +
                "', {b'JobProfile2': profile_body(version=b'2.00004', data=b'<< /0 6 0 R /1 6 0 R >>')}, "
                "extra_objects=objs)\n"))
        return;
    for (const std::string& path : {v3, v2}) {
        SCOPED_TRACE(path);
        const std::string before = filetest::ReadFile(path);
        {
            GmProfileFile file(filetest::P(path), false);
            ASSERT_TRUE(file.IsValid());
            GmProfile& p = *file.GetProfile();
            const int32_t other = p.GetMajorVersion() >= 3 ? 2 : 1;
            const GAArray first = p.GetActionListArray(0, false);
            const GAArray second = p.GetActionListArray(other, false);
            ASSERT_TRUE(first.IsValid() && second.IsValid());
            EXPECT_FALSE(first.IsSame(second));
            EXPECT_NE(first.GetObjectNumber(), second.GetObjectNumber());
            EXPECT_EQ(StoredNames(p, 0), (Names{"A", "big"}));
            EXPECT_EQ(StoredNames(p, other), (Names{"A", "big"}));
            EXPECT_EQ(OpenedNames(p, other), (Names{"A", "<none>"}));
            EXPECT_FALSE(p.GetActionListFile(0, 1)->IsValid());
            EXPECT_EQ(TempFiles().size(), 1u);
            // Each group edits its own array.
            p.RemoveActionList(0, 0);
            EXPECT_EQ(p.GetActionListCount(other), 2);
            p.ClearModified();
            EXPECT_TRUE(file.Save());
        }
        EXPECT_EQ(filetest::ReadFile(path), before);
    }
}

TEST_F(GmProfileActionListsTest, EachEmbeddedListExtractsAsAFile) {
    const std::string a = MakeList("A");
    const std::string b = MakeList("B");
    const std::string path = folder.Native("extract.wkf");
    {
        GmProfileFile file(filetest::P(path), true);
        ASSERT_TRUE(file.GetProfile()->AppendActionList(0, -1, filetest::P(a)));
        ASSERT_TRUE(file.GetProfile()->AppendActionList(1, 2, filetest::P(b)));
        ASSERT_TRUE(file.Save());
    }
    if (!tooltest::RequireTool("qpdf")) return;
    EXPECT_TRUE(QpdfChecks(path)) << Qpdf("--check '" + path + "'");
    GmProfileFile file(filetest::P(path), false);
    GmProfile& p = *file.GetProfile();
    int n = 0;
    for (int32_t group : {0, 1}) {
        GAStream stream;
        ASSERT_TRUE(p.GetActionListStream(group, 0, stream));
        const std::string out = folder.Native("extracted" + std::to_string(n++) + ".wxn");
        tooltest::RunCommand("qpdf --show-object=" + std::to_string(stream.GetObjectNumber()) +
                             " --filtered-stream-data '" + path + "' > '" + out + "'");
        EXPECT_TRUE(QpdfChecks(out)) << Qpdf("--check '" + out + "'");
        GmActionListFile extracted(filetest::P(out), false);
        ASSERT_TRUE(extracted.IsValid());
        GString name;
        extracted.GetActionList()->GetName(name);
        EXPECT_EQ(Utf8(name), group == 0 ? "A" : "B");
        // The same bytes as the file that was added.
        EXPECT_EQ(filetest::ReadFile(out), filetest::ReadFile(group == 0 ? a : b));
    }
}

}  // namespace
