/*
 * Exercises page lookup, insertion, moving, removal and counting in page trees, on small PDFs
 * built as text. Each test writes a PDF to a file and opens it as a GODocument; edits go through
 * the native implementation, and the results are checked in the page order and in the Count
 * entries of the nodes. Pages are told apart by their MediaBox width, 100 plus an id, so an order
 * can still be read after edits, after saving and from the output of outside tools. Damaged trees
 * must end in a fixed error code, a plain "not found" or a recount.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GONativeDocumentImp.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAReadLog.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PageTreePdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

using namespace GODocumentKey;
using pagetree::ExampleTree;
using pagetree::FlatTree;
using pagetree::Page;

class GOPageTreeTest : public PdfDocTest {
protected:
    GOPageTreeTest() : PdfDocTest("gopagetree") {}

    // The cast is unchecked, so doc must be backed by a GONativeDocumentImp. The reference points
    // into doc's own implementation and must not be used after doc is gone.
    static GONativeDocumentImp& Imp(GODocument& doc) {
        return *static_cast<GONativeDocumentImp*>(doc.GetImp());
    }
    // The pages' widths in tree order, less 100: their original indexes.
    static std::vector<int> Order(GODocument& doc) {
        // The cached count bounds the loop below, so it is refreshed first; a stale one after an
        // edit would list too few or too many pages.
        doc.UpdatePageCount();
        std::vector<int> ids;
        for (int i = 0; i < doc.Pages().GetCachedCount(); ++i) {
            const GADict page = doc.Pages().FindPageDict(i);
            // Element 2 is the right edge, which equals the width because the boxes start at 0: a
            // page 120 wide gives 20. Each page in the tree therefore needs a MediaBox before this
            // is called.
            ids.push_back(page.GetArray(kMediaBox).GetNumber(2).GetInt() - 100);
        }
        return ids;
    }
    static int Count(const GADict& node) { return node.GetNumber(kCount).GetInt(); }
    static GADict Root(GODocument& doc) { return doc.GetGADoc().GetRoot().GetDict(kPages); }

    // The page widths (less 100) that a tool reports, in its order.
    static std::vector<int> ToolOrder(const std::string& command, const std::string& pattern) {
        // Error output is merged in, but only text that matches the pattern counts. A tool that
        // fails yields a short or empty list, and the caller's comparison then fails.
        const std::string out = tooltest::RunCommand(command + " 2>&1");
        std::vector<int> ids;
        // The regex has to be a named object: the iterator keeps a pointer to it, so a temporary
        // would dangle.
        const std::regex re(pattern);
        // Group 1 of the pattern must hold the width. It is parsed as a double because tools may
        // print decimals: both "112" and "112.00" give 12.
        for (std::sregex_iterator it(out.begin(), out.end(), re), end; it != end; ++it)
            ids.push_back(static_cast<int>(std::stod((*it)[1].str())) - 100);
        return ids;
    }

    // Saves doc and checks it with qpdf, pdfinfo and mutool against order.
    void CheckWithTools(GODocument& doc, const std::string& name, const std::vector<int>& order) {
        // The tools read the saved file, so they judge what was written and not the document in
        // memory. The path goes into the commands in single quotes, so it must not contain one
        // itself.
        const std::string path = folder.Native(name);
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        if (tooltest::RequireTool("qpdf")) {
            std::string out;
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << name << ": " << out;
            // The output is compared with bare digits, which relies on RunCommand dropping the
            // final newline. The number of pages and the number of listed page lines must both
            // equal the size of order.
            EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + path + "'"),
                      std::to_string(order.size()));
            EXPECT_EQ(tooltest::RunCommand("qpdf --show-pages '" + path + "' | grep -c '^page '"),
                      std::to_string(order.size()));
        }
        if (tooltest::RequireTool("pdfinfo")) {
            // With a page range pdfinfo prints one size line for each page; without it there is a
            // single "Page size" line, which the pattern does not match.
            EXPECT_EQ(ToolOrder("pdfinfo -f 1 -l " + std::to_string(order.size()) + " '" + path + "'",
                                R"(Page +\d+ size: +([0-9.]+) x)"),
                      order)
                << name;
        }
        if (tooltest::RequireTool("mutool")) {
            // The raw string needs its own delimiter, since the pattern contains a parenthesis
            // followed by a quote, which would end a plain raw string early.
            EXPECT_EQ(ToolOrder("mutool pages '" + path + "'", R"re(<MediaBox l="0" b="0" r="([0-9.]+)")re"),
                      order)
                << name;
        }
    }
};

}  // namespace

TEST_F(GOPageTreeTest, FindPageDictSkipsSubtreesByCount) {
    GODocument doc{filetest::P(Write("example.pdf", ExampleTree()))};
    // Index 3 lies past the three pages held by the root's first two kids, so the search goes into
    // the third kid with 0 left over and takes its first page, object 8.
    EXPECT_EQ(doc.Pages().FindPageDict(3).GetObjectNumber(), 8) << "P3";
    EXPECT_EQ(doc.Pages().FindPageDict(2).GetObjectNumber(), 7);
    // The tree holds pages 0 to 4. An index outside that range gives an invalid dictionary, not an
    // exception.
    EXPECT_FALSE(doc.Pages().FindPageDict(5).IsValid());
    EXPECT_FALSE(doc.Pages().FindPageDict(-1).IsValid());
    EXPECT_EQ(doc.Pages().GetPageIndexOfDict(doc.Pages().FindPageDict(4)), 4) << "P4";
    // A path has one entry for each inner node from the root down, with the kid taken there; the
    // page itself gets no entry. Here that is kid 2 of object 2, then kid 0 of object 4.
    GOPageTreePath path;
    ASSERT_TRUE(Imp(doc).FindPagePath(3, path));
    ASSERT_EQ(path.GetCount(), 2);
    EXPECT_EQ(path[0].node.GetObjectNumber(), 2);
    EXPECT_EQ(path[0].kid, 2);
    EXPECT_EQ(path[1].node.GetObjectNumber(), 4);
    EXPECT_EQ(path[1].kid, 0);
}

TEST_F(GOPageTreeTest, TheEleventhKidSplitsTheRoot) {
    GODocument doc{filetest::P(Write("flat.pdf", FlatTree(10)))};
    // Taken before the insertion, so that the old root can be found again below the new one.
    const GADict oldRoot = Root(doc);
    GADict page(doc.GetGADoc(), kGAIndirect);
    page.Put(kType, GAName(doc.GetGADoc(), GODocumentValue::kPage, kGADirect));
    GAArray box(doc.GetGADoc(), kGADirect);
    for (int v : {0, 0, 120, 200}) box.Append(GANumber(doc.GetGADoc(), kGADirect, v));
    page.Put(kMediaBox, box);
    // Index 10 is one past the last page, so this appends. The root already has ten kids and the
    // eleventh forces the split.
    Imp(doc).InsertPageDict(10, page);
    const GADict root = Root(doc);
    ASSERT_FALSE(GOPageTree::IsSameObject(root, oldRoot)) << "a new root";
    EXPECT_EQ(Count(root), 11);
    const GAArray kids = root.GetArray(kKids);
    ASSERT_EQ(kids.GetCount(), 2);
    EXPECT_TRUE(GOPageTree::IsSameObject(kids.Get(0), oldRoot));
    // The eleven kids are divided six and five. The old root keeps the first six and is changed in
    // place, so the handle taken earlier shows the new values.
    EXPECT_EQ(Count(oldRoot), 6);
    EXPECT_EQ(oldRoot.GetArray(kKids).GetCount(), 6);
    const GADict added = kids.GetDict(1);
    EXPECT_EQ(Count(added), 5);
    EXPECT_TRUE(GOPageTree::IsSameObject(page.GetDict(kParent), added))
        << "the new page went with the last five";
    EXPECT_TRUE(GOPageTree::IsSameObject(oldRoot.GetDict(kParent), root));
    EXPECT_EQ(Order(doc), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20}));
}

TEST_F(GOPageTreeTest, ALeafNodeSplitsBesideItself) {
    // Root [Pages{10 pages}, P10].
    std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>", "", ""};
    // Objects are numbered by their place in the vector, from 1: catalog 1, root 2, the full node
    // 3, pages 0 to 9 as objects 4 to 13, and page 10 as object 14.
    std::string kids;
    for (int i = 0; i < 10; ++i) {
        o.push_back(Page(i, 3));
        kids += std::to_string(4 + i) + " 0 R ";
    }
    o.push_back(Page(10, 2));
    o[1] = "<< /Type /Pages /Count 11 /Kids [3 0 R 14 0 R] >>";
    o[2] = "<< /Type /Pages /Parent 2 0 R /Count 10 /Kids [" + kids + "] >>";
    GODocument doc{filetest::P(Write("leaf.pdf", ClassicPdf(o)))};
    GADict page(doc.GetGADoc(), kGAIndirect);
    page.Put(kType, GAName(doc.GetGADoc(), GODocumentValue::kPage, kGADirect));
    page.Put(kMediaBox, GAArray(doc.GetGADoc(), kGADirect));
    // The box is filled after it was put into the page. This works because the handle fetched here
    // shares its array with the page; Order() later reads the width 150 as id 50.
    GAArray box = page.GetArray(kMediaBox);
    for (int v : {0, 0, 150, 200}) box.Append(GANumber(doc.GetGADoc(), kGADirect, v));
    // The node has ten kids, so an eleventh at position 3 splits it into six and five. The root
    // has room for one more kid, so the split stops there.
    Imp(doc).InsertPageDict(3, page);
    const GADict root = Root(doc);
    EXPECT_EQ(root.GetObjectNumber(), 2) << "the root stays";
    EXPECT_EQ(Count(root), 12) << "grows by one only";
    const GAArray rootKids = root.GetArray(kKids);
    ASSERT_EQ(rootKids.GetCount(), 3);
    EXPECT_EQ(Count(rootKids.GetDict(0)), 6);
    EXPECT_EQ(Count(rootKids.GetDict(1)), 5) << "the new node follows the split one";
    EXPECT_EQ(Order(doc), (std::vector<int>{0, 1, 2, 50, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(GOPageTreeTest, EditsAtFirstMiddleAndLastPassTheTools) {
    GODocument doc{filetest::P(Write("example.pdf", ExampleTree()))};
    GONativeDocumentImp& imp = Imp(doc);
    // Builds a page that is not in the tree yet, with its id in the width: id 10 becomes a box 110
    // wide.
    auto newPage = [&](int id) {
        GADict page(doc.GetGADoc(), kGAIndirect);
        page.Put(kType, GAName(doc.GetGADoc(), GODocumentValue::kPage, kGADirect));
        GAArray box(doc.GetGADoc(), kGADirect);
        for (int v : {0, 0, 100 + id, 200}) box.Append(GANumber(doc.GetGADoc(), kGADirect, v));
        page.Put(kMediaBox, box);
        return page;
    };
    // Each index refers to the order left by the insertion before it. The last one, 7, equals the
    // page count at that point and so appends.
    imp.InsertPageDict(0, newPage(10));
    imp.InsertPageDict(3, newPage(11));
    imp.InsertPageDict(7, newPage(12));
    std::vector<int> order = {10, 0, 1, 11, 2, 3, 4, 12};
    EXPECT_EQ(Order(doc), order);
    CheckWithTools(doc, "inserted.pdf", order);

    // The target comes first and the source second, and the target is the index the page has
    // afterwards. The last move takes page 2 from index 4 to 3, ahead of the inserted 11.
    imp.MovePage(7, 0);  // first to last
    imp.MovePage(0, 6);  // last but one to first
    imp.MovePage(3, 4);  // middle, within one node
    order = {12, 0, 1, 2, 11, 3, 4, 10};
    EXPECT_EQ(Order(doc), order);
    EXPECT_EQ(Count(Root(doc)), 8);
    CheckWithTools(doc, "moved.pdf", order);

    // The indexes shift with each removal: 0 is page 12, then 3 is page 11, then 5 is page 10.
    // Only the five pages of the original file remain.
    EXPECT_TRUE(imp.RemovePageDict(doc.Pages().FindPageDict(0)));
    EXPECT_TRUE(imp.RemovePageDict(doc.Pages().FindPageDict(3)));
    EXPECT_TRUE(imp.RemovePageDict(doc.Pages().FindPageDict(5)));
    order = {0, 1, 2, 3, 4};
    EXPECT_EQ(Order(doc), order);
    CheckWithTools(doc, "removed.pdf", order);
    // This dictionary was never inserted, so removal has to report false instead of changing the
    // tree.
    GADict stray(doc.GetGADoc(), kGAIndirect);
    EXPECT_FALSE(imp.RemovePageDict(stray));
}

TEST_F(GOPageTreeTest, MovesAndRemovalsFollowTheCounts) {
    // [A: p0 p1] [B: p2 p3]
    std::vector<std::string> o = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 4 /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [5 0 R 6 0 R] >>",
        "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [7 0 R 8 0 R] >>",
        Page(0, 3),
        Page(1, 3),
        Page(2, 4),
        Page(3, 4),
    };
    GODocument doc{filetest::P(Write("ab.pdf", ClassicPdf(o)))};
    GONativeDocumentImp& imp = Imp(doc);
    const GADict root = Root(doc);
    const GADict a = root.GetArray(kKids).GetDict(0);
    const GADict b = root.GetArray(kKids).GetDict(1);
    // Page 1 goes from index 1 to index 3 and so changes nodes. A loses one and B gains one, while
    // the root's Count stays at 4.
    imp.MovePage(3, 1);
    EXPECT_EQ(Order(doc), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(Count(a), 1);
    EXPECT_EQ(Count(b), 3);
    EXPECT_EQ(Count(root), 4);
    imp.MovePage(9, 0);  // outside: nothing
    EXPECT_EQ(Order(doc), (std::vector<int>{0, 2, 3, 1}));
    imp.MovePage(2, 0);  // A's only page leaves A
    EXPECT_EQ(Order(doc), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(root.GetArray(kKids).GetCount(), 1) << "the emptied node is gone";
    // The first page is removed four times, as the rest move up. The root must survive with no
    // kids and a Count of 0, so that a page can still be inserted.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(imp.RemovePageDict(doc.Pages().FindPageDict(0)));
    EXPECT_EQ(Count(root), 0);
    EXPECT_EQ(root.GetArray(kKids).GetCount(), 0);
    // This page has no MediaBox, so Order() cannot be used once it is in the tree; Count and
    // Parent are checked directly.
    GADict first(doc.GetGADoc(), kGAIndirect);
    imp.InsertPageDict(0, first);
    EXPECT_EQ(Count(root), 1);
    EXPECT_TRUE(GOPageTree::IsSameObject(first.GetDict(kParent), root));
}

TEST_F(GOPageTreeTest, BrokenTreesFailAsDecided) {
    struct Case {
        const char* name;
        std::string pdf;
        // Used for both lookups and also as the insertion position.
        int index;
        int32_t findCode;  // 0: FindPageDict answers
        bool found;
    };
    // Kids of the root that list the root again, and one that lists a node
    // whose Kids come back to it.
    const std::vector<Case> cases = {
        {"self in Kids",
         ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 3 /Kids [2 0 R 3 0 R] >>",
                     Page(0, 2)}),
         1, GAExceptionCode::kWrongObjectType, false},
        {"two-node cycle",
         ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 4 /Kids [3 0 R] >>",
                     "<< /Type /Pages /Parent 2 0 R /Count 4 /Kids [2 0 R] >>"}),
         0, GAExceptionCode::kWrongObjectType, false},
        {"Count too high", FlatTree(2).replace(FlatTree(2).find("/Count 2"), 8, "/Count 9"), 5, 0, false},
        {"untyped node with Kids is inner",
         ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                     "<< /Parent 2 0 R /Count 1 /Kids [4 0 R] >>", Page(0, 3)}),
         0, 0, true},
        {"leaf without Type",
         ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                     "<< /Parent 2 0 R /MediaBox [0 0 1 1] >>"}),
         0, GAExceptionCode::kWrongObjectType, false},
    };
    for (const Case& c : cases) {
        GODocument doc{filetest::P(Write("broken.pdf", c.pdf))};
        if (c.findCode != 0) {
            EXPECT_EQ(testsupport::CodeOf([&] { doc.Pages().FindPageDict(c.index); }), c.findCode) << c.name;
        } else {
            EXPECT_EQ(doc.Pages().FindPageDict(c.index).IsValid(), c.found) << c.name;
        }
        // GetPage reports the same code whenever there is no page to give, whether FindPageDict
        // threw or just came back invalid.
        if (!c.found) {
            EXPECT_EQ(testsupport::CodeOf([&] { doc.GetPage(c.index); }), 1119000) << c.name;
        }
        // Insertion and removal stay bounded too.
        try {
            // Either outcome is accepted: the edit succeeds, or it fails with the wrong-type code.
            // An endless descent or another error code would not pass.
            GADict page(doc.GetGADoc(), kGAIndirect);
            Imp(doc).InsertPageDict(c.index, page);
            Imp(doc).RemovePageDict(page);
        } catch (const GException& e) {
            EXPECT_EQ(e.GetCode(), GAExceptionCode::kWrongObjectType) << c.name;
        }
    }
}

// A root Count that does not say how many pages the tree holds gives way to
// the pages counted, with a warning; every page the tree holds is found,
// in tree order. The tree of the page-access example holds five pages, two
// levels deep.
TEST_F(GOPageTreeTest, ARootCountThatCannotBeTrueIsCounted) {
    struct Case {
        const char* name;
        const char* count;  // the root's Count entry, "" for none
        int32_t pages;
        bool warned;
    };
    const std::vector<Case> cases = {
        {"right", "/Count 5", 5, false},
        {"absent", "", 5, true},
        {"a name", "/Count /Five", 5, true},
        {"negative", "/Count -1", 5, true},
        {"0 over pages", "/Count 0", 5, true},
        {"beyond 32 bits", "/Count 9999999999", 5, true},
        {"not whole", "/Count 4.5", 5, true},
        // A Count the tree could hold stands, as far as it goes.
        {"too low", "/Count 3", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root lists node 3, page object 7, then node 4, so tree order is objects 5, 6, 7, 8,
        // 9. Pages 3 and 4 are reached only if the third kid is followed.
        const std::string pdf = ClassicPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            std::string("<< /Type /Pages ") + c.count + " /Kids [3 0 R 7 0 R 4 0 R] >>",
            "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [5 0 R 6 0 R] >>",
            "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [8 0 R 9 0 R] >>",
            Page(0, 3),
            Page(1, 3),
            Page(2, 2),
            Page(3, 4),
            Page(4, 4),
        });
        GODocument doc{filetest::P(Write("count.pdf", pdf))};
        EXPECT_EQ(doc.GetPageCount(), c.pages);
        for (int32_t i = 0; i < c.pages; ++i) {
            GRef<GOPage> page = doc.GetPage(i);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->GetDict().GetArray(kMediaBox).GetNumber(2).GetInt(), 100 + i);
        }
        // The first index past the reported count fails. In the "too low" case that is index 3,
        // although the tree does hold a page there.
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetPage(c.pages); }), 1119000);
        int32_t warnings = 0;
        const GArray<GAReadWarning>& log = doc.GetGADoc().GetReadLog()->GetWarnings();
        // The count and several pages have been asked for by now, so a total of 1 also shows that
        // the warning is not repeated with each access.
        for (const GAReadWarning& w : log) warnings += w.kind == GAReadWarning::kPageCount;
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
    }
}

// Past the identities kept in place, a repeat is still met: indirect pages
// by number, direct ones by implementation, and a tree that lists an early
// page again late fails its page order as a cycle does.
TEST_F(GOPageTreeTest, RepeatsPastTheFirstIdentitiesAreMet) {
    constexpr int kPages = 200;
    GODocument doc{filetest::P(Write("flat.pdf", FlatTree(kPages)))};
    GADict root = Root(doc);
    const GAArray kids = root.GetArray(kKids);
    GOPageTree::VisitedSet seen;
    // Keeps the direct dictionaries for the second loop. Their identity is their implementation,
    // so a newly made one would count as new and not as a repeat.
    std::vector<GAObject> direct;
    for (int i = 0; i < kPages; ++i) {
        // Indirect and direct objects go into one set in turn, 400 in all, and none may be
        // mistaken for another.
        ASSERT_TRUE(seen.TryEnter(kids.GetDict(i), 1)) << i;
        direct.push_back(GADict(doc.GetGADoc(), kGADirect));
        ASSERT_TRUE(seen.TryEnter(direct.back(), 1)) << i;
    }
    for (int i = 0; i < kPages; ++i) {
        EXPECT_FALSE(seen.TryEnter(kids.GetDict(i), 1)) << i;
        EXPECT_FALSE(seen.TryEnter(direct[static_cast<size_t>(i)], 1)) << i;
    }
    // A fresh set has met nothing, so the refusal here can only come from the depth limit.
    EXPECT_FALSE(GOPageTree::VisitedSet().TryEnter(root, GOPageTree::kMaxDepth + 1));

    std::vector<GADict> pages, nodes;
    ASSERT_TRUE(GOPageTree::CollectPages(root, pages, &nodes));
    EXPECT_EQ(pages.size(), static_cast<size_t>(kPages));
    // Page 150 is listed a second time, at index 200. The temporary handle shares the root's Kids
    // array, so the append changes the tree itself.
    GAArray(root.Get(kKids)).Append(kids.Get(150));
    // Count is raised to 201 to agree with the longer Kids array, which leaves the repeated page
    // as the reason for the failure.
    root.Put(kCount, GANumber(doc.GetGADoc(), kGADirect, kPages + 1));
    EXPECT_EQ(testsupport::CodeOf([&] { GOPageTree::CollectPages(root, pages, &nodes); }),
              GAExceptionCode::kWrongObjectType);
}
