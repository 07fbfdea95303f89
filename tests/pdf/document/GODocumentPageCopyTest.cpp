/*
 * Copies runs of pages from one document into another and checks what must come with them:
 * inherited attributes, annotations, page labels, form fields, optional content groups and
 * messages. Most sources are written as plain PDF text, given a proper table by qpdf, opened and
 * passed to InsertPages on a target document. The results are read back from the target's objects,
 * and some are also saved and judged by qpdf or pdftoppm. A test ends early when its source
 * fixture comes back empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/core/GSignal.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GONativeDocumentImp.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageLabel.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"

namespace {

// A file from numbered object bodies (object i + 1 is objects[i]); qpdf
// writes the table.
std::string Objects(const std::vector<std::string>& objects) {
    // The text has no cross-reference table, so it has to pass through qpdf before a test opens
    // it. The first body must be the catalog, because the trailer names object 1 as Root.
    std::string text = "%PDF-1.7\n";
    for (size_t i = 0; i < objects.size(); ++i)
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    // Size is one more than the highest object number, since object 0 counts too: 12 bodies give
    // /Size 13.
    return text + "trailer\n<< /Root 1 0 R /Size " + std::to_string(objects.size() + 1) + " >>\n%%EOF\n";
}

std::string Stream(const std::string& dict, const std::string& data) {
    // Length covers the data alone, not the line break put before endstream: "0 0 1 rg 5 5 20 20
    // re f" gives 23.
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Four pages under one Pages node that holds their MediaBox, Rotate and
// Resources (a form XObject); page 3 has its own MediaBox. catalogExtra
// joins the catalog, pageExtra(i) page i's dictionary; objects past 12 are
// the caller's.
std::string FourPages(const std::string& catalogExtra, const std::function<std::string(int)>& pageExtra,
                      const std::vector<std::string>& more = {}, const std::string& pagesExtra = "") {
    // Object numbers follow from the order of the pushes: 1 catalog, 2 Pages, 3 to 6 the pages, 7
    // Resources, 8 the form, 9 to 12 the contents. Callers write these numbers, and 13 onwards for
    // their own objects, into their strings, so inserting a body in between would break their
    // references.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 200 100] /Rotate 90 "
        "/Resources 7 0 R " +
            pagesExtra + " >>"};
    // Page i is object 3 + i and draws content stream 9 + i. Only i == 2 gets its own MediaBox, so
    // a copy has to tell an inherited value from an overriding one.
    for (int i = 0; i < 4; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(9 + i) + " 0 R " +
                          (i == 2 ? "/MediaBox [0 0 150 150] " : "") + pageExtra(i) + " >>");
    objects.push_back("<< /XObject << /Fm 8 0 R >> >>");
    objects.push_back(Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0 0 1 rg 5 5 20 20 re f"));
    const char* colours[] = {"1 0 0", "0 1 0", "0.5 0.5 0", "0 0 0"};
    // Each page fills a rectangle in its own colour and place, with x running 30, 50, 70, 90, so a
    // swapped page shows in a rendering. The Fm drawn last is found only through the inherited
    // Resources, unless pageExtra gives the page its own.
    for (int i = 0; i < 4; ++i)
        objects.push_back(Stream(
            "", std::string(colours[i]) + " rg " + std::to_string(30 + 20 * i) + " 10 60 40 re f /Fm Do"));
    objects.insert(objects.end(), more.begin(), more.end());
    return Objects(objects);
}

std::string NoExtra(int) { return ""; }

class GODocumentPageCopyTest : public PdfDocTest {
protected:
    GODocumentPageCopyTest() : PdfDocTest("gopagecopy") {}

    std::string Fixture(const std::string& name, const std::string& raw) {
        // qpdf may renumber the objects as it writes, so tests on these files find objects through
        // the catalog and page tree, not by the numbers in the fixture text.
        return QpdfFixture(name, raw, "--object-streams=disable");
    }
    std::string Saved(GODocument& doc, const std::string& name) {
        const std::string path = folder.Native(name);
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }
    // Page number (from 1) of path rendered at 20 dpi.
    std::string Render(const std::string& path, int page) {
        // With -singlefile, pdftoppm adds only the extension to this name, no page number, so each
        // call writes the same render.ppm.
        const std::string out = folder.Native("render");
        tooltest::RunCommand("pdftoppm -r 20 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                             " -singlefile '" + path + "' '" + out + "'");
        const std::string image = filetest::ReadFile(out + ".ppm");
        // Removed after reading, so that a later run that writes nothing cannot hand back the
        // previous page's image.
        std::remove((out + ".ppm").c_str());
        return image;
    }
    static GADict Form(GODocument& doc) { return doc.GetGADoc().GetRoot().GetDict(GName("AcroForm")); }
    static std::string TextOf(const GADict& dict, const char* key) {
        const GAObject value = dict.Get(GName(key));
        // An absent key and a value of another type both give the empty text, so callers can
        // compare without testing for the key first.
        if (!value.IsValid() || value.GetType() != kGAStringType) return "";
        const GBuffer bytes = GAString(value).GetBytes();
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }
};

TEST_F(GODocumentPageCopyTest, CopiedPagesRenderLikeQpdfsCopyAndCarryWhatTheyInherit) {
    const std::string source = Fixture("src.pdf", FourPages("", NoExtra));
    if (source.empty()) return;
    GODocument from{filetest::P(source)};
    GODocument to;
    // The arguments are the target position, the source, the first source page and the number of
    // pages. The flag after them is true in the tests that expect form fields to come along.
    to.InsertPages(0, from, 0, 3, false, nullptr);
    ASSERT_EQ(to.GetPageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The source keeps these values on its Pages node, so finding them in the page's own
        // dictionary shows that the copy wrote them down. Without that the page would lose them,
        // as its new parent does not hold them.
        const GADict page = to.Pages().FindPageDict(i);
        for (const char* key : {"Resources", "MediaBox", "Rotate", "Contents"})
            EXPECT_TRUE(page.Has(GName(key))) << "page " << i << " " << key;
        EXPECT_EQ(page.GetNumber(GName("Rotate")).GetInt(), 90);
        // Element 2 is the right edge: 200 inherited from the Pages node, 150 from the third
        // page's own box.
        EXPECT_EQ(page.GetArray(GName("MediaBox")).GetNumber(2).GetInt(), i == 2 ? 150 : 200);
    }
    const std::string ours = Saved(to, "ours.pdf");
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdftoppm")) return;
    EXPECT_NE(
        tooltest::RunCommand("qpdf --check '" + ours + "' 2>&1").find("No syntax or stream encoding errors"),
        std::string::npos);
    // qpdf's copy of the same three pages serves as the reference; its page numbers start at 1, so
    // 1-3 are indexes 0 to 2.
    const std::string reference = folder.Native("ref.pdf");
    tooltest::RunCommand("qpdf --empty --pages '" + source + "' 1-3 -- '" + reference + "' 2>&1");
    for (int page = 1; page <= 3; ++page) {
        const std::string expected = Render(reference, page);
        ASSERT_FALSE(expected.empty()) << page;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two binary images.
        EXPECT_TRUE(Render(ours, page) == expected) << "page " << page;
    }
}

TEST_F(GODocumentPageCopyTest, ARunPastTheEndIsCutAndAnnotationsPointAtTheNewPage) {
    // The annotation is object 13 and its P names object 6, the last page, which is the one
    // copied.
    const std::string source =
        Fixture("src.pdf", FourPages("", [](int i) { return i == 3 ? "/Annots [13 0 R]" : ""; },
                                     {"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /P 6 0 R >>"}));
    if (source.empty()) return;
    GODocument from{filetest::P(source)};
    GODocument to;
    to.InsertNewPage(0, GRect(0, 0, 10, 10));
    // Three pages are asked for from index 3, but the source ends there, so one is copied and the
    // target grows from 1 page to 2.
    to.InsertPages(1, from, 3, 3, false, nullptr);
    ASSERT_EQ(to.GetPageCount(), 2);
    const GADict copied = to.Pages().FindPageDict(1);
    const GADict annot = copied.GetArray(GName("Annots")).GetDict(0);
    // P must name the copy. Had it been followed as an ordinary reference, it could have brought
    // in a second copy of the page or kept naming the wrong one.
    EXPECT_EQ(GAObjectKey(annot.Get(GName("P"))), GAObjectKey(copied));
    // The copied page hangs under the same Pages node as the page already there, not under a copy
    // of the source's node.
    EXPECT_EQ(GAObjectKey(copied.Get(GName("Parent"))),
              GAObjectKey(to.Pages().FindPageDict(0).Get(GName("Parent"))));
    // Nothing to copy: no page, no message.
    for (auto [first, count] : {std::pair{4, 1}, std::pair{0, 0}, std::pair{1, -2}}) {
        // Index 4 is one past the last of the four pages; the other two runs start at a real page
        // but have a count of zero or below. All of them leave the target as it is.
        to.InsertPages(0, from, first, count, false, nullptr);
        EXPECT_EQ(to.GetPageCount(), 2) << first << "," << count;
    }
}

TEST_F(GODocumentPageCopyTest, LabelsFollowTheSourceOrContinueItsNumbers) {
    struct Case {
        const char* name;
        const char* sourceLabels;
        bool targetLabels;
        std::vector<std::string> expected;  // the labels of target pages 1 and 2
    };
    // Pages 1 and 2 of the source are copied. In the first case its ranges start at index 0 (lower
    // Roman) and 2 (letters with a prefix), so index 1 reads "ii" and index 2 starts its range at
    // "x-A". In the other two the source has no labels and the pages read as plain decimals.
    const std::vector<Case> cases = {
        {"source labels",
         "/PageLabels << /Nums [0 << /S /r >> 2 << /S /A /P (x-) >>] >>",
         false,
         {"ii", "x-A"}},
        {"target labels only", "", true, {"2", "3"}},
        {"none", "", false, {"2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source =
            Fixture(std::string("src-") + c.name + ".pdf", FourPages(c.sourceLabels, NoExtra));
        if (source.empty()) return;
        GODocument from{filetest::P(source)};
        GODocument to;
        to.InsertNewPage(0, GRect(0, 0, 10, 10));
        // The target's range is upper Roman from its first page. Left to run on, it would label
        // the copied pages II and III instead of the expected 2 and 3.
        if (c.targetLabels) to.Viewer().SetPageLabel(0, GOPageLabel(GOPageLabel::kUpperRoman, GString(), 1));
        to.InsertPages(1, from, 1, 2, false, nullptr);
        // Labels exist afterwards if either document had them; a copy between two documents
        // without labels must not create any.
        EXPECT_EQ(to.Viewer().HasPageLabels(), c.targetLabels || c.sourceLabels[0] != 0);
        for (int i = 0; i < 2; ++i) {
            GOPageLabel label;
            to.Viewer().GetPageLabel(i + 1, label);
            const GBuffer text = label.Format().ToBuffer(GEncoding::GetUTF8());
            EXPECT_EQ(std::string(text.GetData(), static_cast<size_t>(text.GetLength())), c.expected[i]) << i;
        }
    }
}

TEST_F(GODocumentPageCopyTest, FormsMergeFieldsOfOneNameUnderOneParent) {
    // Source: field Name (a widget on page 1) and field Other.
    const std::string source =
        Fixture("src.pdf",
                FourPages("/AcroForm << /Fields [13 0 R 14 0 R] /DA (/Helv 9 Tf) /NeedAppearances true >>",
                          [](int i) { return i == 0 ? "/Annots [13 0 R]" : ""; },
                          {"<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [0 0 50 10] /P 3 0 R >>",
                           "<< /FT /Btn /T (Other) >>"}));
    if (source.empty()) return;
    const std::string targetFile = Fixture(
        "dst.pdf",
        Objects(
            {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Cour 12 Tf) >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>",
             "<< /FT /Tx /T (Name) /AA << >> /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R >>"}));
    ASSERT_FALSE(targetFile.empty());
    // The source is opened once and copied from twice, first into a target with a form of its own
    // and then into one without.
    GODocument from{filetest::P(source)};
    {
        GODocument to{filetest::P(targetFile)};
        to.InsertPages(1, from, 0, 1, true, nullptr);
        const GADict form = Form(to);
        EXPECT_EQ(TextOf(form, "DA"), "/Cour 12 Tf") << "a key both have keeps the target's value";
        EXPECT_TRUE(form.Has(GName("NeedAppearances"))) << "a key only the source has is copied";
        const GAArray fields = form.GetArray(GName("Fields"));
        // Two source fields and one target field make two entries: the Name fields are joined, and
        // Other is added although no copied page shows it.
        ASSERT_EQ(fields.GetCount(), 2);
        const GADict parent = fields.GetDict(0);
        EXPECT_EQ(TextOf(parent, "T"), "Name");
        EXPECT_TRUE(parent.Has(GName("FT")));
        // AA stood only on the target's widget, so the new parent takes over field entries from
        // there as well as those both sides have.
        EXPECT_TRUE(parent.Has(GName("AA")));
        const GAArray kids = parent.GetArray(GName("Kids"));
        ASSERT_EQ(kids.GetCount(), 2);
        // Each former field is now a bare widget. A T left on a kid would lengthen its full name
        // to Name.Name, and FT and AA have moved up to the parent.
        for (int k = 0; k < 2; ++k) {
            const GADict kid = kids.GetDict(k);
            for (const char* gone : {"T", "FT", "AA"}) EXPECT_FALSE(kid.Has(GName(gone))) << k << gone;
            EXPECT_EQ(GAObjectKey(kid.Get(GName("Parent"))), GAObjectKey(parent));
        }
        // The copied widget is the copied page's annotation.
        EXPECT_EQ(GAObjectKey(to.Pages().FindPageDict(1).GetArray(GName("Annots")).Get(0)),
                  GAObjectKey(kids.Get(1)));
        // The unmatched source field follows the merged one, so the target's order of fields is
        // kept.
        EXPECT_EQ(TextOf(fields.GetDict(1), "T"), "Other");
        const std::string saved = Saved(to, "merged.pdf");
        if (tooltest::RequireTool("qpdf")) {
            // Both widgets belong to one field Name, under one parent.
            const std::string shown = tooltest::RunCommand("qpdf --json --json-key=acroform '" + saved + "'");
            const std::regex widget(R"re("parent": "(\d+) 0 R")re");
            // Only a parent printed as a reference matches, so a widget left without one makes the
            // count fall short of two before the two entries are compared.
            std::vector<std::string> parents;
            for (std::sregex_iterator it(shown.begin(), shown.end(), widget), end; it != end; ++it)
                parents.push_back((*it)[1].str());
            EXPECT_NE(shown.find(R"("fullname": "Name")"), std::string::npos) << shown;
            ASSERT_EQ(parents.size(), 2u) << shown;
            EXPECT_EQ(parents[0], parents[1]);
        }
    }
    // Here no form exists to merge into, so DA comes from the source instead of yielding to the
    // target's.
    GODocument fresh;
    fresh.InsertPages(0, from, 0, 1, true, nullptr);
    const GADict form = Form(fresh);
    EXPECT_EQ(TextOf(form, "DA"), "/Helv 9 Tf") << "a target without a form takes the source's whole";
    EXPECT_EQ(form.GetArray(GName("Fields")).GetCount(), 2);
}

TEST_F(GODocumentPageCopyTest, FieldMergesLoseNeitherASecondSourceFieldNorTheNamesOfKids) {
    // Source: two top-level fields A (widgets); target: A with named kids x
    // and y.
    const std::string source = Fixture(
        "src.pdf", FourPages("/AcroForm << /Fields [13 0 R 14 0 R] >>", NoExtra,
                             {"<< /FT /Tx /T (A) /Type /Annot /Subtype /Widget /Rect [0 0 5 5] >>",
                              "<< /FT /Tx /T (A) /Type /Annot /Subtype /Widget /Rect [9 0 15 5] >>"}));
    if (source.empty()) return;
    const std::string targetFile =
        Fixture("dst.pdf", Objects({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                    "<< /FT /Tx /T (A) /Kids [5 0 R 6 0 R] >>", "<< /T (x) /Parent 4 0 R >>",
                                    "<< /T (y) /Parent 4 0 R >>"}));
    ASSERT_FALSE(targetFile.empty());
    GODocument from{filetest::P(source)};
    GODocument to{filetest::P(targetFile)};
    to.InsertPages(1, from, 0, 1, true, nullptr);
    const GAArray fields = Form(to).GetArray(GName("Fields"));
    // The target's A already has kids, so the source's fields join that list. Neither a second A
    // nor another level between A and its kids may appear.
    ASSERT_EQ(fields.GetCount(), 1);
    const GADict parent = fields.GetDict(0);
    EXPECT_EQ(TextOf(parent, "T"), "A");
    const GAArray kids = parent.GetArray(GName("Kids"));
    ASSERT_EQ(kids.GetCount(), 4) << "x, y and both source widgets";
    // x and y keep their T because it is part of their full names, A.x and A.y. The two source
    // widgets give up theirs, since the parent already carries the name A.
    const std::vector<std::string> names = {"x", "y", "", ""};
    for (int k = 0; k < 4; ++k) {
        // The order matters too: the target's kids stay in front and the source's are appended in
        // turn.
        EXPECT_EQ(TextOf(kids.GetDict(k), "T"), names[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(GAObjectKey(kids.GetDict(k).Get(GName("Parent"))), GAObjectKey(parent)) << k;
    }
}

TEST_F(GODocumentPageCopyTest, OptionalContentGroupsMatchOrAreCopiedWithTheirPlaceAndState) {
    // Groups: 13 "Shared" (the target has an equal one), 14 "New" under
    // Layers/Sub and off in D; 15 "Unused". Page 1 uses 13 and 14 (14 through
    // an OCMD on the form XObject), page 2 uses 14.
    const std::string raw = FourPages(
        "/OCProperties << /OCGs [13 0 R 14 0 R 15 0 R] /D << /Order [13 0 R [(Layers) [(Sub) 14 0 R]] 15 0 "
        "R] "
        "/OFF [14 0 R] >> /Configs [<< /Name (Alt) /ON [14 0 R] >>] >>",
        [](int i) {
            return i == 0   ? "/Resources << /Properties << /P1 13 0 R >> /XObject << /X 16 0 R >> >>"
                   : i == 1 ? "/Resources << /Properties << /P1 14 0 R >> >>"
                            : "";
        },
        {"<< /Type /OCG /Name (Shared) >>", "<< /Type /OCG /Name (New) >>", "<< /Type /OCG /Name (Unused) >>",
         Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC << /Type /OCMD /OCGs [14 0 R] >>", "")});
    const std::string source = Fixture("src.pdf", raw);
    if (source.empty()) return;
    // The target has its own D and an alternate named Alt, so the copy must extend both without
    // losing their names or their present order.
    const std::string targetFile =
        Fixture("dst.pdf",
                Objects({"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << /Order [4 0 R] "
                         "/Name (Mine) >> /Configs [<< /Name (Alt) /OFF [4 0 R] >>] >> >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                         "<< /Type /OCG /Name (Shared) >>"}));
    ASSERT_FALSE(targetFile.empty());
    GODocument from{filetest::P(source)};
    GODocument to{filetest::P(targetFile)};
    // Both pages need group 14 in one run: the first through the OCMD, the second directly. It
    // must still arrive as a single object.
    to.InsertPages(1, from, 0, 2, false, nullptr);
    const GADict props = to.GetGADoc().GetRoot().GetDict(GName("OCProperties"));
    const GAArray groups = props.GetArray(GName("OCGs"));
    ASSERT_EQ(groups.GetCount(), 2) << "Shared matched, New copied once, Unused left";
    const GADict shared = groups.GetDict(0);
    const GADict copied = groups.GetDict(1);
    EXPECT_EQ(TextOf(copied, "Name"), "New");
    const GADict page1 = to.Pages().FindPageDict(1);
    const GADict properties = page1.GetDict(GName("Resources")).GetDict(GName("Properties"));
    // The matched group is not copied; the page's property is pointed at the target's own object,
    // so switching Shared acts on old and new pages alike.
    EXPECT_EQ(GAObjectKey(properties.Get(GName("P1"))), GAObjectKey(shared));
    const GADict page2 = to.Pages().FindPageDict(2);
    // The second page names the very group added to OCGs. A second copy would be unknown to the
    // target's configuration.
    EXPECT_EQ(GAObjectKey(page2.GetDict(GName("Resources")).GetDict(GName("Properties")).Get(GName("P1"))),
              GAObjectKey(copied));
    const GADict d = props.GetDict(GName("D"));
    EXPECT_EQ(TextOf(d, "Name"), "Mine");
    const GAArray order = d.GetArray(GName("Order"));
    // The source's order is merged down to what was copied: Shared keeps its one entry, the nested
    // lists come along with their labels as [(Layers) [(Sub) New]], and Unused is left out.
    ASSERT_EQ(order.GetCount(), 2);
    EXPECT_EQ(GAObjectKey(order.Get(0)), GAObjectKey(shared));
    const GAArray layers = order.GetArray(1);
    ASSERT_EQ(layers.GetCount(), 2);
    EXPECT_EQ(GAString(layers.Get(0)).GetBytes(), GBuffer("Layers"));
    const GAArray sub = layers.GetArray(1);
    ASSERT_EQ(sub.GetCount(), 2);
    EXPECT_EQ(GAString(sub.Get(0)).GetBytes(), GBuffer("Sub"));
    EXPECT_EQ(GAObjectKey(sub.Get(1)), GAObjectKey(copied));
    EXPECT_EQ(GAObjectKey(d.GetArray(GName("OFF")).Get(0)), GAObjectKey(copied)) << "off as in the source";
    // The alternate differs only in ON and OFF: merged, not added.
    const GAArray configs = props.GetArray(GName("Configs"));
    ASSERT_EQ(configs.GetCount(), 1);
    EXPECT_EQ(GAObjectKey(configs.GetDict(0).GetArray(GName("ON")).Get(0)), GAObjectKey(copied));

    // A target without optional content gets the groups and a copy of D.
    GODocument fresh;
    // Only the source's second page is copied, which uses group 14 alone, so one of the three
    // groups arrives.
    fresh.InsertPages(0, from, 1, 1, false, nullptr);
    const GADict made = fresh.GetGADoc().GetRoot().GetDict(GName("OCProperties"));
    ASSERT_EQ(made.GetArray(GName("OCGs")).GetCount(), 1);
    EXPECT_TRUE(made.GetDict(GName("D")).Has(GName("Order")));
    // A page without groups leaves a fresh target without optional content.
    GODocument plain;
    plain.InsertPages(0, from, 3, 1, false, nullptr);
    EXPECT_FALSE(plain.GetGADoc().GetRoot().Has(GName("OCProperties")));
}

TEST_F(GODocumentPageCopyTest, CyclesInTheSourceFailWithTheWrongTypeError) {
    struct Case {
        const char* name;
        std::string raw;
    };
    // Shared by the two cases whose loop lies in what a page uses; with a group in the catalog
    // there is something to look for in those resources.
    const std::string oc = "/OCProperties << /OCGs [13 0 R] /D << /Order [13 0 R] >> >>";
    // The loops are a form whose Resources list the form itself, a Pages node and object 13 naming
    // each other as Parent, and an OCMD that is a member of its own OCGs. A walk that did not
    // notice them would never end.
    const std::vector<Case> cases = {
        {"form XObject listing itself",
         FourPages(
             oc, [](int i) { return i == 0 ? "/Resources << /XObject << /X 14 0 R >> >>" : ""; },
             {"<< /Type /OCG /Name (G) >>",
              Stream(
                  "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Me 14 0 R >> >>",
                  "")})},
        {"Parent chain above the page", FourPages("", NoExtra, {"<< /Parent 2 0 R >>"}, "/Parent 13 0 R")},
        {"OCMD listing itself",
         FourPages(oc, [](int i) { return i == 0 ? "/Resources << /Properties << /M 14 0 R >> >>" : ""; },
                   {"<< /Type /OCG /Name (G) >>", "<< /Type /OCMD /OCGs [13 0 R 14 0 R] >>"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Fixture("cycle.pdf", c.raw);
        if (source.empty()) return;
        GODocument from{filetest::P(source)};
        GODocument to;
        GADeepCloneStrategy strategy;
        // The inner call lets the original error through. The public InsertPages below reports the
        // same failure as kCouldNotInsertPage, so both layers are checked.
        EXPECT_EQ(testsupport::CodeOf([&] { to.GetImp()->InsertPagesFrom(0, from, 0, 1, false, strategy); }),
                  GAExceptionCode::kWrongObjectType);
        // A second empty target keeps anything the failed first attempt did from affecting this
        // result.
        GODocument again;
        EXPECT_EQ(testsupport::CodeOf([&] { again.InsertPages(0, from, 0, 1, false, nullptr); }),
                  GOExceptionCode::kCouldNotInsertPage);
    }
}

TEST_F(GODocumentPageCopyTest, ACopyLeavesTheSourceAsItWas) {
    // The source has labels, a form field with its widget and a group in use, so the copy goes
    // through each of those merges while the source is watched for changes.
    const std::string source = Fixture(
        "src.pdf",
        FourPages("/PageLabels << /Nums [0 << /S /r >>] >> /AcroForm << /Fields [13 0 R] >> "
                  "/OCProperties << /OCGs [14 0 R] /D << /Order [14 0 R] >> >>",
                  [](int i) {
                      return i == 1 ? "/Annots [13 0 R] /Resources << /Properties << /P 14 0 R >> >>" : "";
                  },
                  {"<< /FT /Tx /T (F) /Type /Annot /Subtype /Widget /Rect [0 0 5 5] /P 4 0 R >>",
                   "<< /Type /OCG /Name (G) >>"}));
    if (source.empty()) return;
    GODocument from{filetest::P(source)};
    // Saved before the copy, so the comparison is between two saves by the same writer rather than
    // with qpdf's file.
    const std::string before = Saved(from, "before.pdf");
    GODocument to;
    to.InsertNewPage(0, GRect(0, 0, 10, 10));
    to.Viewer().SetPageLabel(0, GOPageLabel(GOPageLabel::kDecimal, GString(), 5));
    to.InsertPages(0, from, 0, 4, true, nullptr);
    EXPECT_EQ(to.GetPageCount(), 5);
    // The copy receives its own Resources, but working them out must not write them into the
    // source page, which goes on inheriting them.
    EXPECT_FALSE(from.Pages().FindPageDict(0).Has(GName("Resources")))
        << "the source's tree is not normalised";
    const std::string after = Saved(from, "after.pdf");
    // Every save makes a new second file identifier and stamps its time (the
    // two saves may fall in different seconds); the rest is the same.
    const std::regex second(R"((/ID\s*\[\s*<[0-9a-fA-F]*>\s*)<[0-9a-fA-F]*>)");
    // Covers both forms of date in a saved file: PDF strings such as (D:2024...) and ISO times in
    // metadata, up to the next quote or tag.
    const std::regex date(R"(\(D:[^)]*\)|\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[^<"]*)");
    const auto masked = [&](const std::string& path) {
        return std::regex_replace(std::regex_replace(filetest::ReadFile(path), second, "$1<>"), date, "");
    };
    EXPECT_TRUE(masked(before) == masked(after));
}

TEST_F(GODocumentPageCopyTest, TheCacheMovesUpAndTheMessagesCarryTheRun) {
    // Logs each message as id:after,first-last. Connecting in the constructor and disconnecting in
    // the destructor ties the subscription to the object's scope, so no message can reach it after
    // it is gone.
    struct Seen : GReceiver<GADocInsertPagesMessage> {
        Seen() {
            for (int32_t id : {712, 713}) Connect(id);
        }
        ~Seen() override {
            for (int32_t id : {712, 713}) Disconnect(id);
        }
        void Receive(int32_t id, const GADocInsertPagesMessage& m) override {
            log.push_back(std::to_string(id) + ":" + std::to_string(m.after) + "," + std::to_string(m.first) +
                          "-" + std::to_string(m.last));
        }
        std::vector<std::string> log;
    };
    const std::string source = Fixture("src.pdf", FourPages("", NoExtra));
    if (source.empty()) return;
    GODocument from{filetest::P(source)};
    GODocument to;
    // The widths 10, 11 and 12 mark the pages, so a page can be recognised after it has moved.
    for (int i = 0; i < 3; ++i) to.InsertNewPage(i, GRect(0, 0, 10 + i, 10));
    // The held page and the pinned one both lie behind the insertion point, so both have to move
    // when the run goes in.
    const GRef<GOPage> second = to.GetPage(1);
    to.Pages().PinPage(2);
    Seen seen;
    to.InsertPages(1, from, 0, 3, false, nullptr);
    // Position 1 is reported as after page 0, and last is inclusive: three pages from index 0 are
    // 0-2. Message 712 comes before 713, once each for the whole run, not per page.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"712:0,0-2", "713:0,0-2"}));
    EXPECT_EQ(to.GetPageCount(), 6);
    // The held page moves from index 1 to 1 + 3 = 4, and asking the document for page 4 must lead
    // to the same dictionary. A stale index would make the handle speak for a copied page.
    EXPECT_EQ(second->GetStoredIndex(), 4);
    EXPECT_EQ(GAObjectKey(to.GetPage(4)->GetDict()), GAObjectKey(second->GetDict()));
    // The pinned page went from 2 to 5; its right edge of 12 shows that it is still the third
    // original page.
    EXPECT_EQ(to.Pages().FindPageDict(5).GetArray(GName("MediaBox")).GetNumber(2).GetInt(), 12);
}

// A page copied through the replace strategy takes the target's own
// resources in place of its own; a handle to them taken before the copy
// still edits the document's object, and the save writes the edit.
TEST_F(GODocumentPageCopyTest, AHandleHeldAcrossAReplacingCopyEditsTheSavedObject) {
    PdfBuilder target;
    const int form = target.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 5 5 re f");
    const int contents = target.AddStream("", "/Fm Do");
    const int resources = target.Add("<< /XObject << /Fm " + std::to_string(form) + " 0 R >> >>");
    target.AddPage("/Resources " + std::to_string(resources) + " 0 R /Contents " + std::to_string(contents) +
                   " 0 R");
    PdfBuilder source;
    const int own = source.Add("<< /ProcSet [/PDF] >>");
    source.AddPage("/Resources " + std::to_string(own) + " 0 R");
    // The two Resources need different object numbers; with equal ones, a mix-up between the
    // documents could pass unnoticed.
    ASSERT_NE(own, resources);
    GODocument to{filetest::P(Write("target.pdf", target.Build()))};
    GODocument from{filetest::P(Write("source.pdf", source.Build()))};

    const GADict held(to.GetGADoc().GetObject(resources));
    // The registry maps the source's object to the target's, and the strategy consults it while
    // copying. The entry must be set before InsertPages, and both keys belong to objects in
    // documents that are still open.
    GACopiesMap registry;
    registry.Set(GAObjectKey(from.GetGADoc().GetObject(own)), GAObjectKey(held));
    GAShallowCloneReplaceStrategy replace(registry);
    to.InsertPages(1, from, 0, 1, false, &replace);
    ASSERT_EQ(to.GetPageCount(), 2);
    // The copied page refers to the object that was held before the copy, not to a clone with the
    // same content.
    EXPECT_TRUE(to.Pages().FindPageDict(1).Get(GName("Resources")).IsSame(held));
    // The key gives the document's object, as often as it is asked.
    EXPECT_TRUE(GAObjectFromKey(GAObjectKey(held)).IsSame(held));
    EXPECT_TRUE(GAObjectFromKey(GAObjectKey(held)).IsSame(held));

    // The edit goes through the old handle after the copy. If the copy had put another object in
    // its place, the change would be lost from the saved file.
    GADict(held).Put(GName("Edited"), GANumber(to.GetGADoc(), kGADirect, 7));
    EXPECT_TRUE(to.GetGADoc().GetObject(resources).IsSame(held));
    const std::string saved = Saved(to, "saved.pdf");
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    // The save renumbers: each page's Resources and its Edited entry,
    // through the pages.
    const std::string listing =
        tooltest::RunCommand("qpdf --json --json-key=pages --json-key=qpdf '" + saved +
                             "' | python3 -c \"import json,sys\nd=json.load(sys.stdin)\nobjs=d['qpdf'][1]\n"
                             "for p in d['pages']:\n"
                             "  r=objs['obj:'+p['object']]['value']['/Resources']\n"
                             "  print(r, objs['obj:'+r]['value'].get('/Edited'))\" 2>&1");
    // Both pages name the one dictionary, and it holds the edit.
    const size_t line = listing.find('\n');
    ASSERT_NE(line, std::string::npos) << listing;
    const std::string first = listing.substr(0, line);
    // Two equal lines mean that both pages name the same object. The text is compared whole, so a
    // third page or any extra output fails as well.
    EXPECT_EQ(listing, first + "\n" + first) << listing;
    EXPECT_EQ(first.substr(first.size() - 2), " 7") << listing;
}

}  // namespace
