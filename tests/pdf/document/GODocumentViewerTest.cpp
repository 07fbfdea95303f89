/*
 * Tests how page labels, viewer settings and the open action are written into a PDF catalog and
 * read back. A test builds a document in memory or parses a handwritten one, calls the viewer,
 * then checks the result through the library's own getters and, in several cases, through a saved
 * file that is reopened or handed to an outside reader. qpdf and pypdf serve as independent
 * readers, so that a writer and a reader sharing the same mistake would still be noticed. Where a
 * tool is missing the comparison is skipped, while the checks against the library itself still
 * run. Tests on labels compare whole documents as one text per page, joined by newlines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOPageLabel.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/bookmarks/GOBookmark.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GANumberTree.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The length is passed explicitly because the buffer is treated as counted bytes, not as a
// terminated C string; a zero byte would be kept.
std::string Utf8(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// Fixture for the tests that need documents or scratch files. The saved PDFs and the Python
// scripts go into the folder that PdfDocTest provides.
class GODocumentViewerTest : public PdfDocTest {
protected:
    GODocumentViewerTest() : PdfDocTest("godocviewer") {}

    // A new GODocument starts with no pages, so each page is inserted at the index equal to the
    // current count, which appends it. With pages 0 the result is a document without pages.
    std::unique_ptr<GODocument> NewDocument(int pages) {
        auto doc = std::make_unique<GODocument>(1);
        for (int i = 0; i < pages; ++i) doc->InsertNewPage(i, GRect(0, 0, 612, 792));
        return doc;
    }
    // Returns the native path so that callers can put it in a shell command or open it again.
    // Loops save under one name repeatedly, so a path stands for the latest save only.
    std::string Save(GODocument& doc, const std::string& name) {
        const std::string path = folder.Native(name);
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }
    // The catalog's entry under key as qpdf's JSON writes it, references
    // followed one level (objects by number, pages as "page N").
    std::string QpdfRoot(const std::string& path, const std::string& key) {
        // In the script, show tests for a page before it follows a reference; otherwise a page's
        // Parent would lead back into the page tree. Dictionary keys are sorted, so expected texts
        // do not depend on the order of writing. Names keep their JSON quotes, as in
        // "/UseOutlines", and a key missing from the catalog prints as absent.
        const std::string script = folder.Native("root.py");
        filetest::WriteFile(
            script,
            "import json, sys\n"
            "o = json.load(sys.stdin)['qpdf'][1]\n"
            "def val(v):\n"
            "    return o['obj:' + v]['value'] if isinstance(v, str) and v.endswith(' R') else v\n"
            "root = val(o['trailer']['value']['/Root'])\n"
            "pages = val(val(root['/Pages'])['/Kids'])\n"
            "def show(v):\n"
            "    if v in pages: return 'page %d' % (pages.index(v) + 1)\n"
            "    v = val(v)\n"
            "    if isinstance(v, list): return '[' + ' '.join(show(x) for x in v) + ']'\n"
            "    if isinstance(v, dict): return '<<' + ' '.join(k + ' ' + show(v[k]) for k in "
            "sorted(v)) + '>>'\n"
            "    return json.dumps(v)\n"
            "print(show(root[sys.argv[1]]) if sys.argv[1] in root else 'absent')\n");
        // The script's error output is merged into the returned text, so a Python failure appears
        // in the failed comparison instead of as an unexplained empty string.
        return tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "' | python3 '" + script +
                                    "' " + key + " 2>&1");
    }
    // The python3 that has pypdf; empty when none has.
    static std::string PythonWithPypdf() {
        // The python3 found first on the path may be a separate installation without the module,
        // so the system one is tried as well. The import itself is the probe, and its exit status
        // decides.
        for (const char* python : {"python3", "/usr/bin/python3"}) {
            std::string out;
            if (tooltest::RunTool(std::string(python) + " -c 'import pypdf' 2>/dev/null", out)) return python;
        }
        // Without pypdf the callers skip their comparison quietly; this turns that skip into a
        // test failure on machines where the outside tools are mandatory.
        if (tooltest::OraclesRequired()) ADD_FAILURE() << "python3-pypdf is not installed";
        return "";
    }
    // pypdf's label texts of every page, one a line.
    std::string PypdfLabels(const std::string& path) {
        // An empty result means that no comparison is possible, so callers must test for it before
        // they compare.
        const std::string python = PythonWithPypdf();
        if (python.empty()) return "";
        return tooltest::RunCommand(python +
                                    " -c \"import pypdf,sys; print('\\n'.join(pypdf.PdfReader(sys.argv[1])"
                                    ".page_labels))\" '" +
                                    path + "' 2>&1");
    }
    // Our label texts of every page, one a line.
    static std::string OurLabels(GODocument& doc) {
        std::string out;
        for (int32_t i = 0; i < doc.GetPageCount(); ++i) {
            // The label starts as the plain page number because GetPageLabel leaves it untouched
            // when no range covers the page. The text of an unlabelled page i is therefore i + 1.
            GOPageLabel label(GOPageLabel::kDecimal, GString(), i + 1);
            doc.Viewer().GetPageLabel(i, label);
            out += (i ? "\n" : "") + Utf8(label.Format());
        }
        return out;
    }
};

// Letters repeat rather than count in base 26: 53 gives (53 - 1) / 26 + 1 = 3 copies of letter (53
// - 1) % 26 = 0, so AAA, while 52 gives two copies of letter 25, so ZZ. By that rule INT32_MAX
// would need over 82 million letters, which is why the last check demands a bound.
TEST(GOPageLabelTest, FormatsReadsAndWrites) {
    struct Row {
        int32_t style;
        const char* prefix;
        int32_t number;
        const char* text;
    };
    // Edge rows: roman has no sign above M, so 4000 is MMMM; zero has no roman or letter form, so
    // only the prefix remains; style none drops the number altogether; a negative decimal keeps
    // its sign after the prefix, giving A--3.
    const std::vector<Row> rows = {
        {GOPageLabel::kLowerRoman, "", 5, "v"},          {GOPageLabel::kUpperLetters, "", 26, "Z"},
        {GOPageLabel::kUpperLetters, "", 27, "AA"},      {GOPageLabel::kUpperLetters, "", 53, "AAA"},
        {GOPageLabel::kUpperLetters, "", 52, "ZZ"},      {GOPageLabel::kLowerLetters, "", 28, "bb"},
        {GOPageLabel::kUpperRoman, "", 1994, "MCMXCIV"}, {GOPageLabel::kUpperRoman, "", 2024, "MMXXIV"},
        {GOPageLabel::kUpperRoman, "", 4, "IV"},         {GOPageLabel::kUpperRoman, "", 9, "IX"},
        {GOPageLabel::kUpperRoman, "", 14, "XIV"},       {GOPageLabel::kUpperRoman, "", 40, "XL"},
        {GOPageLabel::kUpperRoman, "", 90, "XC"},        {GOPageLabel::kUpperRoman, "", 400, "CD"},
        {GOPageLabel::kUpperRoman, "", 4000, "MMMM"},    {GOPageLabel::kUpperRoman, "", 0, ""},
        {GOPageLabel::kLowerLetters, "x", 0, "x"},       {GOPageLabel::kNone, "Cover", 7, "Cover"},
        {GOPageLabel::kDecimal, "A-", -3, "A--3"},       {GOPageLabel::kDecimal, "", 12, "12"},
    };
    for (const Row& row : rows) {
        const GOPageLabel label(row.style, GString(row.prefix), row.number);
        EXPECT_EQ(Utf8(label.Format()), row.text) << row.style << " " << row.number;
    }
    // A huge letter number stays bounded.
    EXPECT_LE(GOPageLabel(GOPageLabel::kUpperLetters, GString(), INT32_MAX).Format().GetBuffer().GetLength(),
              8192);
}

TEST_F(GODocumentViewerTest, LabelDictionariesReadAndWritten) {
    auto doc = NewDocument(1);
    GADoc& d = doc->GetGADoc();
    struct Row {
        const char* s;  // the S name, null for none
        // A default GAObject is not valid, and the loop below then leaves the entry out of the
        // dictionary. This is how a row says that P or St is absent.
        GAObject p;
        GAObject st;
        // Distance of the page from the first page of its range; it is added to St to give the
        // page's number.
        int32_t offset;
        int32_t style;
        const char* prefix;
        int32_t number;
    };
    // First row: St 3 plus offset 2 is 5. An unknown style name reads as none but keeps its
    // prefix. A P that is no string reads as empty, and a St that is no number counts as 1, so
    // offset 1 gives 2. The last row would pass the 32-bit range when 5 is added, and stays at the
    // maximum instead.
    const std::vector<Row> rows = {
        {"r", GAObject(), GANumber(d, kGADirect, 3), 2, GOPageLabel::kLowerRoman, "", 5},
        {"X", GAString(d, GBuffer("p-"), kGADirect), GAObject(), 0, GOPageLabel::kNone, "p-", 1},
        {"D", GANumber(d, kGADirect, 4), GAName(d, GBuffer("St"), kGADirect), 1, GOPageLabel::kDecimal, "",
         2},
        {nullptr, GAObject(), GANumber(d, kGADirect, 2147483647), 5, GOPageLabel::kNone, "", 2147483647},
    };
    for (const Row& row : rows) {
        GADict dict(d, kGADirect);
        if (row.s) dict.Put(GName("S"), GAName(d, GBuffer(row.s), kGADirect));
        if (row.p.IsValid()) dict.Put(GName("P"), row.p);
        if (row.st.IsValid()) dict.Put(GName("St"), row.st);
        const GOPageLabel label(dict, row.offset);
        EXPECT_EQ(label.GetStyle(), row.style);
        EXPECT_EQ(Utf8(label.GetPrefix()), row.prefix);
        EXPECT_EQ(label.GetNumber(), row.number);
        // Written and read again with offset 0, the label is equal.
        EXPECT_EQ(GOPageLabel(label.MakeDictionary(d), 0), label);
    }
    // A default label needs a single entry. The one after it adds two, for style and prefix, but
    // no St: the number is 1, which is what a reader assumes when St is missing.
    const GADict plain = GOPageLabel().MakeDictionary(d);
    EXPECT_EQ(plain.GetCount(), 1);
    const GADict decimal = GOPageLabel(GOPageLabel::kDecimal, GString("A-"), 1).MakeDictionary(d);
    EXPECT_TRUE(decimal.IsIndirect());
    EXPECT_EQ(decimal.GetCount(), 3);
    EXPECT_FALSE(decimal.Has(GName("St")));
    // A label continues another only if style and prefix are equal and its number is exactly one
    // higher. SetPageLabel's merging of ranges depends on this: 4 follows 3, but 5, a roman 4 or a
    // prefixed 4 starts a new range.
    const GOPageLabel three(GOPageLabel::kDecimal, GString(), 3);
    EXPECT_TRUE(GOPageLabel(GOPageLabel::kDecimal, GString(), 4).Continues(three));
    EXPECT_FALSE(GOPageLabel(GOPageLabel::kUpperRoman, GString(), 4).Continues(three));
    EXPECT_FALSE(GOPageLabel(GOPageLabel::kDecimal, GString("x"), 4).Continues(three));
    EXPECT_FALSE(GOPageLabel(GOPageLabel::kDecimal, GString(), 5).Continues(three));
}

// Every style in one file: our texts agree with pypdf's.
TEST_F(GODocumentViewerTest, LabelTextsAgreeWithPypdf) {
    // Objects are numbered by their position from 1, so the catalog is object 1 and the page tree
    // object 2. The page tree stays an empty slot until the page references are known.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r /St 3 >> 3 << /S /A /St 26 >> "
        "6 << /S /a /St 28 >> 7 << /S /R /St 1994 >> 8 << /P (Cover) >> 9 << /S /D /P (A-) /St 9 >> ] >> >>",
        ""};
    std::string kids;
    for (int i = 0; i < 12; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        // Page i is object 3 + i, since the catalog and the page tree take the first two numbers.
        kids += std::to_string(3 + i) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 12 >>";
    const std::string path = Write("labels.pdf", ClassicPdf(objects));
    GODocument doc(filetest::P(path));
    // Twelve pages over six ranges. The second range starts at 26 on page 3, so pages 3 to 5 are
    // letters 26, 27 and 28: Z, AA, BB. The last starts at 9 on page 9 and reaches A-11 on page
    // 11.
    EXPECT_EQ(OurLabels(doc), "iii\niv\nv\nZ\nAA\nBB\nbb\nMCMXCIV\nCover\nA-9\nA-10\nA-11");
    // pypdf 3.4 counts letters past Z in base 26 (AB, ab) where the PDF
    // rule repeats the letter (BB, bb): those two pages are left out.
    std::string theirs = PypdfLabels(path);
    // The expected text holds pypdf's own AB and ab at page indexes 5 and 6; the other ten entries
    // equal ours.
    if (!theirs.empty()) {
        EXPECT_EQ(theirs, "iii\niv\nv\nZ\nAA\nAB\nab\nMCMXCIV\nCover\nA-9\nA-10\nA-11");
    }
}

// SetPageLabel keeps the tree minimal, as qpdf's and pypdf's readings show.
TEST_F(GODocumentViewerTest, SetPageLabelKeepsTheMinimalTree) {
    auto doc = NewDocument(10);
    struct Step {
        // Zero-based, like the index of the tree entries; page 3 is the fourth page.
        int32_t page;
        GOPageLabel label;
        // qpdf's pagelabels: "index S P St" per entry.
        const char* tree;
    };
    const GString a("A-");
    // Labelling one page must not alter its neighbours. The first step therefore writes three
    // entries: 0 numbers the pages before, 3 is the new label, and 4 restarts decimal at 5 so that
    // the fifth page still reads 5. When page 4 then becomes A-2 it continues page 3, needs no
    // entry, and the restart moves to 5. Page 2 needs no restart after it because page 3 already
    // begins a range, and page 9 needs none because it is the last.
    const std::vector<Step> steps = {
        {3, GOPageLabel(GOPageLabel::kDecimal, a, 1), "0 /D - 1|3 /D A- 1|4 /D - 5"},
        {4, GOPageLabel(GOPageLabel::kDecimal, a, 2), "0 /D - 1|3 /D A- 1|5 /D - 6"},
        // Equal to the current label: nothing changes.
        {4, GOPageLabel(GOPageLabel::kDecimal, a, 2), "0 /D - 1|3 /D A- 1|5 /D - 6"},
        // Page 5 continuing A- merges the ranges.
        {5, GOPageLabel(GOPageLabel::kDecimal, a, 3), "0 /D - 1|3 /D A- 1|6 /D - 7"},
        // The last page of a range taking the next range's numbering joins it.
        {2, GOPageLabel(GOPageLabel::kLowerRoman, GString(), 1), "0 /D - 1|2 /r - 1|3 /D A- 1|6 /D - 7"},
        {9, GOPageLabel(GOPageLabel::kUpperLetters, GString(), 1),
         "0 /D - 1|2 /r - 1|3 /D A- 1|6 /D - 7|9 /A - 1"},
    };
    const std::string script = folder.Native("labels.py");
    filetest::WriteFile(script,
                        "import json, sys\n"
                        "print('|'.join('%d %s %s %d' % (e['index'], e['label'].get('/S', '-'), "
                        "e['label'].get('/P', 'u:-')[2:], e['label'].get('/St', 1)) "
                        "for e in json.load(sys.stdin)['pagelabels']))\n");
    // Indexed in parallel with steps, one text per step. The second and third are equal because
    // the third step repeats the current label.
    std::string expectedLabels[] = {
        "1\n2\n3\nA-1\n5\n6\n7\n8\n9\n10",     "1\n2\n3\nA-1\nA-2\n6\n7\n8\n9\n10",
        "1\n2\n3\nA-1\nA-2\n6\n7\n8\n9\n10",   "1\n2\n3\nA-1\nA-2\nA-3\n7\n8\n9\n10",
        "1\n2\ni\nA-1\nA-2\nA-3\n7\n8\n9\n10", "1\n2\ni\nA-1\nA-2\nA-3\n7\n8\n9\nA"};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // The document is carried from one step to the next, so each expected tree builds on all
        // the steps before it and the order of the rows matters.
        doc->Viewer().SetPageLabel(steps[i].page, steps[i].label);
        EXPECT_EQ(OurLabels(*doc), expectedLabels[i]);
        const std::string path = Save(*doc, "set.pdf");
        // Without qpdf the rest of this step is skipped, including the pypdf reading; our own
        // labels were compared above.
        if (!tooltest::RequireTool("qpdf")) continue;
        EXPECT_EQ(tooltest::RunCommand("qpdf --json --json-key=pagelabels '" + path + "' | python3 '" +
                                       script + "' 2>&1"),
                  steps[i].tree);
        const std::string theirs = PypdfLabels(path);
        if (!theirs.empty()) {
            EXPECT_EQ(theirs, expectedLabels[i]);
        }
    }
    // With the tree gone, each page falls back to its plain number, whatever labels the steps gave
    // it.
    doc->Viewer().RemovePageLabels();
    EXPECT_FALSE(doc->Viewer().HasPageLabels());
    EXPECT_EQ(OurLabels(*doc), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
}

TEST_F(GODocumentViewerTest, LabelRangesOfATreeThatStartsLate) {
    auto doc = NewDocument(1);
    // The tree stands on a loose dictionary rather than in the catalog, because FindPageLabelRange
    // needs only the tree.
    GADict root(doc->GetGADoc(), kGADirect);
    GANumberTree tree(root, doc->GetGADoc());
    int32_t start = -1, end = -1;
    // An empty tree has no range for a page, so the answer is false.
    EXPECT_FALSE(GODocumentViewer::FindPageLabelRange(tree, 0, start, end));
    // Keys are inserted out of order on purpose: the lookups below depend on the tree keeping them
    // sorted.
    tree.Insert(7, GOPageLabel().MakeDictionary(doc->GetGADoc()));
    tree.Insert(3, GOPageLabel().MakeDictionary(doc->GetGADoc()));
    // Page 2 lies before the first key, 3, and so belongs to no range.
    EXPECT_FALSE(GODocumentViewer::FindPageLabelRange(tree, 2, start, end));
    // Both ends are inclusive: the range starting at 3 ends at 6, one before the next key, 7.
    // These are ASSERTs because start and end mean nothing after a failed lookup.
    ASSERT_TRUE(GODocumentViewer::FindPageLabelRange(tree, 5, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 6);
    ASSERT_TRUE(GODocumentViewer::FindPageLabelRange(tree, 7, start, end));
    EXPECT_EQ(start, 7);
    // No later key closes the last range, so its end is the largest page index rather than the
    // document's page count.
    EXPECT_EQ(end, INT32_MAX);
}

// A label tree whose Kids come back to a node ends its lookup with the
// object layer's wrong-type error; a tree that only lacks its first range
// leaves the default.
TEST_F(GODocumentViewerTest, CraftedLabelTreesEnd) {
    // Object 4 lists 5 as its kid and 5 lists 4. The Limits of 0 to 5 include page 0, so the
    // lookup has reason to descend into the loop.
    const std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /PageLabels 4 0 R >>",
                                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                              "<< /Kids [5 0 R] >>", "<< /Kids [4 0 R] /Limits [0 5] >>"};
    GODocument doc(filetest::P(Write("cycle.pdf", ClassicPdf(objects))));
    GOPageLabel label(GOPageLabel::kDecimal, GString(), 1);
    EXPECT_THROW(doc.Viewer().GetPageLabel(0, label), GAExWrongObjectType);
    const std::vector<std::string> late = {
        "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [1 << /S /R >>] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>"};
    GODocument starts(filetest::P(Write("late.pdf", ClassicPdf(late))));
    EXPECT_EQ(OurLabels(starts), "1\nI");
}

// Each setting written and read back, with the catalog entry qpdf reads.
TEST_F(GODocumentViewerTest, ViewerSettingsRoundTrip) {
    struct Row {
        const char* name;
        std::function<void(GODocument&)> set;
        // Runs twice per row, on the document in memory and on the reopened file, so it must rely
        // on getters alone and not on anything the setter left behind.
        std::function<bool(GODocument&)> check;
        const char* key;
        // The exact text QpdfRoot gives for key; absent means that the catalog must not hold the
        // key at all.
        const char* entry;
    };
    const std::vector<Row> rows = {
        {"mode outlines", [](GODocument& d) { d.Viewer().SetPageMode(kPageModeUseOutlines); },
         [](GODocument& d) { return d.Viewer().GetPageMode() == kPageModeUseOutlines; }, "/PageMode",
         "\"/UseOutlines\""},
        {"mode thumbs", [](GODocument& d) { d.Viewer().SetPageMode(kPageModeUseThumbs); },
         [](GODocument& d) { return d.Viewer().GetPageMode() == kPageModeUseThumbs; }, "/PageMode",
         "\"/UseThumbs\""},
        {"mode attachments", [](GODocument& d) { d.Viewer().SetPageMode(kPageModeUseAttachments); },
         [](GODocument& d) { return d.Viewer().GetPageMode() == kPageModeUseAttachments; }, "/PageMode",
         "\"/UseAttachments\""},
        {"mode oc", [](GODocument& d) { d.Viewer().SetPageMode(kPageModeUseOC); },
         [](GODocument& d) { return d.Viewer().GetPageMode() == kPageModeUseOC; }, "/PageMode", "\"/UseOC\""},
        {"mode none", [](GODocument& d) { d.Viewer().SetPageMode(kPageModeUseNone); },
         [](GODocument& d) { return d.Viewer().GetPageMode() == kPageModeUseNone; }, "/PageMode", "absent"},
        {"full screen with outlines",
         [](GODocument& d) {
             // In full screen the page mode has to live elsewhere: it moves to
             // NonFullScreenPageMode in the preferences, and GetPageMode still reports outlines
             // from there.
             d.Viewer().SetPageMode(kPageModeUseOutlines);
             d.Viewer().SetFullScreen(true);
         },
         [](GODocument& d) {
             return d.Viewer().IsFullScreen() && d.Viewer().GetPageMode() == kPageModeUseOutlines;
         },
         "/ViewerPreferences", "<</NonFullScreenPageMode \"/UseOutlines\">>"},
        {"full screen off again",
         [](GODocument& d) {
             // The mode set during full screen replaces the stored one. Leaving full screen puts
             // it back as the page mode, and the preferences, now empty, disappear from the
             // catalog.
             d.Viewer().SetPageMode(kPageModeUseOutlines);
             d.Viewer().SetFullScreen(true);
             d.Viewer().SetPageMode(kPageModeUseThumbs);
             d.Viewer().SetFullScreen(false);
         },
         [](GODocument& d) {
             return !d.Viewer().IsFullScreen() && d.Viewer().GetPageMode() == kPageModeUseThumbs;
         },
         "/ViewerPreferences", "absent"},
        {"layout two column right",
         [](GODocument& d) { d.Viewer().SetPageLayout(kPageLayoutTwoColumnRight); },
         [](GODocument& d) { return d.Viewer().GetPageLayout() == kPageLayoutTwoColumnRight; }, "/PageLayout",
         "\"/TwoColumnRight\""},
        {"layout single page", [](GODocument& d) { d.Viewer().SetPageLayout(kPageLayoutSinglePage); },
         [](GODocument& d) { return d.Viewer().GetPageLayout() == kPageLayoutSinglePage; }, "/PageLayout",
         "\"/SinglePage\""},
        {"layout none",
         [](GODocument& d) {
             // A real layout is set first so that choosing none has an entry to remove.
             d.Viewer().SetPageLayout(kPageLayoutOneColumn);
             d.Viewer().SetPageLayout(kPageLayoutNone);
         },
         [](GODocument& d) { return d.Viewer().GetPageLayout() == kPageLayoutNone; }, "/PageLayout",
         "absent"},
        {"preferences",
         [](GODocument& d) {
             // Switching a preference off removes its key instead of writing false, so HideToolbar
             // is missing from the expected dictionary. CenterWindow was not set and reads as
             // false.
             d.Viewer().SetViewerPreference(kFitWindow, true);
             d.Viewer().SetViewerPreference(kDisplayDocTitle, true);
             d.Viewer().SetViewerPreference(kHideToolbar, true);
             d.Viewer().SetViewerPreference(kHideToolbar, false);
         },
         [](GODocument& d) {
             return d.Viewer().GetViewerPreference(kFitWindow) &&
                    d.Viewer().GetViewerPreference(kDisplayDocTitle) &&
                    !d.Viewer().GetViewerPreference(kHideToolbar) &&
                    !d.Viewer().GetViewerPreference(kCenterWindow);
         },
         "/ViewerPreferences", "<</DisplayDocTitle true /FitWindow true>>"},
        {"last preference off",
         [](GODocument& d) {
             // When the last key goes, the whole preferences dictionary goes with it.
             d.Viewer().SetViewerPreference(kHideMenubar, true);
             d.Viewer().SetViewerPreference(kHideMenubar, false);
         },
         [](GODocument& d) { return !d.Viewer().GetViewerPreference(kHideMenubar); }, "/ViewerPreferences",
         "absent"},
        {"right to left", [](GODocument& d) { EXPECT_TRUE(d.Viewer().SetReadingDirection(kDirectionR2L)); },
         [](GODocument& d) { return d.Viewer().GetReadingDirection() == kDirectionR2L; },
         "/ViewerPreferences", "<</Direction \"/R2L\">>"},
        {"left to right on nothing",
         [](GODocument& d) { EXPECT_TRUE(d.Viewer().SetReadingDirection(kDirectionL2R)); },
         [](GODocument& d) { return d.Viewer().GetReadingDirection() == kDirectionL2R; },
         "/ViewerPreferences", "<<>>"},
        {"left to right again",
         [](GODocument& d) {
             // Once a Direction entry exists, left to right is written out as L2R. On a document
             // without one, the row above expects an empty dictionary and no Direction. Repeating
             // the current direction returns false.
             d.Viewer().SetReadingDirection(kDirectionR2L);
             EXPECT_TRUE(d.Viewer().SetReadingDirection(kDirectionL2R));
             EXPECT_FALSE(d.Viewer().SetReadingDirection(kDirectionL2R));
         },
         [](GODocument& d) { return d.Viewer().GetReadingDirection() == kDirectionL2R; },
         "/ViewerPreferences", "<</Direction \"/L2R\">>"},
        {"requirements",
         [](GODocument& d) {
             // Adding the same requirement twice must leave one entry. Type 16 is written as
             // DigSig, and removing the encryption requirement must not take it along.
             d.Viewer().SetRequirement(static_cast<GORequirementType>(16), true);
             d.Viewer().SetRequirement(static_cast<GORequirementType>(16), true);
             d.Viewer().SetRequirement(kRequirementEncryption, true);
             d.Viewer().SetRequirement(kRequirementEncryption, false);
         },
         [](GODocument& d) {
             return d.Viewer().HasRequirement(static_cast<GORequirementType>(16)) &&
                    !d.Viewer().HasRequirement(kRequirementEncryption);
         },
         "/Requirements", "[<</S \"/DigSig\">>]"},
        {"last requirement off",
         [](GODocument& d) {
             // Removing the only requirement drops the array, not just its element.
             d.Viewer().SetRequirement(kRequirementOCInteract, true);
             d.Viewer().SetRequirement(kRequirementOCInteract, false);
         },
         [](GODocument& d) { return !d.Viewer().HasRequirement(kRequirementOCInteract); }, "/Requirements",
         "absent"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh document, so a setting left by an earlier row cannot satisfy a
        // later check.
        auto doc = NewDocument(1);
        row.set(*doc);
        EXPECT_TRUE(row.check(*doc));
        const std::string path = Save(*doc, "viewer.pdf");
        GODocument again(filetest::P(path));
        EXPECT_TRUE(row.check(again));
        if (tooltest::RequireTool("qpdf")) {
            EXPECT_EQ(QpdfRoot(path, row.key), row.entry);
        }
    }
}

TEST_F(GODocumentViewerTest, OpenActionKindsRoundTrip) {
    // Indexed by the numeric value of the kind, so the order must follow the GOOpenActionKind
    // values 0 to 8.
    const char* const written[] = {"[page 2 \"/XYZ\" null null null]",
                                   "[page 2 \"/XYZ\" -32768 -32768 1.5]",
                                   "[page 2 \"/Fit\"]",
                                   "[page 2 \"/FitH\" -32768]",
                                   "[page 2 \"/FitV\" -32768]",
                                   "[page 2 \"/FitR\" -32768 -32768 -32768 -32768]",
                                   "[page 2 \"/FitB\"]",
                                   "[page 2 \"/FitBH\" -32768]",
                                   "[page 2 \"/FitBV\" -32768]"};
    for (int32_t kind = 0; kind <= 8; ++kind) {
        SCOPED_TRACE(kind);
        auto doc = NewDocument(3);
        // The document has no labels, so "2" is taken as the second page's number. The zoom of 150
        // is passed for each kind, though only XYZ with zoom stores it, as the factor 1.5.
        EXPECT_TRUE(doc->Viewer().SetOpenAction(GString("2"), static_cast<GOOpenActionKind>(kind), 150));
        const std::string path = Save(*doc, "open.pdf");
        GODocument again(filetest::P(path));
        GString label;
        GOOpenActionKind read = kOpenFitBV;
        double zoom = 0;
        EXPECT_TRUE(again.Viewer().GetOpenAction(label, read, zoom));
        EXPECT_EQ(Utf8(label), "2");
        EXPECT_EQ(read, kind);
        // The other kinds have no zoom in their destination, and 100 is reported in its place.
        EXPECT_EQ(zoom, kind == kOpenXYZZoom ? 150 : 100);
        if (tooltest::RequireTool("qpdf")) {
            EXPECT_EQ(QpdfRoot(path, "/OpenAction"),
                      std::string("<</D ") + written[kind] + " /S \"/GoTo\">>");
        }
    }
}

TEST_F(GODocumentViewerTest, OpenActionByLabelAndItsFallbacks) {
    auto doc = NewDocument(3);
    // After this call the later pages still read 2 and 3; the next call renames the second page to
    // 1, and the third keeps its 3.
    doc->Viewer().SetPageLabel(0, GOPageLabel(GOPageLabel::kLowerRoman, GString(), 1));
    doc->Viewer().SetPageLabel(1, GOPageLabel(GOPageLabel::kDecimal, GString(), 1));
    // Labels first: "1" is page 1's label, not the first page's number.
    EXPECT_TRUE(doc->Viewer().SetOpenAction(GString("1"), kOpenFit, 100));
    GString label;
    GOOpenActionKind kind;
    double zoom;
    EXPECT_TRUE(doc->Viewer().GetOpenAction(label, kind, zoom));
    EXPECT_EQ(Utf8(label), "1");
    EXPECT_EQ(kind, kOpenFit);
    // The labels are i, 1 and 3 (the third page keeps its number): "2" is
    // no label, so the second page by number.
    EXPECT_TRUE(doc->Viewer().SetOpenAction(GString("2"), kOpenFitH, 100));
    // The action is read back by label: the second page, found by its number 2, carries the label
    // 1.
    EXPECT_TRUE(doc->Viewer().GetOpenAction(label, kind, zoom));
    EXPECT_EQ(Utf8(label), "1");
    EXPECT_EQ(kind, kOpenFitH);
    // No such page: the first page, and false.
    EXPECT_FALSE(doc->Viewer().SetOpenAction(GString("nowhere"), kOpenFitV, 100));
    // False from SetOpenAction does not mean that nothing was written; the fallback to the first
    // page, labelled i, is stored with the requested kind.
    EXPECT_TRUE(doc->Viewer().GetOpenAction(label, kind, zoom));
    EXPECT_EQ(Utf8(label), "i");
    EXPECT_EQ(kind, kOpenFitV);
    // Kind 0 on the first page removes the open action.
    EXPECT_TRUE(doc->Viewer().SetOpenAction(GString("i"), kOpenXYZ, 100));
    EXPECT_FALSE(doc->GetGADoc().GetRoot().Has(GName("OpenAction")));
    // The entry is already gone, so a second removal changes nothing and returns false.
    EXPECT_FALSE(doc->Viewer().SetOpenAction(GString("i"), kOpenXYZ, 100));
    // A catalog without an open action still gives an answer: the first page, kind XYZ and zoom
    // 100.
    EXPECT_TRUE(doc->Viewer().GetOpenAction(label, kind, zoom));
    EXPECT_EQ(Utf8(label), "i");
    EXPECT_EQ(kind, kOpenXYZ);
    EXPECT_EQ(zoom, 100);
    // A named destination is not expressible.
    doc->GetGADoc().GetRoot().Put(GName("OpenAction"), GAString(doc->GetGADoc(), GBuffer("x"), kGADirect));
    EXPECT_FALSE(doc->Viewer().GetOpenAction(label, kind, zoom));
}

// A document without pages gets no open action and the call ends.
TEST_F(GODocumentViewerTest, OpenActionWithoutPagesEnds) {
    GODocument doc(1);
    ASSERT_EQ(doc.GetPageCount(), 0);
    // The first-page fallback has no page to use here, so each call must return false and leave
    // the catalog alone. The kinds cover destinations with null, zoom and rectangle operands.
    for (int32_t kind : {0, 1, 5}) {
        EXPECT_FALSE(doc.Viewer().SetOpenAction(GString("1"), static_cast<GOOpenActionKind>(kind), 100));
        EXPECT_FALSE(doc.GetGADoc().GetRoot().Has(GName("OpenAction")));
    }
}

// Reading direction and open action ask the modify right like the other
// catalog writes.
TEST_F(GODocumentViewerTest, CatalogWritesNeedTheModifyRight) {
    // The user password is empty, so the file opens without one and gets the restricted rights.
    // Two pages are needed because the open action below names page 2.
    const std::string path = QpdfFixture("restricted.pdf", RawPagesPdf(2, [](int) { return ""; }),
                                         "--encrypt \"\" owner 256 --modify=none --");
    if (path.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf");
    GODocument doc(filetest::P(path));
    // The five calls take different paths, the last one through the bookmarks, yet must fail with
    // the same error code.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Viewer().SetReadingDirection(kDirectionR2L); }), 1122100);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Viewer().SetOpenAction(GString("2"), kOpenFit, 100); }), 1122100);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Viewer().SetPageMode(kPageModeUseOutlines); }), 1122100);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Viewer().SetPageLabel(0, GOPageLabel()); }), 1122100);
    EXPECT_EQ(testsupport::CodeOf([&] { GOBookmark::OutlinesOf(doc, true); }), 1122100);
    const GADict root = doc.GetGADoc().GetRoot();
    // The right has to be checked before the catalog is touched. A call that created its entry and
    // failed afterwards would leave a key behind here.
    for (const char* key : {"ViewerPreferences", "OpenAction", "PageMode", "PageLabels", "Outlines"})
        EXPECT_FALSE(root.Has(GName(key))) << key;
}

}  // namespace
