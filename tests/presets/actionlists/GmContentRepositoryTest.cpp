// The content repository: groups stored, listed, retrieved, removed and
// merged on page index 1, their stored form as qpdf and mutool read it, IDs
// with a fixed clock, and repository files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ActionListTestSupport.h"
#include "base/core/GException.h"
#include "base/core/GProgressCenter.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOObjectList.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOPageSignature.h"
#include "presets/actionlists/GmActionListFile.h"
#include "presets/actionlists/GmContentRepository.h"
#include "presets/actionlists/TypedDictAccessors.h"

namespace {

using actiontest::ActionListTest;

// 2024-01-02 03:04:05 UTC.
time_t FixedClock() { return 1704164645; }

std::string Str(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

std::vector<std::string> Strs(const GArray<GBuffer>& ids) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < ids.GetCount(); ++i) out.push_back(Str(ids[i]));
    return out;
}

class GmContentRepositoryTest : public ActionListTest {
protected:
    GmContentRepositoryTest() : ActionListTest("repository") {}
    void TearDown() override {
        GmContentRepository::SetClock(nullptr);
        ActionListTest::TearDown();
    }

    // A one-page file whose content is the given bytes, with a font F1.
    std::unique_ptr<GODocument> Source(const std::string& name, const std::string& content) {
        const std::string path = folder.Native(name);
        std::string escaped;
        for (char c : content) {
            if (c == '\\' || c == '"') escaped += '\\';
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        if (!Python("data = b\"" + escaped +
                    "\"\n"
                    "write_pdf('" +
                    path +
                    "', [b'<< /Type /Catalog /Pages 2 0 R >>',"
                    " b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',"
                    " b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                    " /Resources << /Font << /F1 5 0 R >> >> >>',"
                    " stream(data),"
                    " b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'])\n"))
            return nullptr;
        return std::make_unique<GODocument>(filetest::P(path));
    }

    // The objects of page 0, borrowed.
    static GOObjectList PageObjects(GODocument& doc) {
        GOObjectList list;
        GOContent* content = doc.GetPage(0)->GetContent();
        for (int32_t i = 0; i < content->GetCount(); ++i) list.AppendBorrowed(*content->GetObject(i));
        return list;
    }

    // Clones of the objects drawn alone on a new last page of doc.
    static GRef<GOPage> Place(GODocument& doc, const GOObjectList& objects) {
        const int32_t index = doc.GetPageCount();
        doc.InsertNewPage(index, GRect{0, 0, 200, 200});
        GRef<GOPage> page = doc.GetPage(index);
        GOContent* content = page->GetContent();
        GOCloneStrategyMergeRes strategy(doc.GetGADoc());
        std::unique_ptr<GOObjectList> copies = objects.Clone(&strategy);
        for (int32_t i = 0; i < copies->GetCount(); ++i)
            content->Append(std::unique_ptr<GOContentObject>(
                static_cast<GOContentObject*>(copies->Get(i)->Clone(&strategy))));
        page->UpdateContent(false);
        return page;
    }

    // Whether both lists, each on a page of its own, sign alike.
    static bool SameSignature(const GOObjectList& a, const GOObjectList& b) {
        GODocument doc(1);
        GRef<GOPage> first = Place(doc, a);
        GRef<GOPage> second = Place(doc, b);
        GOPageSignature one;
        GOPageSignature two;
        first->ComputeSignature(one);
        second->ComputeSignature(two);
        EXPECT_TRUE(one.IsComplete() && two.IsComplete());
        return one == two;
    }

    // The content-stream bytes of the objects drawn alone on a new page.
    static std::string Drawn(const GOObjectList& objects) {
        GODocument doc(1);
        GRef<GOPage> page = Place(doc, objects);
        GArray<GAStream> streams;
        page->GetContentStreams(streams);
        std::string out;
        for (int32_t i = 0; i < streams.GetCount(); ++i) {
            GBuffer bytes;
            streams[i].GetData(bytes);
            out += Str(bytes);
        }
        return out;
    }

    // The file as qpdf writes it in QDF form, streams uncompressed.
    std::string Qdf(const std::string& path) {
        const std::string out = folder.Native("qdf.pdf");
        Qpdf("--qdf --object-streams=disable '" + path + "' '" + out + "'");
        return filetest::ReadFile(out);
    }

    static std::vector<std::string> Tags(const GOContentObject& object) {
        std::vector<std::string> out;
        const GOMarkedContentProperties& properties = object.GetMarkedContentProperties();
        for (int32_t i = 0; i < properties.GetCount(); ++i) out.push_back(Str(properties[i]->GetTag()));
        return out;
    }
};

const char* const kThree =
    "1 0 0 rg 10 10 50 50 re f\n"
    "/Own BMC 0 0 1 RG 2 w 20 20 m 100 100 l S EMC\n"
    "BT /F1 12 Tf 30 150 Td (Hi) Tj ET\n";

TEST_F(GmContentRepositoryTest, StoresListsRetrievesAndRemovesGroups) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    ASSERT_EQ(three.GetCount(), 3);
    GOObjectList first;
    first.AppendBorrowed(*three.Get(0));

    GmContentRepository repository;
    EXPECT_EQ(repository.GetDocument().GetPageCount(), 2);
    repository.Store(GBuffer("b"), three);
    repository.Store(GBuffer("a"), first);
    repository.Store(GBuffer("a "), first);

    GArray<GBuffer> ids;
    repository.GetIDs(ids);
    EXPECT_EQ(Strs(ids), (std::vector<std::string>{"a", "a ", "b", "b", "b"}));
    repository.GetUniqueIDs(ids);
    EXPECT_EQ(Strs(ids), (std::vector<std::string>{"a", "a ", "b"}));
    EXPECT_TRUE(repository.Contains(GBuffer("a ")));
    EXPECT_FALSE(repository.Contains(GBuffer("c")));
    EXPECT_FALSE(repository.Contains(GBuffer("")));

    GOObjectList out;
    repository.Retrieve(GBuffer("b"), out);
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(Drawn(out), Drawn(three));
    EXPECT_TRUE(SameSignature(out, three));
    EXPECT_FALSE(SameSignature(out, first));
    EXPECT_EQ(Tags(*out.Get(1)), std::vector<std::string>{"Own"});
    EXPECT_EQ(out.Get(0)->GetFlags() & 2, 0);
    repository.Retrieve(GBuffer("nothing"), out);
    EXPECT_EQ(out.GetCount(), 3);

    // Storing again moves the group to the end of the page.
    repository.Store(GBuffer("b"), first);
    GOContent* page = repository.GetDocument().GetPage(1)->GetContent();
    ASSERT_EQ(page->GetCount(), 3);
    EXPECT_EQ(Tags(*page->GetObject(2)), std::vector<std::string>{"VQTR:Repository"});
    EXPECT_EQ(page->GetObject(2)->GetFlags() & 2, 2);
    GOObjectList moved;
    repository.Retrieve(GBuffer("b"), moved);
    EXPECT_EQ(Drawn(moved), Drawn(first));
    EXPECT_TRUE(SameSignature(moved, first));

    repository.Remove(GBuffer("a"));
    repository.GetIDs(ids);
    EXPECT_EQ(Strs(ids), (std::vector<std::string>{"a ", "b"}));
    repository.Clear();
    repository.GetIDs(ids);
    EXPECT_EQ(ids.GetCount(), 0);
}

TEST_F(GmContentRepositoryTest, TaggedGroupsKeepTheirTagBelowTheMarker) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    GmContentRepository repository;
    repository.StoreTagged(GBuffer("t"), three, GBuffer("Mine"));
    GOContent* page = repository.GetDocument().GetPage(1)->GetContent();
    ASSERT_EQ(page->GetCount(), 3);
    EXPECT_EQ(Tags(*page->GetObject(1)), (std::vector<std::string>{"VQTR:Repository", "Mine", "Own"}));

    GOObjectList plain;
    repository.Retrieve(GBuffer("t"), plain);
    ASSERT_EQ(plain.GetCount(), 3);
    EXPECT_EQ(Tags(*plain.Get(0)), std::vector<std::string>{"Mine"});
    GOObjectList untagged;
    repository.RetrieveTagged(GBuffer("t"), untagged);
    ASSERT_EQ(untagged.GetCount(), 3);
    EXPECT_EQ(Tags(*untagged.Get(1)), std::vector<std::string>{"Own"});
    EXPECT_EQ(Drawn(untagged), Drawn(three));
    EXPECT_TRUE(SameSignature(untagged, three));
}

TEST_F(GmContentRepositoryTest, ForeignMarkedContentIsListedButNotMatched) {
    // An extra entry beside ID, a non-string ID, a non-dictionary list.
    std::unique_ptr<GODocument> source =
        Source("foreign.pdf",
               "/VQTR:Repository << /ID (x) /More 1 >> BDC 0 0 5 5 re f EMC\n"
               "/VQTR:Repository << /ID 7 >> BDC 0 0 5 5 re f EMC\n"
               "/VQTR:Repository BMC 0 0 5 5 re f EMC\n"
               "/VQTR:Repository << /ID (x) >> BDC 0 0 6 6 re f EMC\n");
    ASSERT_TRUE(source);
    source->InsertNewPage(0, GRect{0, 0, 500, 500});
    GmContentRepository repository(*source, GRect{0, 0, 500, 500}, false, true);
    GArray<GBuffer> ids;
    repository.GetIDs(ids);
    EXPECT_EQ(Strs(ids), (std::vector<std::string>{"x", "x"}));
    GOObjectList out;
    repository.Retrieve(GBuffer("x"), out);
    EXPECT_EQ(out.GetCount(), 1);
    repository.Remove(GBuffer("x"));
    repository.GetIDs(ids);
    EXPECT_EQ(Strs(ids), std::vector<std::string>{"x"});
    repository.Clear();
    EXPECT_EQ(repository.GetDocument().GetPage(1)->GetContent()->GetCount(), 0);
}

TEST_F(GmContentRepositoryTest, IDsCarryTheStampAndTheFirstFreeCounter) {
    GmContentRepository::SetClock(FixedClock);
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    GOObjectList one;
    one.AppendBorrowed(*source->GetPage(0)->GetContent()->GetObject(0));
    GmContentRepository repository;

    struct Case {
        std::vector<const char*> stored;
        const char* id;
        const char* unique;
        const char* renewed;
    };
    const Case cases[] = {
        {{"x_1", "x_2"}, "x", "x_3", "x__20240102030405_1"},
        {{"x_2"}, "x", "x_1", "x__20240102030405_1"},
        {{"pic__20240101120000_1"},
         "pic__20240101120000_3",
         "pic__20240101120000_3_1",
         "pic__20240101120000_2"},
        {{}, "pic__20240101120000_3", "pic__20240101120000_3_1", "pic__20240101120000_1"},
        {{}, "a_b", "a_b_1", "a_b__20240102030405_1"},
    };
    for (const Case& c : cases) {
        repository.Clear();
        for (const char* id : c.stored) repository.Store(GBuffer(id), one);
        GBuffer unique(c.id);
        repository.MakeUniqueID(unique);
        EXPECT_EQ(Str(unique), c.unique) << c.id;
        GBuffer renewed(c.id);
        repository.RenewID(renewed);
        EXPECT_EQ(Str(renewed), c.renewed) << c.id;
    }
    GBuffer fresh("pre");
    repository.MakeNewID(fresh);
    const std::string text = Str(fresh);
    ASSERT_EQ(text.size(), std::string("pre__20240102030405_1").size()) << text;
    EXPECT_EQ(text.substr(0, 5), "pre__");
    EXPECT_EQ(text.substr(19), "_1");
    EXPECT_EQ(text.find_first_not_of("0123456789", 5), 19u);
}

TEST_F(GmContentRepositoryTest, MergeFromTakesObjectsWithTheirResources) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    GmContentRepository mine;
    GmContentRepository other;
    GOObjectList first;
    first.AppendBorrowed(*three.Get(0));
    mine.Store(GBuffer("g"), first);
    other.Store(GBuffer("g"), three);
    mine.MergeFrom(other);

    GOObjectList out;
    mine.Retrieve(GBuffer("g"), out);
    ASSERT_EQ(out.GetCount(), 4);
    GOObjectList both;
    both.AppendBorrowed(*three.Get(0));
    for (int32_t i = 0; i < 3; ++i) both.AppendBorrowed(*three.Get(i));
    EXPECT_EQ(Drawn(out), Drawn(both));

    const std::string saved = folder.Native("merged.pdf");
    mine.GetDocument().Save(GADocSaveParams(1, filetest::P(saved), 1, 4));
    EXPECT_TRUE(QpdfChecks(saved));
    // The font came over into the page's resources.
    const std::string qdf = Qdf(saved);
    EXPECT_NE(qdf.find("/BaseFont /Helvetica"), std::string::npos);
}

TEST_F(GmContentRepositoryTest, RepositoryFilesSaveEveryChangeAndReadBackEqual) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    const std::string path = folder.Native("repo.pdf");
    const mode_t previous = umask(022);
    {
        GmContentRepository repository(filetest::P(path), true, true);
        repository.Store(GBuffer("grp"), three);
        // The page as saved signs like the page in memory.
        GODocument saved(filetest::P(path));
        GOPageSignature before;
        GOPageSignature after;
        repository.GetDocument().GetPage(1)->ComputeSignature(before);
        saved.GetPage(1)->ComputeSignature(after);
        EXPECT_GT(before.GetCount(), 4);
        EXPECT_TRUE(before.IsComplete() && after.IsComplete());
        EXPECT_TRUE(before == after);
    }
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644);
    EXPECT_TRUE(QpdfChecks(path));
    std::string out;
    if (tooltest::RequireTool("pdfinfo")) {
        out = actiontest::Squeezed(tooltest::RunCommand("pdfinfo -box -f 1 -l 2 '" + path + "'"));
        EXPECT_NE(out.find("Page 1 MediaBox: 0.00 0.00 500.00 500.00"), std::string::npos) << out;
        EXPECT_NE(out.find("Page 2 MediaBox: 0.00 0.00 500.00 500.00"), std::string::npos) << out;
    }
    if (tooltest::RequireTool("mutool")) {
        ASSERT_TRUE(tooltest::RunTool("mutool trace '" + path + "' 2 2>&1", out));
        EXPECT_NE(out.find("<layer name=\"VQTR:Repository\"/>"), std::string::npos) << out;
        EXPECT_NE(out.find("<layer name=\"Own\"/>"), std::string::npos) << out;
    }
    const std::string qdf = Qdf(path);
    const size_t marked = qdf.find("/VQTR:Repository");
    ASSERT_NE(marked, std::string::npos);
    EXPECT_NE(qdf.find("/ID (grp)", marked), std::string::npos) << qdf.substr(marked, 80);
    {
        GmContentRepository reopened(filetest::P(path), false, true);
        EXPECT_FALSE(reopened.GetPath().IsEmpty());
        GOObjectList back;
        reopened.Retrieve(GBuffer("grp"), back);
        ASSERT_EQ(back.GetCount(), 3);
        EXPECT_EQ(Drawn(back), Drawn(three));
        EXPECT_TRUE(SameSignature(back, three));
    }
    // A file of one page is left alone.
    {
        GmContentRepository one(filetest::P(folder.Native("src.pdf")), false, true);
        EXPECT_TRUE(one.GetPath().IsEmpty());
        EXPECT_EQ(one.GetDocument().GetPageCount(), 2);
    }
    // A file that is no PDF throws.
    const std::string junk = Write("junk.pdf", "not a pdf at all");
    EXPECT_ANY_THROW(GmContentRepository(filetest::P(junk), false, true));
}

// Asks for an abort when step abortAt begins; counts the steps and keeps
// the weight of the first.
class AbortingCenter final : public GDefaultProgressCenter {
public:
    void OnBeginStep(double weight) override {
        if (++steps == abortAt) Abort();
        if (steps == 1) firstWeight = weight;
        GDefaultProgressCenter::OnBeginStep(weight);
    }
    int steps = 0;
    double firstWeight = -1;
    int abortAt = -1;
};

// Installs a center for its scope.
class CenterScope {
public:
    explicit CenterScope(GProgressCenter& center) : previous(GProgressCenter::SetDefault(&center)) {}
    ~CenterScope() { GProgressCenter::SetDefault(previous); }
    CenterScope(const CenterScope&) = delete;
    CenterScope& operator=(const CenterScope&) = delete;

private:
    GProgressCenter* previous;
};

// An abort at any step of a change leaves the repository file as it was;
// the change's own step weighs nothing.
TEST_F(GmContentRepositoryTest, AnAbortDuringAChangeLeavesTheFile) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    const std::string path = folder.Native("repo.pdf");
    const struct {
        const char* name;
        void (*change)(GmContentRepository&, const GOObjectList&);
    } changes[] = {
        {"store", [](GmContentRepository& r, const GOObjectList& o) { r.Store(GBuffer("new"), o); }},
        {"remove", [](GmContentRepository& r, const GOObjectList&) { r.Remove(GBuffer("kept")); }},
        {"clear", [](GmContentRepository& r, const GOObjectList&) { r.Clear(); }},
    };
    for (const auto& row : changes) {
        SCOPED_TRACE(row.name);
        { GmContentRepository(filetest::P(path), true, true).Store(GBuffer("kept"), three); }
        const std::string before = filetest::ReadFile(path);
        int aborts = 0;
        for (int at = 1;; ++at) {
            SCOPED_TRACE(at);
            ASSERT_LT(at, 1000);
            GmContentRepository repository(filetest::P(path), false, true);
            AbortingCenter center;
            center.abortAt = at;
            bool aborted = false;
            {
                CenterScope scope(center);
                try {
                    row.change(repository, three);
                } catch (const GAbortException&) {
                    aborted = true;
                }
            }
            if (!aborted) {
                EXPECT_EQ(center.firstWeight, 0.0);
                EXPECT_NE(filetest::ReadFile(path), before);
                break;
            }
            ++aborts;
            ASSERT_EQ(filetest::ReadFile(path), before);
        }
        // At least the change's own step and the save's.
        EXPECT_GE(aborts, 2);
    }
}

// Creating a repository file, over an old one or where there was none, and
// aborted at any step, leaves the path as it was; an old file saved over
// keeps its rights.
TEST_F(GmContentRepositoryTest, AnAbortedCreationLeavesThePath) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "over a file" : "new");
        const std::string path = folder.Native(existing ? "old.pdf" : "none.pdf");
        if (existing) {
            GmContentRepository(filetest::P(path), true, true).Store(GBuffer("kept"), three);
            ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        }
        const std::string before = existing ? filetest::ReadFile(path) : std::string();
        int aborts = 0;
        for (int at = 1;; ++at) {
            SCOPED_TRACE(at);
            ASSERT_LT(at, 1000);
            AbortingCenter center;
            center.abortAt = at;
            bool aborted = false;
            {
                CenterScope scope(center);
                try {
                    GmContentRepository repository(filetest::P(path), true, true);
                } catch (const GAbortException&) {
                    aborted = true;
                }
            }
            if (!aborted) break;
            ++aborts;
            ASSERT_EQ(std::filesystem::exists(path), existing);
            ASSERT_EQ(existing ? filetest::ReadFile(path) : std::string(), before);
        }
        EXPECT_GE(aborts, 2);
        // The file saved over keeps its rights.
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        if (existing) {
            EXPECT_EQ(info.st_mode & 0777, 0640);
        }
        GmContentRepository created(filetest::P(path), false, true);
        EXPECT_FALSE(created.GetPath().IsEmpty());
        EXPECT_FALSE(created.Contains(GBuffer("kept")));
    }
}

TEST_F(GmContentRepositoryTest, RepositoryOverAnotherDocumentNeverWrites) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    const std::string before = filetest::ReadFile(folder.Native("src.pdf"));
    GODocument doc(filetest::P(folder.Native("src.pdf")));
    GmContentRepository repository(doc, GRect{0, 0, 500, 500}, false, true);
    EXPECT_EQ(doc.GetPageCount(), 2);
    repository.Store(GBuffer("k"), three);
    repository.Remove(GBuffer("k"));
    repository.Store(GBuffer("k"), three);
    EXPECT_EQ(filetest::ReadFile(folder.Native("src.pdf")), before);
}

TEST_F(GmContentRepositoryTest, ActionListFilesCarryTheirContentThroughSaveLockAndCopy) {
    std::unique_ptr<GODocument> source = Source("src.pdf", kThree);
    ASSERT_TRUE(source);
    const GOObjectList three = PageObjects(*source);
    const std::string path = folder.Native("list.pdf");
    constexpr int32_t kParameter = 7;
    {
        GmActionListFile file(filetest::P(path), true);
        GmActionList& list = *file.GetActionList();
        ASSERT_EQ(file.GetRepository(), list.GetRepository());
        list.AddAction();
        TypedDictAccessors action(false, false);
        list.GetAction(0, action);
        action.SetBytes(kParameter, GBuffer("grp"), true);
        list.GetRepository()->Store(GBuffer("grp"), three);
        list.Touch();
        EXPECT_TRUE(list.SetPassword(GBuffer("pw")));
        EXPECT_TRUE(list.SetLockMode(1));
        ASSERT_TRUE(file.Save());
    }
    EXPECT_TRUE(QpdfChecks(path));
    // Locked, the page holds nothing in the clear.
    EXPECT_EQ(Qdf(path).find("/VQTR:Repository"), std::string::npos);

    GmActionListFile file(filetest::P(path), false);
    ASSERT_TRUE(file.IsValid());
    GmActionList& list = *file.GetActionList();
    GOObjectList content;
    list.GetActionContent(0, kParameter, content);
    ASSERT_EQ(content.GetCount(), 3);
    EXPECT_EQ(Drawn(content), Drawn(three));
    list.GetActionContent(0, kParameter + 1, content);
    list.GetActionContent(1, kParameter, content);
    EXPECT_EQ(content.GetCount(), 3);

    GmActionListFile copy(filetest::P(folder.Native("copy.pdf")), true);
    copy.GetRepository()->Store(GBuffer("old"), three);
    ASSERT_TRUE(copy.GetActionList()->CopyFrom(list));
    GArray<GBuffer> ids;
    copy.GetRepository()->GetUniqueIDs(ids);
    EXPECT_EQ(Strs(ids), std::vector<std::string>{"grp"});
    GOObjectList copied;
    copy.GetActionList()->GetActionContent(0, kParameter, copied);
    EXPECT_EQ(Drawn(copied), Drawn(three));

    copy.GetActionList()->ClearActions();
    copy.GetRepository()->GetIDs(ids);
    EXPECT_EQ(ids.GetCount(), 0);
}

}  // namespace
