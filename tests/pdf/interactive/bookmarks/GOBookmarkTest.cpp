/*
 * Builds, edits and crafts PDF outline trees and checks them both in memory and in the saved file,
 * where qpdf and mutool serve as outside readers when they are installed. The fixture turns a walk
 * of the outline into the lines those readers' listings are compared in, so a whole tree is judged
 * by one string comparison. Saving releases the document's bookmark items, so a test that goes on
 * after a save has to fetch the root again through OutlinesOf and the items through a fresh walk.
 * Many checks turn on Count, which is positive for an open item and negative for a closed one.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/bookmarks/GOBookmark.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "support/ClassicPdf.h"
#include "support/OutlineOracle.h"
#include "support/PdfDocTestSupport.h"

namespace {

const GName kCount("Count");
const GName kC("C");
const GName kF("F");

class GOBookmarkTest : public PdfDocTest {
protected:
    GOBookmarkTest() : PdfDocTest("gobookmark") {}

    // A new document of n pages whose outline root is made.
    std::unique_ptr<GODocument> NewDocument(int pages = 1) {
        // Only the pages are made here. The outline root comes into being when a test calls
        // OutlinesOf with true, and FactoryKeepsOneItemPerDictionary relies on that by expecting
        // null before it.
        auto doc = std::make_unique<GODocument>(1);
        for (int i = 0; i < pages; ++i) doc->InsertNewPage(i, GRect(0, 0, 612, 792));
        return doc;
    }
    GOBookmark* Item(GODocument& doc, const char* title) {
        return GOBookmark::Create(doc.GetGADoc(), GString(title));
    }
    // Flags of 0 ask for a full save. Afterwards the item pointers a test took earlier are
    // released ones, so whatever is to be read from them has to be read before this call.
    std::string Save(GODocument& doc, const std::string& name) {
        const std::string path = folder.Native(name);
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }
    std::string Title(GOBookmark* item) {
        GString title;
        item->GetTitle(title);
        const GBuffer bytes = title.ToBuffer(GEncoding::GetUTF8());
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }
    // Count, or "-" when the item has none.
    static std::string CountOf(GOBookmark* item) {
        return item->GetDict().Has(kCount) ? std::to_string(item->GetCount()) : "-";
    }
    // Our own walk in the oracles' form: "depth title open|closed page view".
    std::string OurOutline(GODocument& doc) {
        // A line reads "1 B open 2 /FitH" for a top-level item on the second page, or ends in " -"
        // when the item has no destination array. A parent comes before its children.
        std::string out;
        GOBookmarkWalk walk(GOBookmark::OutlinesOf(doc, false));
        while (GOBookmark* item = walk.Next()) {
            out += std::to_string(walk.GetDepth()) + " " + Title(item) + " " +
                   (item->IsOpen() ? "open" : "closed");
            const GAObject dest = item->GetDest();
            if (dest.IsValid() && dest.GetType() == kGAArrayType) {
                const GAArray array(dest);
                int32_t page = 0;
                // The page is found by object number, since the destination refers to the page's
                // dictionary and not to an index. Index 1 prints as 2; when no page matches, the
                // loop ends at the page count and a three-page document prints 4, which no real
                // page has.
                while (page < doc.GetPageCount() &&
                       doc.Pages().GetPageDict(page).GetObjectNumber() != array.Get(0).GetObjectNumber())
                    ++page;
                out += " " + std::to_string(page + 1) + " /" +
                       std::string(GAName(array.Get(1)).GetBytes().GetCString());
            } else {
                out += " -";
            }
            out += "\n";
        }
        // The listings compared with end without a line break, so the last one goes. An empty
        // outline leaves the string empty, and pop_back on an empty string is undefined.
        if (!out.empty()) out.pop_back();
        return out;
    }
    // mutool's marks of the same walk.
    std::string OurMarks(GODocument& doc) {
        std::string out;
        GOBookmarkWalk walk(GOBookmark::OutlinesOf(doc, false));
        while (GOBookmark* item = walk.Next()) {
            const char* mark = item->GetFirst() == nullptr ? "|" : item->IsOpen() ? "-" : "+";
            out += std::to_string(walk.GetDepth()) + " " + Title(item) + " " + mark + "\n";
        }
        if (!out.empty()) out.pop_back();
        return out;
    }
};

// The Count examples: each row builds a small tree, makes one edit and
// lists the Counts of the named items afterwards ("-" for none).
TEST_F(GOBookmarkTest, CountExamplesAfterEachEdit) {
    struct Row {
        const char* name;
        // Builds under root, edits, and answers the Counts to check.
        std::function<std::vector<std::string>(GODocument&, GOBookmark* root)> run;
        std::vector<std::string> want;
    };
    auto item = [&](GODocument& doc, const char* title) { return Item(doc, title); };
    const std::vector<Row> rows = {
        {"first child of an empty root",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             root->AppendChild(a);
             EXPECT_EQ(root->GetFirst(), a);
             EXPECT_EQ(root->GetLast(), a);
             EXPECT_EQ(a->GetParent(), root);
             return std::vector<std::string>{CountOf(root), CountOf(a)};
         },
         {"1", "-"}},
        {"closed A of three, then opened and closed",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             GOBookmark* b = item(doc, "B");
             root->AppendChild(a);
             root->AppendChild(b);
             for (const char* t : {"a1", "a2", "a3"}) a->AppendChild(item(doc, t));
             // A with a1 to a3 counts 3 and the root 2 + 3 = 5. Closing A turns its 3 into -3 and
             // takes those three out of the root, 5 - 3 = 2; opening it puts them back, and the
             // second closing must land on the same pair again.
             a->SetOpen(false);
             std::vector<std::string> seen{CountOf(a), CountOf(root)};
             a->SetOpen(true);
             seen.push_back(CountOf(a));
             seen.push_back(CountOf(root));
             a->SetOpen(false);
             seen.push_back(CountOf(a));
             seen.push_back(CountOf(root));
             return seen;
         },
         {"-3", "2", "3", "5", "-3", "2"}},
        {"append under a closed item of two",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             root->AppendChild(a);
             a->AppendChild(item(doc, "a1"));
             a->AppendChild(item(doc, "a2"));
             a->SetOpen(false);
             // A closed item still counts what it would show when opened, so -2 becomes -3. The
             // root stays at 1, because nothing below a closed item is visible from above it.
             a->AppendChild(item(doc, "a3"));
             return std::vector<std::string>{CountOf(a), CountOf(root)};
         },
         {"-3", "1"}},
        {"append under an open item inside an open item",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             GOBookmark* b = item(doc, "B");
             root->AppendChild(a);
             a->AppendChild(b);
             b->AppendChild(item(doc, "b1"));
             std::vector<std::string> seen{CountOf(b), CountOf(a), CountOf(root)};
             // B goes from 1 to 2, and as A and the root are open too, both rise by the same one:
             // A from 2 to 3, the root from 3 to 4. An item that gets its first child starts out
             // open, so no SetOpen is needed here.
             b->AppendChild(item(doc, "b2"));
             seen.push_back(CountOf(b));
             seen.push_back(CountOf(a));
             seen.push_back(CountOf(root));
             return seen;
         },
         {"1", "2", "3", "2", "3", "4"}},
        {"closing a count of 3 below a closed ancestor",
         [&](GODocument& doc, GOBookmark* root) {
             // root > T (closed) > U (open) > V (count 3)
             GOBookmark* t = item(doc, "T");
             GOBookmark* u = item(doc, "U");
             GOBookmark* v = item(doc, "V");
             root->AppendChild(t);
             t->AppendChild(u);
             u->AppendChild(v);
             for (const char* n : {"v1", "v2", "v3"}) v->AppendChild(item(doc, n));
             // V counts 3, U 1 + 3 = 4 and T 1 + 4 = 5, which makes the root 6. Closing T gives -5
             // and leaves the root with T alone, 6 - 5 = 1.
             t->SetOpen(false);
             std::vector<std::string> seen{CountOf(v), CountOf(u), CountOf(t), CountOf(root)};
             // V turns from 3 to -3 and U drops from 4 to 1. T is closed, so its size shrinks
             // instead, from -5 to -2, and there the change stops: the root could see none of it
             // and keeps 1.
             v->SetOpen(false);
             seen.push_back(CountOf(v));
             seen.push_back(CountOf(u));
             seen.push_back(CountOf(t));
             seen.push_back(CountOf(root));
             return seen;
         },
         {"3", "4", "-5", "1", "-3", "1", "-2", "1"}},
        {"detaching the only child",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             GOBookmark* c = item(doc, "c");
             root->AppendChild(a);
             a->AppendChild(c);
             // Losing the last child takes First, Last and Count off A, and the child loses its
             // own links, so it carries no old neighbours to another place. The root falls from 2
             // to 1.
             EXPECT_EQ(a->DetachFirstChild(), c);
             EXPECT_FALSE(a->GetDict().Has(GName("First")));
             EXPECT_FALSE(a->GetDict().Has(GName("Last")));
             EXPECT_FALSE(c->GetDict().Has(GName("Parent")));
             EXPECT_FALSE(c->GetDict().Has(GName("Prev")));
             EXPECT_FALSE(c->GetDict().Has(GName("Next")));
             return std::vector<std::string>{CountOf(a), CountOf(root)};
         },
         {"-", "1"}},
        {"removing an item with open children",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             GOBookmark* b = item(doc, "B");
             root->AppendChild(a);
             root->AppendChild(b);
             b->AppendChild(item(doc, "b1"));
             b->AppendChild(item(doc, "b2"));
             std::vector<std::string> seen{CountOf(root)};
             // DetachNext takes out the sibling after a. With B go its two visible children, so
             // the root falls by 1 + 2, from 4 to 1, while B keeps its own Count of 2.
             EXPECT_EQ(a->DetachNext(), b);
             seen.push_back(CountOf(root));
             seen.push_back(CountOf(b));
             return seen;
         },
         {"4", "1", "2"}},
        {"opening an item without children",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             root->AppendChild(a);
             // Neither call may leave a Count behind: an entry of 0 would show here as "0" instead
             // of "-".
             a->SetOpen(true);
             a->SetOpen(false);
             return std::vector<std::string>{CountOf(a), CountOf(root)};
         },
         {"-", "1"}},
        {"appending to an item without children but a negative Count",
         [&](GODocument& doc, GOBookmark* root) {
             GOBookmark* a = item(doc, "A");
             root->AppendChild(a);
             // The entry is written straight into the dictionary. Its sign counts as the closed
             // state, its number does not: with one child added the result is -1 and not -2, and
             // the root does not see the child.
             a->GetDict().Put(kCount, GANumber(doc.GetGADoc(), kGADirect, -1));
             a->AppendChild(item(doc, "a1"));
             return std::vector<std::string>{CountOf(a), CountOf(root)};
         },
         {"-1", "1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = NewDocument();
        GOBookmark* root = GOBookmark::OutlinesOf(*doc, true);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(row.run(*doc, root), row.want);
        const std::string path = Save(*doc, "examples.pdf");
        EXPECT_EQ(outlineoracle::CheckCounts(path, folder.Native("")),
                  tooltest::HaveTool("qpdf") ? "ok" : "");
        // mutool sees the same open and closed items.
        const std::string marks = outlineoracle::MutoolOutline(path, folder.Native(""));
        if (!marks.empty()) {
            EXPECT_EQ(marks, OurMarks(*doc));
        }
    }
}

// A tree edited step by step; after every edit the saved file's Counts and
// links are checked by qpdf's reading, and titles, destinations and open
// states agree with qpdf's outline reader and mutool's listing.
TEST_F(GOBookmarkTest, EveryEditKeepsCountsAsQpdfAndMutoolRead) {
    auto doc = NewDocument(3);
    GOBookmark* root = GOBookmark::OutlinesOf(*doc, true);
    std::map<std::string, GOBookmark*> items;
    const char* const views[] = {"Fit", "FitH", "XYZ"};
    int next = 0;
    // Makes an item whose page and view both follow from its running number, so expected
    // destinations can be worked out: E is the tenth made, number 9, and 9 % 3 = 0 gives page 1
    // with /Fit, as the last check of the test expects.
    auto add = [&](const std::string& title) {
        GOBookmark* made = Item(*doc, title.c_str());
        GAArray dest(doc->GetGADoc(), kGADirect);
        dest.Append(doc->Pages().GetPageDict(next % 3));
        dest.Append(GAName(doc->GetGADoc(), GBuffer(views[next % 3]), kGADirect));
        ++next;
        made->SetDest(dest);
        // The edits look items up by title when they run, not when the table is built, because
        // each save replaces the pointers behind the titles.
        items[title] = made;
        return made;
    };
    for (const char* t : {"A", "B", "C"}) root->AppendChild(add(t));
    for (const char* t : {"A1", "A2"}) items["A"]->AppendChild(add(t));
    items["B"]->AppendChild(add("B1"));
    items["B1"]->AppendChild(add("B1a"));
    items["B1"]->AppendChild(add("B1b"));
    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    // The edits build on each other, so their order is part of the test. B holds B1 with B1a and
    // B1b: closed it counts -3, closing B1 inside it makes that -1, and opening B then gives 1.
    const std::vector<Edit> edits = {
        {"built", [] {}},
        {"close B", [&] { items["B"]->SetOpen(false); }},
        {"insert D before B", [&] { items["B"]->InsertBefore(add("D")); }},
        {"insert E after C", [&] { items["C"]->InsertAfter(add("E")); }},
        {"close B1 inside closed B", [&] { items["B1"]->SetOpen(false); }},
        {"open B", [&] { items["B"]->SetOpen(true); }},
        {"remove A2", [&] { EXPECT_EQ(items["A"]->DetachLastChild(), items["A2"]); }},
        {"prepend F", [&] { root->PrependChild(add("F")); }},
        {"move B's children to C", [&] { EXPECT_TRUE(items["B"]->MoveChildrenTo(items["C"])); }},
        {"open B1 under C", [&] { items["B1"]->SetOpen(true); }},
        {"remove D", [&] { EXPECT_EQ(items["A"]->DetachNext(), items["D"]); }},
        {"move A1 first under B1",
         [&] {
             // By now A2 is gone and A1 is A's only child, so taking it leaves A without children.
             // Detaching before prepending moves the item instead of linking it in two places.
             GOBookmark* a1 = items["A"]->DetachFirstChild();
             EXPECT_EQ(a1, items["A1"]);
             items["B1"]->PrependChild(a1);
         }},
        {"remove the first child of the root", [&] { EXPECT_EQ(root->DetachFirstChild(), items["F"]); }},
        {"remove every child of C", [&] { items["C"]->RemoveAllChildren(); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.run();
        const std::string path = Save(*doc, "edited.pdf");
        // The save released the document's items: they are found again.
        root = GOBookmark::OutlinesOf(*doc, false);
        // Titles are unique in this tree, so the walk overwrites the entry of each item still in
        // it. Items detached earlier keep an outdated pointer in the map, and no later edit looks
        // them up.
        GOBookmarkWalk again(root);
        while (GOBookmark* found = again.Next()) items[Title(found)] = found;
        // Without the tools the loop still runs the edits and fetches the items anew, so the check
        // after the loop holds either way.
        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("mutool")) continue;
        EXPECT_EQ(outlineoracle::CheckCounts(path, folder.Native("")), "ok");
        EXPECT_EQ(outlineoracle::QpdfOutline(path, folder.Native("")), OurOutline(*doc));
        EXPECT_EQ(outlineoracle::MutoolOutline(path, folder.Native("")), OurMarks(*doc));
    }
    // F and D are out, B's children went to C and were removed there, and A lost both of its own.
    // Items without children read as open, so all four lines say so.
    EXPECT_EQ(OurOutline(*doc), "1 A open 1 /Fit\n1 B open 2 /FitH\n1 C open 3 /XYZ\n1 E open 1 /Fit");
}

// Outlines of crafted files: each opens, its walk ends with every item
// given once, and an edit recounts or fails with the wrong-type error.
TEST_F(GOBookmarkTest, CraftedOutlinesWalkOnceAndRecount) {
    struct Row {
        const char* name;
        // Objects 4 on: the outline root and its items.
        std::vector<std::string> outline;
        std::vector<std::string> walk;
        // Whether appending a child under the root's first child recounts
        // (false: the wrong-type error).
        bool recounts;
    };
    // In the Next and First cycles a link leads back to an item already given, and the walk must
    // stop there. In the Parent cycle 5 and 6 name each other as parent, so a recount climbing
    // from 5 never comes to the root. In the last row Next names object 3, the page, which is
    // given as an item with an empty title.
    const std::vector<Row> rows = {
        {"Next cycle",
         {"<< /First 5 0 R /Last 6 0 R /Count 2 >>", "<< /Title (a) /Parent 4 0 R /Next 6 0 R >>",
          "<< /Title (b) /Parent 4 0 R /Prev 5 0 R /Next 5 0 R >>"},
         {"1 a", "1 b"},
         true},
        {"First cycle",
         {"<< /First 5 0 R /Last 5 0 R /Count 1 >>",
          "<< /Title (a) /Parent 4 0 R /First 6 0 R /Last 6 0 R >>",
          "<< /Title (b) /Parent 5 0 R /First 5 0 R /Last 5 0 R >>"},
         {"1 a", "2 b"},
         true},
        {"First of the root itself",
         {"<< /First 4 0 R /Last 5 0 R >>", "<< /Title (a) /Parent 4 0 R >>"},
         {},
         true},
        {"Parent cycle",
         {"<< /First 5 0 R /Last 5 0 R /Count 1 >>", "<< /Title (a) /Parent 6 0 R >>",
          "<< /Title (b) /Parent 5 0 R >>"},
         {"1 a"},
         false},
        {"Count that lies",
         {"<< /First 5 0 R /Last 6 0 R /Count 99 >>", "<< /Title (a) /Parent 4 0 R /Next 6 0 R /Count -7 >>",
          "<< /Title (b) /Parent 4 0 R /Prev 5 0 R /Count 12 >>"},
         {"1 a", "1 b"},
         true},
        {"missing Last",
         {"<< /First 5 0 R /Count 2 >>", "<< /Title (a) /Parent 4 0 R /Next 6 0 R >>",
          "<< /Title (b) /Parent 4 0 R /Prev 5 0 R >>"},
         {"1 a", "1 b"},
         true},
        {"Next leaves the outline",
         {"<< /First 5 0 R /Last 5 0 R /Count 1 >>", "<< /Title (a) /Parent 4 0 R /Next 3 0 R >>"},
         {"1 a", "1 "},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The catalog, page tree and page take numbers 1 to 3, so the row's first string becomes
        // object 4, which the catalog names as the outline root.
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
                                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
        objects.insert(objects.end(), row.outline.begin(), row.outline.end());
        const std::string path = Write("crafted.pdf", ClassicPdf(objects));
        GODocument doc(filetest::P(path));
        GOBookmark* root = GOBookmark::OutlinesOf(doc, false);
        ASSERT_NE(root, nullptr);
        std::vector<std::string> walked;
        std::set<GOBookmark*> seen;
        GOBookmarkWalk walk(root);
        while (GOBookmark* item = walk.Next()) {
            // The factory hands out one item per dictionary, so a second visit to the same
            // dictionary would show as a pointer already in the set.
            EXPECT_TRUE(seen.insert(item).second);
            walked.push_back(std::to_string(walk.GetDepth()) + " " + Title(item));
            // No row expects more than two items; the bound turns a walk that does not end into a
            // failure instead of a hang.
            ASSERT_LE(walked.size(), 10u);
        }
        EXPECT_EQ(walked, row.walk);
        GOBookmark* first = root->GetFirst();
        if (first == nullptr || first == root) continue;
        GOBookmark* added = Item(doc, "new");
        if (row.recounts) {
            first->AppendChild(added);
            EXPECT_EQ(added->GetParent(), first);
        } else {
            EXPECT_THROW(first->AppendChild(added), GAExWrongObjectType);
        }
        // Taking the item out again ends too (the Parent cycle fails the
        // recount once more).
        if (row.recounts) {
            first->RemoveAllChildren();
            EXPECT_EQ(first->GetFirst(), nullptr);
        } else {
            EXPECT_THROW(first->RemoveAllChildren(), GAExWrongObjectType);
        }
    }
}

TEST_F(GOBookmarkTest, EntriesReadAndWritten) {
    auto doc = NewDocument();
    GOBookmark* root = GOBookmark::OutlinesOf(*doc, true);
    GOBookmark* a = Item(*doc, "A");
    root->AppendChild(a);
    GADoc& d = doc->GetGADoc();
    // C with other than three numbers reads black.
    struct ColorRow {
        std::vector<double> numbers;
        // Puts a name between the numbers: {1, 1, 1} becomes [1 /x 1 1], four entries of which one
        // is no number, and black is expected.
        bool asName;
        double r, g, b;
    };
    const std::vector<ColorRow> colors = {
        {{1, 0, 0}, false, 1, 0, 0},   {{0.5, 0.25, 0}, false, 0.5, 0.25, 0},
        {{0.5, 0.25}, false, 0, 0, 0}, {{0.1, 0.2, 0.3, 0.4}, false, 0, 0, 0},
        {{}, false, 0, 0, 0},          {{1, 1, 1}, true, 0, 0, 0}};
    for (const ColorRow& row : colors) {
        GAArray c(d, kGADirect);
        for (double n : row.numbers) c.Append(GANumber(d, kGADirect, n));
        if (row.asName) c.Insert(1, GAName(d, GBuffer("x"), kGADirect));
        a->GetDict().Put(kC, c);
        // The colour starts as something other than black, so a GetColor that leaves it untouched
        // cannot pass for one that answers black.
        GORGBValue color(9, 9, 9);
        a->GetColor(color);
        double r, g, b;
        color.GetRGB(r, g, b);
        // Exact comparison of doubles holds here because 0, 0.25, 0.5 and 1 have exact binary
        // forms.
        EXPECT_EQ(r, row.r);
        EXPECT_EQ(g, row.g);
        EXPECT_EQ(b, row.b);
    }
    // C is written as an indirect array, F as a direct integer.
    a->SetColor(GORGBValue(0.25, 0.5, 1));
    EXPECT_TRUE(a->GetDict().Get(kC).IsIndirect());
    a->SetFlags(3);
    EXPECT_FALSE(a->GetDict().Get(kF).IsIndirect());
    a->ClearFlags(1);
    EXPECT_EQ(a->GetFlags(), 2);
    // Dest and A exclude each other.
    auto dest = [&] {
        GAArray made(d, kGADirect);
        made.Append(doc->Pages().GetPageDict(0));
        made.Append(GAName(d, GBuffer("Fit"), kGADirect));
        return made;
    };
    GADict action(d, kGADirect);
    action.Put(GName("S"), GAName(d, GBuffer("GoTo"), kGADirect));
    action.Put(GName("D"), dest());
    a->SetDest(dest());
    // Setting one entry has to take out the other, so both directions are tried; the item is saved
    // with Dest, which was set last.
    a->SetAction(action);
    EXPECT_FALSE(a->GetDict().Has(GName("Dest")));
    a->SetDest(dest());
    EXPECT_FALSE(a->GetDict().Has(GName("A")));
    // GetChild ends with the chain; the root has no title.
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(1), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);
    GString title;
    root->GetTitle(title);
    EXPECT_TRUE(title.IsEmpty());
    const std::string path = Save(*doc, "entries.pdf");
    if (tooltest::RequireTool("qpdf")) {
        // Picks the object with the title A out of qpdf's JSON, where text strings carry the
        // prefix "u:", and prints its C and F on one line. A C written as reference 12 would print
        // as "12 0 R 2".
        const std::string c =
            tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + path +
                                 "' | python3 -c \"import json,sys; o=json.load(sys.stdin)"
                                 "['qpdf'][1]; i=[v['value'] for v in o.values() if "
                                 "isinstance(v.get('value'),dict) and v['value'].get('/Title')"
                                 "=='u:A'][0]; print(i['/C'], i['/F'])\"");
        // C is a reference; F the integer 2.
        EXPECT_NE(c.find(" 0 R 2"), std::string::npos) << c;
    }
}

TEST_F(GOBookmarkTest, FactoryKeepsOneItemPerDictionary) {
    auto doc = NewDocument();
    EXPECT_EQ(GOBookmark::OutlinesOf(*doc, false), nullptr);
    GOBookmark* root = GOBookmark::OutlinesOf(*doc, true);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetDict().GetCount(), 0);
    EXPECT_EQ(GOBookmark::OutlinesOf(*doc, false), root);
    EXPECT_EQ(GOBookmark::Of(root->GetDict()), root);
    EXPECT_EQ(GOBookmark::Of(GANumber(doc->GetGADoc(), kGADirect, 1)), nullptr);
    EXPECT_TRUE(root->GetKindSet().Contains(GOObjectKind::kBookmark));
    GOBookmark* a = Item(*doc, "A");
    root->AppendChild(a);
    EXPECT_EQ(root->GetFirst(), a);
    EXPECT_EQ(a->GetParent(), root);
    // A shallow copy is the item itself.
    GOCloneStrategyShallow shallow;
    EXPECT_EQ(a->Clone(&shallow), a);
    // Held items outlive the removal of the outlines; the others go.
    GRef<GOBookmark> held(a);
    doc->Viewer().RemoveOutlines();
    EXPECT_EQ(GOBookmark::OutlinesOf(*doc, false), nullptr);
    EXPECT_EQ(GOBookmark::Of(a->GetDict()), a);
}

TEST_F(GOBookmarkTest, MoveChildrenKeepsTheirOrder) {
    auto doc = NewDocument();
    GOBookmark* root = GOBookmark::OutlinesOf(*doc, true);
    GOBookmark* from = Item(*doc, "from");
    GOBookmark* to = Item(*doc, "to");
    root->AppendChild(from);
    root->AppendChild(to);
    to->AppendChild(Item(*doc, "t"));
    for (const char* t : {"x", "y", "z"}) from->AppendChild(Item(*doc, t));
    EXPECT_TRUE(from->MoveChildrenTo(to));
    EXPECT_EQ(from->GetFirst(), nullptr);
    std::vector<std::string> titles;
    for (int32_t i = 0; GOBookmark* child = to->GetChild(i); ++i) titles.push_back(Title(child));
    EXPECT_EQ(titles, (std::vector<std::string>{"t", "x", "y", "z"}));
    // The item holds t, x, y and z, which makes 4; the root sees from, to and those four, 6 in
    // all.
    EXPECT_EQ(CountOf(to), "4");
    EXPECT_EQ(CountOf(root), "6");
    // InsertBefore on the root, which has no Parent, fails.
    EXPECT_THROW(root->InsertBefore(Item(*doc, "w")), GAExWrongObjectType);
}

// A save releases the document's items; a host that kept one in a handle
// finds it released (every use fails, nothing freed is read), and the
// outline as the root gives it again is whole.
TEST_F(GOBookmarkTest, ItemsKeptAcrossASaveAnswerReleased) {
    auto doc = NewDocument();
    GOBookmark* root = GOBookmark::OutlinesOf(*doc, true);
    // Handles keep the C++ objects in existence past the save, so asking a released item is
    // defined; a bare pointer could not be used afterwards.
    GRef<GOBookmark> parent(Item(*doc, "parent"));
    root->AppendChild(parent.Get());
    GRef<GOBookmark> child(Item(*doc, "child"));
    parent->AppendChild(child.Get());
    GRef<GOBookmark> loose(Item(*doc, "loose"));
    GOBookmarkWalk walk(root);
    ASSERT_EQ(walk.Next(), parent.Get());
    Save(*doc, "kept.pdf");

    // The third item was never put into the tree and is released all the same: release goes by
    // document, not by outline.
    for (GOBookmark* item : {parent.Get(), child.Get(), loose.Get()}) {
        EXPECT_TRUE(item->IsReleased());
        EXPECT_THROW(item->GetParent(), GAExLowLevel);
        EXPECT_THROW(item->GetFirst(), GAExLowLevel);
        EXPECT_THROW(item->GetCount(), GAExLowLevel);
        EXPECT_THROW(Title(item), GAExLowLevel);
        EXPECT_THROW(item->SetOpen(false), GAExLowLevel);
        EXPECT_THROW(item->DetachFirstChild(), GAExLowLevel);
    }
    // A walk that was under way holds its items: it fails, it does not read
    // freed ones.
    EXPECT_THROW(walk.Next(), GAExLowLevel);
    // Released items go into no tree.
    GOBookmark* fresh = GOBookmark::OutlinesOf(*doc, false);
    ASSERT_NE(fresh, nullptr);
    // A refused item must leave no link behind, which the listing below shows: it still has parent
    // and child alone.
    EXPECT_THROW(fresh->AppendChild(loose.Get()), GAExLowLevel);
    EXPECT_THROW(fresh->PrependChild(loose.Get()), GAExLowLevel);
    EXPECT_EQ(OurOutline(*doc), "1 parent open -\n2 child open -");
    GOBookmark* again = fresh->GetFirst();
    ASSERT_NE(again, nullptr);
    // The old object is still held by the handle, so its address cannot have been given to a new
    // one and the comparison is meaningful.
    EXPECT_NE(again, parent.Get());
    EXPECT_FALSE(again->IsReleased());
    EXPECT_EQ(again->GetFirst()->GetParent(), again);
}

}  // namespace
