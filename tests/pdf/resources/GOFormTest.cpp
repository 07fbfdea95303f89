/*
 * Exercises GOForm, the placement of a form XObject in a content, together with the GOFormResource
 * that holds its stream. Most tests build a stream in memory, place it through a page's content or
 * construct a GOForm directly, change something and then check two sides: what the edited
 * placement now has, and what other users of the same stream still have. Placements on a page are
 * parsed on demand, so the tests push the document or page onto GOTraversalContext before asking a
 * form for its content. Regeneration is checked by object identity and dictionary entries, and in
 * some tests by rendering saved files before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GDateValue.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOPatternColorSpace.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/content/GQuad.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ClassicPdf.h"
#include "support/ContentModelSupport.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/RenderCompare.h"

namespace {

using contenttest::FormStream;
using contenttest::Name;
using contenttest::Numbers;

const GName kResources("Resources");
const GName kXObject("XObject");
const GName kContents("Contents");
const GName kMatrix("Matrix");
const GName kGroup("Group");

// The writer of page content the document layer calls.
void Generate(GOContent& content, GOResourceManager& resources, GArray<GBuffer>& streams) {
    // The generator is built on the resource manager of the content being written, so names it
    // needs are looked up there. Accept must come first: it walks the objects and produces the
    // operators that TakeStreams then hands over.
    GOContentGenerator generator(&resources);
    content.Accept(&generator);
    generator.TakeStreams(streams);
}

// To whole points: a box from the origin carries the origin's tiny square.
std::string Text(const GRect& r) {
    // lround accepts an edge within half a point of the expected number: 24.6 and 25.4 both read
    // as 25. Tests that need exact values compare matrices instead.
    return std::to_string(std::lround(r.x0)) + " " + std::to_string(std::lround(r.y0)) + " " +
           std::to_string(std::lround(r.x1)) + " " + std::to_string(std::lround(r.y1));
}

// Gives each test a new, empty GODocument; doc is the low-level handle of that same document, so
// objects built with doc can be put straight into its pages. Tests that read a file open a second
// GODocument of their own.
class GOFormTest : public PdfDocTest {
protected:
    GOFormTest() : PdfDocTest("vandrel-form") {}
    // The base is set up first and torn down last. doc is taken from document, so document has to
    // exist before it.
    void SetUp() override {
        PdfDocTest::SetUp();
        document = std::make_unique<GODocument>();
        doc = document->GetGADoc();
    }
    void TearDown() override {
        // The content generator is a static setting of GOPage and outlives a test. Without this
        // reset, the one installed by the rendering test would stay in force for the tests that
        // run after it.
        GOPage::SetContentGenerator(nullptr);
        // The handle is dropped while the document it came from still exists.
        doc.Reset();
        document.reset();
        PdfDocTest::TearDown();
    }

    // Makes a form XObject with a 20 x 20 box and no filter. The missing filter matters later: a
    // Filter entry seen after a regeneration can then only come from compression.
    GAStream Stream(const std::string& data, const std::function<void(GADict&)>& fill = nullptr) {
        GADict dict(doc, kGADirect);
        dict.Put(GName("Type"), Name(doc, "XObject"));
        dict.Put(GName("Subtype"), Name(doc, "Form"));
        dict.Put(GName("BBox"), Numbers(doc, {0, 0, 20, 20}));
        // Runs after the defaults, so a test can replace an entry as well as add one; the bounds
        // test, for example, puts a 10 x 10 BBox over the 20 x 20 one.
        if (fill) fill(dict);
        return GAStream(doc, dict, GBuffer(data.c_str()), GArray<GAFilter>(), false);
    }
    GRef<GOFormResource> Resource(const GAStream& stream) {
        return GOObjectFactory::GetInstance()->GetFormResource(stream);
    }
    // A 100 x 100 page whose content is text, with the XObjects named.
    GRef<GOPage> Page(const std::string& text,
                      const std::vector<std::pair<const char*, GAStream>>& xobjects) {
        // Inserting at the page count appends, and the new page is then the last index. On an
        // empty document the page goes in at 0, the count becomes 1 and page 0 is fetched.
        document->InsertNewPage(document->GetPageCount(), GRect{0, 0, 100, 100});
        GRef<GOPage> page = document->GetPage(document->GetPageCount() - 1);
        GADict dict = page->GetDict();
        // This handle is changed below and not put back into dict, so it relies on the new page
        // already having a Resources dictionary and on the handle referring to that one.
        GADict resources(dict.Get(kResources));
        GADict named(doc, kGADirect);
        for (const auto& [name, stream] : xobjects) named.Put(GName(name), stream);
        resources.Put(kXObject, named);
        // Contents is replaced before the page is handed out, so the caller's first GetContent
        // parses this text with the XObject names already in place.
        dict.Put(kContents,
                 GAStream(doc, GADict(doc, kGADirect), GBuffer(text.c_str()), GArray<GAFilter>(), false));
        return page;
    }
    // The placed forms of a content, in order.
    static std::vector<GOForm*> Forms(GOContent* content) {
        // The pointers are borrowed: the content keeps the objects, and deleting one leaves its
        // pointer here dangling. Forms inside a form are not listed; a caller passes the content
        // of the outer form for those.
        std::vector<GOForm*> out;
        for (int32_t i = 0; i < content->GetCount(); ++i) {
            GOContentObject* object = content->GetObject(i);
            // The kind check is what makes the static_cast valid, as a content also holds paths
            // and other objects.
            if (object->GetKindSet().Contains(GOObjectKind::kForm))
                out.push_back(static_cast<GOForm*>(object));
        }
        return out;
    }
    std::string Save(const std::string& name) {
        const std::string path = folder.Native(name);
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }
    // The gray pixels pdftoppm renders of the first page, without the header.
    static std::string Pixels(const std::string& path) {
        std::string out;
        // At 72 dots per inch one point becomes one pixel, so a 100 x 100 page gives 10000 bytes.
        // A failed run yields an empty string, which the caller's size check then reports.
        if (!tooltest::RunTool("pdftoppm -gray -r 72 -f 1 -l 1 '" + path + "' 2>/dev/null", out)) return "";
        // P5, width, height, maximum: four tokens and one white-space byte each.
        size_t at = 0;
        // For a header of "P5 100 100 255" the loop stops on the white space right after 255, not
        // behind it.
        for (int token = 0; token < 4; ++token) {
            while (at < out.size() && isspace(static_cast<unsigned char>(out[at]))) ++at;
            while (at < out.size() && !isspace(static_cast<unsigned char>(out[at]))) ++at;
        }
        // Exactly one byte is skipped after the last token. Skipping a run of white space would
        // eat pixels, since gray values such as 10 or 32 look like a line feed or a space.
        return out.substr(at + 1);
    }

    std::unique_ptr<GODocument> document;
    GADoc doc;
};

// The form matrix doubles the 10 x 10 box to 0 to 20, then the placement shifts it by 5, which
// gives 5 to 25 on both axes. Applying the two in the other order would give 10 to 30.
TEST_F(GOFormTest, BoundsAndHitTestsFollowBothMatrices) {
    GRef<GOFormResource> resource = GMakeRef<GOFormResource>(Stream("0 g 0 0 10 10 re f", [&](GADict& d) {
        d.Put(GName("BBox"), Numbers(doc, {0, 0, 10, 10}));
        d.Put(kMatrix, Numbers(doc, {2, 0, 0, 2, 0, 0}));
    }));
    GOGraphicState state;
    state.SetMatrix({1, 0, 0, 1, 5, 5});
    GOForm form(resource.Get(), state);
    GRect bounds;
    form.GetBounds(bounds, 0);
    EXPECT_EQ(Text(bounds), "5 5 25 25");
    // The cases sit around the box 5 5 25 25. "around" contains the box without having a corner in
    // it, so a test of the quad's corners alone would miss it; "beside" starts at x 26, one point
    // past the right edge.
    const struct {
        const char* name;
        GRect quad;
        bool hit;
    } cases[] = {
        {"inside", {10, 10, 12, 12}, true},   {"outside", {30, 30, 40, 40}, false},
        {"one edge", {20, 20, 30, 30}, true}, {"around", {0, 0, 100, 100}, true},
        {"beside", {26, 5, 40, 25}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(form.HitTest(GQuad(c.quad)), c.hit);
    }
    // A rotated quad crossing a corner only.
    GQuad diamond;
    // The diamond is centred on the box's corner 25, 25. Two of its points lie just on the box's
    // edges and the other two outside, while the corner itself is inside the diamond.
    diamond.points[0] = {25, 20};
    diamond.points[1] = {30, 25};
    diamond.points[2] = {25, 30};
    diamond.points[3] = {20, 25};
    EXPECT_TRUE(form.HitTest(diamond));

    // SetBBox in the outer space, back through both matrices.
    form.SetBBox(GRect{5, 5, 45, 25}, 0);
    // Undoing the placement turns 5 5 45 25 into 0 0 40 20, and undoing the form matrix halves
    // that to 0 0 20 10. Reading the bounds applies both again and must return the rectangle that
    // was set.
    form.GetBounds(bounds, 0);
    EXPECT_EQ(Text(bounds), "5 5 45 25");
}

// Both ways of exchanging a form's resource have to bring the new matrix with them. The 20 x 20
// box reads as 40 x 40 under the doubling matrix and as 20 x 20 once the plain resource is in
// place.
TEST_F(GOFormTest, AnotherResourceBringsItsOwnMatrix) {
    GRef<GOFormResource> scaled = GMakeRef<GOFormResource>(Stream("", [&](GADict& d) {
        d.Put(kMatrix, Numbers(doc, {2, 0, 0, 2, 0, 0}));
    }));
    GRef<GOFormResource> plain = GMakeRef<GOFormResource>(Stream(""));
    for (const bool rebind : {false, true}) {
        SCOPED_TRACE(rebind ? "RebindResource" : "SetResource");
        GOForm form(scaled.Get());
        GRect bounds;
        form.GetBounds(bounds, 0);
        EXPECT_EQ(Text(bounds), "0 0 40 40");
        if (rebind)
            form.RebindResource(plain.Get());
        else
            form.SetResource(plain.Get());
        form.GetBounds(bounds, 0);
        EXPECT_EQ(Text(bounds), "0 0 20 20");
        EXPECT_EQ(form.GetFormMatrix(), GMatrix());
        // This quad lies inside the old 40 x 40 bounds but outside the new 20 x 20 ones, so a
        // matrix or box kept from the former resource would show as a hit.
        EXPECT_FALSE(form.HitTest(GQuad(GRect{30, 30, 35, 35})));
        // Only the current resource is observed.
        EXPECT_EQ(scaled->GetObserverCount(), 0);
        // The count is 1 in the second round too, because the form of the first round went out of
        // scope and took its observation with it.
        EXPECT_EQ(plain->GetObserverCount(), 1);
    }
}

TEST_F(GOFormTest, AFormWithoutResourcesIsRegeneratedOnlyInsideAForm) {
    // This stream has no Resources and is used twice: directly by the page as In, and by the outer
    // form under the same name. The two placements differ in nothing but their surroundings.
    const GAStream inner = Stream("0 g 0 0 20 20 re f");
    const GAStream outer = Stream("/In Do", [&](GADict& d) {
        GADict resources(doc, kGADirect);
        GADict named(doc, kGADirect);
        named.Put(GName("In"), inner);
        resources.Put(kXObject, named);
        d.Put(kResources, resources);
    });
    GRef<GOPage> page = Page("/In Do /Out Do", {{"In", inner}, {"Out", outer}});
    // The scopes push the document and the page for as long as they live. Parsing and regenerating
    // the forms below happen inside them, and they are popped at the end of the test in reverse
    // order.
    GOTraversalScope inDocument(GOTraversalContext::PushDocument(document.get()));
    GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
    std::vector<GOForm*> placed = Forms(page->GetContent());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FALSE(placed[0]->NeedsRegeneration());  // nothing parsed yet
    // Parses the form. Directly on the page it still needs no regeneration, although its stream
    // has no Resources.
    placed[0]->GetContent();
    EXPECT_FALSE(placed[0]->NeedsRegeneration());
    std::vector<GOForm*> nested = Forms(placed[1]->GetContent());
    ASSERT_EQ(nested.size(), 1u);
    nested[0]->GetContent();
    // Nothing was edited here. Being inside another form while lacking Resources of its own is
    // enough to call for a new stream.
    EXPECT_TRUE(nested[0]->NeedsRegeneration());
    // A content that does not write back is never regenerated.
    nested[0]->GetContent()->SetWriteBackEnabled(false);
    EXPECT_FALSE(nested[0]->NeedsRegeneration());
    nested[0]->GetContent()->SetWriteBackEnabled(true);

    // Kept so that the object before and after can be compared. The arguments of the next call are
    // compress and in place, both off, so the result has to be a new stream object.
    const GAObject old = nested[0]->GetResource()->GetObject();
    nested[0]->RegenerateContentStream(false, false);
    EXPECT_FALSE(nested[0]->GetResource()->GetObject().IsSame(old));
    EXPECT_EQ(nested[0]->GetResource()->GetDict().Get(kResources).GetType(), kGADictType);
    // The old stream is also what the page draws as In, so it must not receive the Resources that
    // the new one gets.
    EXPECT_FALSE(GAStream(old).GetDict().Has(kResources));
    EXPECT_FALSE(nested[0]->NeedsRegeneration());
    // Without compress the data stay unfiltered.
    EXPECT_FALSE(nested[0]->GetResource()->GetDict().Has(GName("Filter")));
}

TEST_F(GOFormTest, InPlaceRegenerationMakesTheOtherPlacementParseAgain) {
    // Two squares, so that deleting one leaves a count that differs both from the untouched stream
    // and from an empty one.
    const GAStream stream = Stream("0 g 0 0 20 20 re f 0 0 5 5 re f");
    GRef<GOPage> page = Page("q 1 0 0 1 10 10 cm /Fm0 Do Q q 1 0 0 1 60 60 cm /Fm0 Do Q", {{"Fm0", stream}});
    GOTraversalScope inDocument(GOTraversalContext::PushDocument(document.get()));
    GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
    std::vector<GOForm*> placed = Forms(page->GetContent());
    ASSERT_EQ(placed.size(), 2u);
    // Both placements share one resource, yet each parses a content of its own. That is why a
    // change to the stream has to reach the second placement separately.
    EXPECT_EQ(placed[0]->GetResource(), placed[1]->GetResource());
    GOContent* first = placed[0]->GetContent();
    GOContent* second = placed[1]->GetContent();
    ASSERT_EQ(first->GetCount(), 2);
    ASSERT_EQ(second->GetCount(), 2);
    first->DeleteAt(1);
    EXPECT_TRUE(first->IsModified());
    // The change inside the form also marks the content of the page that holds it.
    EXPECT_TRUE(page->GetContent()->IsModified());
    placed[0]->RegenerateContentStream(true, true);
    EXPECT_EQ(placed[0]->GetBuiltContent(), first);
    EXPECT_FALSE(first->IsModified());
    // GetBuiltContent reports what is already parsed and does not parse. The second placement
    // dropped its unmodified content because the shared stream was rewritten; the GetContent below
    // parses the new data and finds one square.
    EXPECT_EQ(placed[1]->GetBuiltContent(), nullptr);
    EXPECT_EQ(placed[1]->GetContent()->GetCount(), 1);
    // The handle made at the start sees the new entry, which shows that the stream object itself
    // was rewritten and compressed.
    EXPECT_TRUE(stream.GetDict().Has(GName("Filter")));

    // A modified content of the other placement stays.
    placed[1]->GetContent()->DeleteAt(0);
    // The first content was unmodified since the last regeneration, so it is marked again to give
    // the next call something to write.
    placed[0]->GetContent()->SetModified();
    placed[0]->RegenerateContentStream(true, true);
    ASSERT_NE(placed[1]->GetBuiltContent(), nullptr);
    // The stream holds one square at this point. A count of 0 therefore means that the edited
    // content was kept, where parsing again would have given 1.
    EXPECT_EQ(placed[1]->GetBuiltContent()->GetCount(), 0);
}

// A one-page file of 100 x 100 whose content is text, with the form data
// as object 5, named Fm0.
std::string OneFormPdf(const std::string& text, const std::string& form) {
    // The two replacements rely on the page text containing exactly this MediaBox and the word
    // trailer. Byte offsets are not adjusted here; the result goes through QpdfFixture before a
    // GODocument opens it.
    std::string raw = RawPagesPdf(1, [&](int) { return text; });
    const std::string box = "/MediaBox [0 0 612 792]";
    raw.replace(raw.find(box), box.size(),
                "/MediaBox [0 0 100 100] /Resources << /XObject << /Fm0 5 0 R >> >>");
    // A replaced length of 0 makes this an insertion before the trailer. Length counts the form
    // data alone, not the line break in front of endstream.
    raw.replace(raw.find("trailer"), 0,
                "5 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length " +
                    std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream\nendobj\n");
    return raw;
}

// Two placements of one stream are drawn 50 points apart and one of them is emptied. The saved
// file is then checked twice, by its objects and by its pixels.
TEST_F(GOFormTest, RegenerationOfOnePlacementChangesOnlyItsDrawing) {
    const std::string before = QpdfFixture(
        "before.pdf",
        OneFormPdf("q 1 0 0 1 10 10 cm /Fm0 Do Q q 1 0 0 1 60 60 cm /Fm0 Do Q", "0 g 0 0 20 20 re f"),
        "--object-streams=disable");
    if (before.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf missing");
    // UpdateContent on the page goes through this function to write the page's own operators.
    // TearDown removes it again.
    GOPage::SetContentGenerator(Generate);
    const std::string after = folder.Native("after.pdf");
    {
        // The inner block closes the document before the external tools read the saved file.
        // Within it the scopes are declared after the document, so they are popped before it is
        // destroyed.
        GODocument edited{filetest::P(before)};
        GRef<GOPage> page = edited.GetPage(0);
        // Taken before the edit, as the identity to compare with after it.
        const GAStream stream(
            GADict(GADict(page->GetDict().Get(kResources)).Get(kXObject)).Get(GName("Fm0")));
        GOTraversalScope inDocument(GOTraversalContext::PushDocument(&edited));
        GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
        std::vector<GOForm*> placed = Forms(page->GetContent());
        ASSERT_EQ(placed.size(), 2u);
        GOContent* first = placed[0]->GetContent();
        ASSERT_EQ(first->GetCount(), 1);
        // The first placement loses its square.
        first->DeleteAt(0);
        // One call on the page also writes the modified form inside it. As the stream has another
        // user, the emptied placement receives a new stream and the second keeps the old one.
        page->UpdateContent();
        EXPECT_FALSE(placed[0]->GetResource()->GetObject().IsSame(stream));
        EXPECT_TRUE(placed[1]->GetResource()->GetObject().IsSame(stream));
        edited.GetGADoc().Save(GADocSaveParams(0, filetest::P(after), 0, 0));
    }
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdftoppm"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf or pdftoppm missing");
    // The old stream, still Fm0 of the second placement, is as it was; the
    // first placement draws a new one.
    const std::string script = folder.Native("xobjects.py");
    // Prints the page's XObjects as sorted name=number pairs on one line, such as "/Fm0=5 /Fm1=9".
    // The get function follows a reference like "5 0 R" to its entry in the JSON that qpdf writes;
    // other values pass through as they are.
    filetest::WriteFile(
        script,
        "import json, re, sys\n"
        "objs = json.load(sys.stdin)['qpdf'][1]\n"
        "def get(v):\n"
        "    if isinstance(v, str) and re.fullmatch(r'\\d+ \\d+ R', v): return objs['obj:' + v]['value']\n"
        "    return v\n"
        "root = get(objs['trailer']['value']['/Root'])\n"
        "page = get(get(root['/Pages'])['/Kids'][0])\n"
        "xo = get(get(page['/Resources'])['/XObject'])\n"
        "print(' '.join(name + '=' + xo[name].split()[0] for name in sorted(xo)))\n");
    const std::string names =
        tooltest::RunCommand("qpdf --json --json-key=qpdf '" + after + "' | python3 '" + script + "' 2>&1");
    const size_t at = names.find("/Fm0=");
    ASSERT_NE(at, std::string::npos) << names;
    // The prefix "/Fm0=" is 5 characters long. In "/Fm0=5 /Fm1=9" it starts at 0 and the next
    // space is at 6, so the length is 6 - 0 - 5 = 1 and the number is "5".
    const std::string number = names.substr(at + 5, names.find(' ', at) - at - 5);
    // qpdf removes the filters first, so the comparison holds whether or not the save compressed
    // the stream.
    EXPECT_EQ(
        tooltest::RunCommand("qpdf --show-object=" + number + " --filtered-stream-data '" + after + "'"),
        "0 g 0 0 20 20 re f");
    // Names are separated by spaces, so a space proves that a second XObject was added for the
    // first placement.
    EXPECT_NE(names.find(' '), std::string::npos) << names;
    const std::string was = Pixels(before);
    const std::string is = Pixels(after);
    // Checked with ASSERT because the loops below index both strings directly; an empty result
    // from Pixels has to stop here.
    ASSERT_EQ(was.size(), 100u * 100u);
    ASSERT_EQ(is.size(), was.size());
    // y counts from the bottom as in PDF, while the image starts at the top: y 10 is row 89.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Rows run top down; the first placement covers x, y 10 to 30.
            const int at = (99 - y) * 100 + x;
            const bool first = x >= 10 && x < 30 && y >= 10 && y < 30;
            const bool second = x >= 60 && x < 80 && y >= 60 && y < 80;
            if (first) {
                // White now where it was black before. The check of the old image makes sure that
                // there was a square to lose.
                ASSERT_EQ(uint8_t(is[at]), 255) << x << " " << y;
                ASSERT_EQ(uint8_t(was[at]), 0) << x << " " << y;
            } else {
                // Outside the first square each pixel must be equal, so a shift or a lost second
                // square is caught as well.
                ASSERT_EQ(is[at], was[at]) << x << " " << y;
                if (second) {
                    ASSERT_EQ(uint8_t(is[at]), 0);
                }
            }
        }
    }
}

TEST_F(GOFormTest, SharedResourcesStayAsTheOtherUserHasThem) {
    // An indirect dictionary that both forms refer to. A resource name added for one form would
    // show up for the other if it were written here.
    GADict shared(doc, kGAIndirect);
    GADict states(doc, kGADirect);
    GADict gs(doc, kGAIndirect);
    gs.Put(GName("ca"), GANumber(doc, kGADirect, 0.5));
    states.Put(GName("GS0"), gs);
    shared.Put(GName("ExtGState"), states);
    const GAStream stream = Stream("/GS0 gs 0 0 20 20 re f", [&](GADict& d) { d.Put(kResources, shared); });
    const GAStream other = Stream("/GS0 gs 0 0 5 5 re f", [&](GADict& d) { d.Put(kResources, shared); });
    GRef<GOPage> page = Page("/Fm0 Do /Fm1 Do", {{"Fm0", stream}, {"Fm1", other}});
    GOTraversalScope inDocument(GOTraversalContext::PushDocument(document.get()));
    GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
    std::vector<GOForm*> placed = Forms(page->GetContent());
    ASSERT_EQ(placed.size(), 2u);
    GOContent* content = placed[0]->GetContent();
    ASSERT_EQ(content->GetCount(), 1);
    // No existing state has this stroke alpha, so writing the content needs a further ExtGState
    // entry. That forces the question of which dictionary receives it.
    static_cast<GOElement*>(content->GetObject(0))->SetStrokeAlpha(0.25);
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        // Each regeneration leaves the content unmodified, so the second round has to mark it
        // again.
        content->SetModified();
        placed[0]->RegenerateContentStream(true, inPlace);
        EXPECT_EQ(shared.GetCount(), 1);
        EXPECT_EQ(GADict(shared.Get(GName("ExtGState"))).GetCount(), 1);
        // The other form must go on pointing at the very same dictionary, not at an equal copy.
        EXPECT_TRUE(GAStream(other).GetDict().Get(kResources).IsSame(shared));
        const GADict own(placed[0]->GetResource()->GetDict().Get(kResources));
        EXPECT_FALSE(own.IsSame(shared));
        // The form's own dictionary has at least GS0, taken over from the shared one, and the
        // entry for the new alpha. It is a lower bound because the second round may add to it.
        EXPECT_GE(GADict(own.Get(GName("ExtGState"))).GetCount(), 2);
    }
}

TEST_F(GOFormTest, RegenerationNeedsTheModifyPermission) {
    const std::string source = RawPagesPdf(1, [](int) { return "/Fm0 Do"; });
    // The form as object 5 and the page's XObject resource.
    std::string raw = source;
    const std::string page = "/MediaBox [0 0 612 792]";
    raw.replace(raw.find(page), page.size(), page + " /Resources << /XObject << /Fm0 5 0 R >> >>");
    const std::string form = "0 g 0 0 5 5 re f";
    raw.replace(raw.find("trailer"), 0,
                "5 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length " +
                    std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream\nendobj\n");
    // The empty user password lets the file open without one, while modify=none withdraws the
    // right to change it.
    const std::string restricted =
        QpdfFixture("restricted.pdf", raw, "--encrypt \"\" owner 256 --modify=none --");
    if (restricted.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf missing");
    GODocument restrictedDoc{filetest::P(restricted)};
    GRef<GOPage> onFile = restrictedDoc.GetPage(0);
    GOTraversalScope inDocument(GOTraversalContext::PushDocument(&restrictedDoc));
    GOTraversalScope onPage(GOTraversalContext::PushPage(onFile.Get()));
    std::vector<GOForm*> placed = Forms(onFile->GetContent());
    ASSERT_EQ(placed.size(), 1u);
    GOContent* content = placed[0]->GetContent();
    ASSERT_EQ(content->GetCount(), 1);
    content->DeleteAt(0);
    const GAObject stream = placed[0]->GetResource()->GetObject();
    // Remembered together with the object, so that a stream rewritten in place would be noticed
    // although its identity stayed the same.
    const double length = GAStream(stream).GetDict().GetNumber(GName("Length")).GetValue();
    for (const bool inPlace : {false, true}) {
        // The refusal must come before any change. The checks below want the same stream, no
        // Resources, the old length and a content still marked as modified, so the edit is not
        // lost.
        EXPECT_EQ(testsupport::CodeOf([&] { placed[0]->RegenerateContentStream(true, inPlace); }), 1122100);
        EXPECT_TRUE(placed[0]->GetResource()->GetObject().IsSame(stream));
        EXPECT_TRUE(content->IsModified());
        EXPECT_FALSE(GAStream(stream).GetDict().Has(kResources));
        EXPECT_EQ(GAStream(stream).GetDict().GetNumber(GName("Length")).GetValue(), length);
    }
}

TEST_F(GOFormTest, TheInitialStateOfTheContent) {
    GRef<GOFormResource> resource = GMakeRef<GOFormResource>(Stream("", [&](GADict& d) {
        d.Put(kMatrix, Numbers(doc, {2, 0, 0, 2, 0, 0}));
    }));
    GADict maskDict(doc, kGADirect);
    maskDict.Put(GName("G"), FormStream(doc));
    GRef<GOSoftMaskDict> mask = GMakeRef<GOSoftMaskDict>(maskDict);
    GOGraphicState placement;
    placement.SetMatrix({1, 0, 0, 1, 5, 5});
    placement.SetClip(nullptr);
    placement.SetBlendMode(GBuffer("Multiply"));
    placement.SetFillAlpha(0.5);
    placement.SetSoftMask(mask.Get(), {1, 0, 0, 1, 5, 5});
    GOForm form(resource.Get(), placement);
    // Step S: the mask's matrix in the form's space.
    EXPECT_EQ(form.GetFormSoftMaskMatrix(), (GMatrix{0.5, 0, 0, 0.5, 0, 0}));
    GOGraphicState state;
    // With false the state is the placement's as seen from outside, matrix included. With true it
    // is the state in which the content starts: identity matrix, and the mask expressed in the
    // form's space.
    form.GetInitialGraphicState(state, false);
    EXPECT_EQ(state.GetMatrix(), (GMatrix{1, 0, 0, 1, 5, 5}));
    form.GetInitialGraphicState(state, true);
    EXPECT_EQ(state.GetMatrix(), GMatrix());
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_EQ(state.GetTransparencyState()->GetBlendMode(), GBuffer("Multiply"));
    EXPECT_EQ(state.GetSoftMask(), mask.Get());
    EXPECT_EQ(state.GetSoftMaskMatrix(), (GMatrix{0.5, 0, 0, 0.5, 0, 0}));

    // Step R: the state the soft-mask code gives back goes out through M.
    GOGraphicState inner;
    inner.SetSoftMask(mask.Get(), {1, 0, 0, 1, 1, 1});
    form.SetInitialGraphicState(inner);
    EXPECT_EQ(form.GetFormSoftMaskMatrix(), (GMatrix{1, 0, 0, 1, 1, 1}));
    // The inner mask maps x to x + 1, and M turns that into 2(x + 1) + 5 = 2x + 7, so both views
    // of the mask agree after the change.
    EXPECT_EQ(form.GetSoftMaskMatrix(), (GMatrix{2, 0, 0, 2, 7, 7}));

    // A group draws its content alone, whatever the placement.
    form.MakeTransparencyGroup();
    EXPECT_EQ(form.GetFormSoftMaskMatrix(), GMatrix());
    form.GetInitialGraphicState(state, true);
    // Blend mode, alpha and soft mask apply to a group's finished result. If the content started
    // with them too, they would take effect twice.
    EXPECT_EQ(state.GetTransparencyState()->GetBlendMode(), GBuffer("Normal"));
    EXPECT_EQ(state.GetTransparencyState()->GetFillAlpha(), 1.0);
    EXPECT_EQ(state.GetTransparencyState()->GetStrokeAlpha(), 1.0);
    EXPECT_EQ(state.GetSoftMask(), nullptr);
    EXPECT_EQ(state.GetMatrix(), GMatrix());

    // The generator's end state, without a soft mask, keeps the element's.
    GOGraphicState written;
    written.SetStrokeAlpha(0.3);
    // The form stops being a group before the state is adopted, so the values below belong to an
    // ordinary placement.
    form.RemoveTransparencyGroup();
    form.AdoptGraphicState(written, 0x800000 | 0x200000);
    EXPECT_EQ(form.GetFormSoftMaskMatrix(), GMatrix());
    EXPECT_EQ(form.GetStrokeAlpha(), 0.3);
}

TEST_F(GOFormTest, PatternColoursAreSeenFromTheFormsSpace) {
    auto numbers = [&](std::initializer_list<double> v) { return Numbers(doc, v); };
    GADict function(doc, kGADirect);
    // An exponential function from red to blue, used by an axial shading below. The colours play
    // no part in the checks, which look at the pattern's matrix.
    function.Put(GName("FunctionType"), GANumber(doc, kGADirect, 2.0));
    function.Put(GName("Domain"), numbers({0, 1}));
    function.Put(GName("C0"), numbers({1, 0, 0}));
    function.Put(GName("C1"), numbers({0, 0, 1}));
    function.Put(GName("N"), GANumber(doc, kGADirect, 1.0));
    GADict shading(doc, kGADirect);
    shading.Put(GName("ShadingType"), GANumber(doc, kGADirect, 2.0));
    shading.Put(GName("ColorSpace"), Name(doc, "DeviceRGB"));
    shading.Put(GName("Coords"), numbers({0, 0, 1, 0}));
    shading.Put(GName("Function"), function);
    GADict pattern(doc, kGAIndirect);
    pattern.Put(GName("PatternType"), GANumber(doc, kGADirect, 2.0));
    // Maps x to 2x + 10 and y to 2y + 20 in the space of the content that holds the form. The
    // expected matrices below derive from this one.
    pattern.Put(GName("Matrix"), numbers({2, 0, 0, 2, 10, 20}));
    pattern.Put(GName("Shading"), shading);
    GRef<GOColorSpaceResource> space = GOObjectFactory::GetInstance()->GetColorSpace(pattern);
    ASSERT_TRUE(space && space->GetKindSet().Contains(GOObjectKind::kShadingColorSpace));
    // The fill's pattern matrix; all zeros when the fill is no shading pattern.
    auto matrixOf = [](const GOColorState* colors) {
        // No case expects the all-zero matrix, so a fill that lost its pattern fails the
        // comparison. The kind check also guards the cast below.
        GOColorSpaceResource* fill = colors != nullptr ? colors->GetFillColor().GetColorSpace() : nullptr;
        if (fill == nullptr || !fill->GetKindSet().Contains(GOObjectKind::kShadingColorSpace))
            return GMatrix{0, 0, 0, 0, 0, 0};
        return static_cast<GOShadingColorSpace*>(fill)->GetMatrix();
    };

    struct Case {
        const char* name;
        GMatrix formMatrix;
        GMatrix placement;
        bool inner;
        GMatrix seen;  // the pattern matrix the content starts with
    };
    // The pattern matrix is taken back through form matrix times placement. Scaling by 2 turns 2x
    // + 10 into x + 5 and 2y + 20 into y + 10; the shift by 10, 20 leaves just the scale. In the
    // middle case 0.5 times 2 is the identity, so there is no separate inner colour state.
    const Case cases[] = {
        {"scaling", {2, 0, 0, 2, 0, 0}, {1, 0, 0, 1, 0, 0}, true, {1, 0, 0, 1, 5, 10}},
        {"identity in all", {0.5, 0, 0, 0.5, 0, 0}, {2, 0, 0, 2, 0, 0}, false, {2, 0, 0, 2, 10, 20}},
        {"translation", {1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 10, 20}, true, {2, 0, 0, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path sets no colour of its own, so it paints with the fill it inherits. This lets
        // the parsed object show which colour the content started with.
        const GAStream stream = Stream("0 0 5 5 re f", [&](GADict& d) {
            d.Put(kMatrix, numbers({c.formMatrix.a, c.formMatrix.b, c.formMatrix.c, c.formMatrix.d,
                                    c.formMatrix.e, c.formMatrix.f}));
            GADict resources(doc, kGADirect);
            d.Put(kResources, resources);
        });
        GOGraphicState placement;
        placement.SetMatrix(c.placement);
        placement.SetFillColor(GOColor(space.Get()));
        GOForm form(Resource(stream).Get(), placement);
        EXPECT_EQ(form.GetInnerColorState() != nullptr, c.inner);
        GOGraphicState start;
        form.GetInitialGraphicState(start, true);
        EXPECT_TRUE(matrixOf(start.GetColorState()).IsEqual(c.seen));
        // The parsed content starts from it.
        GOContent* content = form.GetContent();
        ASSERT_EQ(content->GetCount(), 1);
        ASSERT_TRUE(content->GetObject(0)->GetKindSet().Contains(GOObjectKind::kPath));
        EXPECT_TRUE(matrixOf(static_cast<GOPath*>(content->GetObject(0))->GetColorState()).IsEqual(c.seen));
        // The placement's own colours stay as the holder has them.
        EXPECT_TRUE(matrixOf(form.GetOuterColorState()).IsEqual(GMatrix{2, 0, 0, 2, 10, 20}));
        // Step R: the state the generator ends with goes back out through M.
        if (c.inner) {
            // Hands back the state the content started with. Going in through the inverse of M and
            // out through M cancel, so neither the outer nor the inner matrix may move.
            form.AdoptGraphicState(start, 0x2);
            EXPECT_TRUE(matrixOf(form.GetOuterColorState()).IsEqual(GMatrix{2, 0, 0, 2, 10, 20}));
            EXPECT_TRUE(matrixOf(form.GetInnerColorState()).IsEqual(c.seen));
        }
    }
}

TEST_F(GOFormTest, CopyOnWriteLeavesTheOtherPlacementAlone) {
    // The group is an indirect object, so a copy of the stream's dictionary alone would still
    // share it. Setting Knockout through such a copy would change it for the other placement too.
    GADict group(doc, kGAIndirect);
    group.Put(GName("S"), Name(doc, "Transparency"));
    const GAStream stream = Stream("", [&](GADict& d) {
        d.Put(kGroup, group);
        d.Put(GName("StructParents"), GANumber(doc, kGADirect, 4.0));
    });
    GRef<GOFormResource> resource = Resource(stream);
    GOForm first(resource.Get());
    GOForm second(resource.Get());
    // Returns true because there was an entry to remove. The removal happens on a copy, so the
    // original stream keeps its StructParents.
    EXPECT_TRUE(first.RemoveStructParents());
    EXPECT_NE(first.GetResource(), second.GetResource());
    EXPECT_TRUE(GAStream(stream).GetDict().Has(GName("StructParents")));
    // Nothing to remove: nothing copied.
    GRef<GOFormResource> before(first.GetResource());
    EXPECT_FALSE(first.RemoveStructParents());
    EXPECT_EQ(first.GetResource(), before.Get());

    second.SetKnockoutGroup(true);
    EXPECT_FALSE(group.Has(GName("K")));
    EXPECT_TRUE(second.IsKnockoutGroup());
    EXPECT_FALSE(first.IsKnockoutGroup());
    EXPECT_FALSE(second.GetResource()->GetGroupAttributes().IsSame(group));
    // The copy is the placement's own from then on.
    GOFormResource* own = second.GetResource();
    second.SetIsolatedGroup(true);
    EXPECT_EQ(second.GetResource(), own);

    second.SetFormMatrix({3, 0, 0, 3, 0, 0});
    EXPECT_FALSE(GAStream(stream).GetDict().Has(kMatrix));
    GRect bounds;
    second.GetBounds(bounds, 0);
    // The 20 x 20 box times the new scale of 3. The original stream gets no Matrix entry, as this
    // change goes to the copy as well.
    EXPECT_EQ(Text(bounds), "0 0 60 60");
    GDateValue date;
    // The stream has no LastModified entry, so the call reports false and date is not looked at.
    EXPECT_FALSE(second.GetLastModified(date));
}

TEST_F(GOFormTest, AnUnreadablePageLeavesTheFormsManagerWithoutParent) {
    // A page whose resources cannot be read.
    struct Unreadable : GOPage {
        using GOPage::GOPage;
        // Stands in for a page whose Resources have the wrong type. The form asks the page for its
        // manager to use it as a parent, and meets this exception.
        GOResourceManager* GetResourceManager() override { throw GAExWrongObjectType(); }
    };
    GRef<GOPage> page = GMakeRef<Unreadable>(document.get(), GRect{0, 0, 10, 10});
    GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
    GOForm form(Resource(Stream("0 g")).Get());
    // The first call passes the error on, but the form has built its manager by then. Later calls
    // return that manager without throwing, with a null parent.
    EXPECT_EQ(testsupport::CodeOf([&] { form.GetResourceManager(); }), 1115002);
    // The manager stays, cut from the page.
    ASSERT_NE(form.GetResourceManager(), nullptr);
    EXPECT_EQ(form.GetResourceManager()->GetParent(), nullptr);
}

// Compares the two ways to build a form from objects: the first constructor clones them by a
// strategy and leaves the source alone, the second takes them over.
TEST_F(GOFormTest, NewFormsOfObjectsWriteThemIntoTheirStream) {
    GOForm source(Resource(Stream("1 0 0 rg 0 0 5 5 re f")).Get());
    ASSERT_EQ(source.GetContent()->GetCount(), 1);
    GArray<GOContentObject*> objects;
    objects.Append(source.GetContent()->GetObject(0));
    GOCloneStrategyShallow shallow;
    GOForm copied(doc, GRect{0, 0, 5, 5}, objects, shallow);
    ASSERT_EQ(copied.GetContent()->GetCount(), 1);
    // A different address shows that the object was cloned and that the source still has its own.
    EXPECT_NE(copied.GetContent()->GetObject(0), objects[0]);
    std::vector<std::unique_ptr<GOContentObject>> taken;
    taken.push_back(source.GetContent()->RemoveAt(0));
    // The raw pointer is read before the vector is moved away. Finding the same address in the new
    // form proves that the object was adopted and not cloned.
    GOContentObject* moved = taken.back().get();
    GOForm adopted(doc, GRect{0, 0, 5, 5}, std::move(taken));
    ASSERT_EQ(adopted.GetContent()->GetCount(), 1);
    EXPECT_EQ(adopted.GetContent()->GetObject(0), moved);
    for (GOForm* form : {&copied, &adopted}) {
        ASSERT_TRUE(form->NeedsRegeneration());
        const GAObject stream = form->GetResource()->GetObject();
        // Uncompressed and in place: the stream object made by the constructor stays and just
        // receives its data.
        form->RegenerateContentStream(false, true);
        EXPECT_TRUE(form->GetResource()->GetObject().IsSame(stream));
        GBuffer data;
        form->GetResource()->GetStream().GetInStream(true)->Read(data, 1000);
        const std::string text(data.GetCString(), data.GetLength());
        // The path alone is not enough. Its red fill came from an operator in the source stream,
        // so the new stream has to set the colour itself.
        EXPECT_NE(text.find("re"), std::string::npos) << text;
        EXPECT_NE(text.find("rg"), std::string::npos) << text;
    }
}

TEST_F(GOFormTest, AnEmptyCloneKeepsTheDictionaryButResources) {
    const GAStream stream = Stream("0 g 0 0 5 5 re f", [&](GADict& d) {
        d.Put(kMatrix, Numbers(doc, {1, 0, 0, 1, 3, 4}));
        d.Put(kResources, GADict(doc, kGADirect));
    });
    GOGraphicState state;
    state.SetMatrix({2, 0, 0, 2, 0, 0});
    GOForm form(Resource(stream).Get(), state);
    form.SetFlags(0x10);
    // The copy takes over the form matrix, the placement matrix and the flags, but gets its own
    // stream with no objects. Resources are left out because nothing in the empty content refers
    // to them.
    std::unique_ptr<GOForm> copy = form.CloneEmpty(nullptr, doc);
    const GADict dict = copy->GetResource()->GetDict();
    EXPECT_FALSE(copy->GetResource()->GetObject().IsSame(stream));
    EXPECT_FALSE(dict.Has(kResources));
    EXPECT_EQ(copy->GetFormMatrix(), (GMatrix{1, 0, 0, 1, 3, 4}));
    EXPECT_EQ(copy->GetMatrix(), (GMatrix{2, 0, 0, 2, 0, 0}));
    EXPECT_EQ(copy->GetFlags(), 0x10);
    EXPECT_EQ(copy->GetContent()->GetCount(), 0);
    EXPECT_TRUE(stream.GetDict().Has(kResources));
}

TEST_F(GOFormTest, TheDestructorWritesResourcesOnlyIntoItsOwnStream) {
    const GAStream stream = Stream("0 g 0 0 5 5 re f");
    GRef<GOFormResource> resource = Resource(stream);
    GADict gs(doc, kGAIndirect);
    GRef<GOExtGStateResource> state = GOObjectFactory::GetInstance()->GetExtGState(gs);
    // Keeps a second placement on the same resource, so that the form below does not have the
    // stream to itself when it is destroyed.
    GOForm other(resource.Get());
    {
        GOForm form(resource.Get());
        // Asking for a name registers the state with the form's manager and leaves it modified,
        // which gives the destructor something to write.
        form.GetResourceManager()->GetName(state.Get());
        EXPECT_TRUE(form.GetResourceManager()->IsModified());
    }
    // The stream is shared: it keeps leaning on the resources of its users.
    EXPECT_FALSE(stream.GetDict().Has(kResources));
    GADict dict;
    {
        auto made = std::make_unique<GOForm>(doc, GRect{0, 0, 5, 5});
        // The handle outlives the form, so the dictionary can still be read after the block has
        // run the destructor.
        dict = made->GetResource()->GetDict();
        // Removed so that a Resources entry found afterwards must have been written by the
        // destructor.
        dict.Remove(kResources);
        made->GetResourceManager()->GetName(state.Get());
    }
    // A stream of the placement's own takes them.
    ASSERT_EQ(dict.Get(kResources).GetType(), kGADictType);
    EXPECT_EQ(GADict(GADict(dict.Get(kResources)).Get(GName("ExtGState"))).GetCount(), 1);
}

// A page drawing a form that draws a form that draws a form and an image;
// each relies on the line width and colours it inherits. resources: "own"
// (each form names what it draws), "none" (only the page does) or "mixed"
// (the outer form has Resources, the two inside it none; the page names
// everything too, so that every reader finds the same objects).
std::string NestedFormsPdf(const std::string& resources) {
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    const std::string all = "/Resources << /XObject << /F1 4 0 R /F2 5 0 R /F3 6 0 R /Im 7 0 R >> >>";
    // Level 1 is the outermost form. In the "own" variant each level names just the next object it
    // draws, so a name looked up in the wrong dictionary would not be found.
    auto form = [&](int level) {
        std::string own;
        if (resources == "own") {
            own = level == 1   ? "/Resources << /XObject << /F2 5 0 R >> >>"
                  : level == 2 ? "/Resources << /XObject << /F3 6 0 R >> >>"
                               : "/Resources << /XObject << /Im 7 0 R >> >>";
        } else if (resources == "mixed" && level == 1) {
            own = all;
        }
        return "/Type /XObject /Subtype /Form /BBox [0 0 150 150] " + own;
    };
    // Objects are numbered from 1 in list order: catalog, pages, page, the three forms as 4 to 6,
    // the image as 7 and the page content as 8. The references in the strings depend on this
    // order.
    return ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R " +
             (resources == "own" ? std::string("/Resources << /XObject << /F1 4 0 R >> >>") : all) + " >>",
         stream(form(1), "0 0 150 150 re S 1 0 0 1 20 20 cm /F2 Do"),
         stream(form(2), "0 0 100 100 re f 0 1 0 rg 6 w 0 0 m 100 30 l S 1 0 0 1 10 40 cm /F3 Do"),
         stream(form(3), "0 0 30 30 re f 1 w 0 0 m 60 0 l S q 20 0 0 20 40 10 cm /Im Do Q"),
         stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                "FF0000 00FF00 0000FF FFFF00>"),
         stream("", "3 w 1 0 0 RG 0 0 1 rg 10 10 m 190 10 l S q 1 0 0 1 20 30 cm /F1 Do Q")});
}

// Marks every form of content, and of the forms inside them, modified.
void ModifyForms(GOContent* content, int depth = 0) {
    for (int32_t i = 0; i < content->GetCount(); ++i) {
        GOContentObject* object = content->GetObject(i);
        // The depth limit ends the recursion for forms nested too deeply; those at depths 0 to 8
        // are entered.
        if (!object->GetKindSet().Contains(GOObjectKind::kForm) || depth > 8) continue;
        GOContent* inner = static_cast<GOForm*>(object)->GetContent();
        // Inner forms are handled before the form around them is marked, so the marking runs from
        // the inside out.
        ModifyForms(inner, depth + 1);
        inner->SetModified();
    }
}

// Forms three deep, with and without Resources of their own, render as they
// did when the page is written back: with the forms untouched, and with
// every form regenerated too.
TEST_F(GOFormTest, NestedFormsRenderTheSameAfterTheWriteBack) {
    // Three ways of placing the Resources, each with and without regenerated forms, give six round
    // trips.
    for (const char* resources : {"own", "none", "mixed"}) {
        for (const bool forms : {false, true}) {
            SCOPED_TRACE(std::string(resources) + (forms ? ", forms regenerated" : ""));
            const std::string source = Write("nested.pdf", NestedFormsPdf(resources));
            const std::string copy = folder.Native("nested-copy.pdf");
            // CodeOf gives 0 when nothing was thrown, so an exception anywhere in the round trip
            // appears as its code.
            EXPECT_EQ(testsupport::CodeOf([&] {
                          GODocument file{filetest::P(source)};
                          GRef<GOPage> page = file.GetPage(0);
                          GOContent* content = page->GetContent();
                          if (forms) {
                              // Forms without Resources read the page's.
                              GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
                              ModifyForms(content);
                          }
                          // Marks the page itself, so that its content is written back even in the
                          // rounds that leave the forms untouched.
                          content->SetModified();
                          page->UpdateContent();
                          file.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
                      }),
                      0);
            // An empty string means no difference; otherwise the text of the difference appears in
            // the failure.
            EXPECT_EQ(rendertest::RenderDifference(source, copy), "");
        }
    }
}

// The decoded content of a form's stream.
std::string FormText(GOForm& form) {
    // Each Read refills piece with at most 4096 bytes, and a result of 0 or less ends the loop, so
    // streams longer than one piece are joined here.
    std::unique_ptr<GInStream> in = form.GetResource()->GetDataStream();
    std::string all;
    GBuffer piece;
    while (in->Read(piece, 4096) > 0) all.append(piece.GetData(), size_t(piece.GetLength()));
    return all;
}

// A form's usage, set anew, reaches the content that draws it: the form
// around it computes its nested usage again, so the page writes the fill
// colour that the inner form now takes from its caller.
TEST_F(GOFormTest, ANewUsageOfAFormIsSeenByTheFormAroundIt) {
    // Fills without setting a colour, so the red has to arrive from the page through the outer
    // form.
    const GAStream inner = Stream("0 0 20 20 re f");
    const GAStream outer = Stream("/In Do", [&](GADict& d) {
        GADict resources(doc, kGADirect);
        GADict named(doc, kGADirect);
        named.Put(GName("In"), inner);
        resources.Put(kXObject, named);
        d.Put(kResources, resources);
    });
    GRef<GOPage> page = Page("1 0 0 rg /Out Do", {{"Out", outer}});
    GOTraversalScope inDocument(GOTraversalContext::PushDocument(document.get()));
    GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
    std::vector<GOForm*> placed = Forms(page->GetContent());
    ASSERT_EQ(placed.size(), 1u);
    std::vector<GOForm*> nested = Forms(placed[0]->GetContent());
    ASSERT_EQ(nested.size(), 1u);
    // As the outer form's content would report it after a generation that
    // found the inner form using nothing.
    placed[0]->SetParameterUsage(0, 0, 0);
    EXPECT_TRUE(placed[0]->IsUsageKnown());
    // Setting the outer form's usage makes the usage of the page around it unknown. The page is
    // then given one by hand, so both levels are known before the inner form changes.
    EXPECT_FALSE(page->IsUsageKnown());
    page->SetParameterUsage(0, 0, 0);
    nested[0]->SetParameterUsage(
        GOGraphicsStateParameters::FillColor | GOGraphicsStateParameters::FillColorSpace, 0, 0);
    EXPECT_FALSE(placed[0]->IsUsageKnown());
    // The inner form's new usage reaches just the next level. The page still counts as known, and
    // the outer form computes its usage again when the generator asks.
    EXPECT_TRUE(page->IsUsageKnown());
    GOContentGenerator generator(page->GetResourceManager());
    page->GetContent()->Accept(&generator);
    const GBuffer written = generator.GetResult();
    const std::string text(written.GetData(), size_t(written.GetLength()));
    EXPECT_NE(text.find("1 0 0 rg"), std::string::npos) << text;
    // The colour must be set before the form is drawn; written after the Do it would come too late
    // for the inner fill.
    EXPECT_LT(text.find("1 0 0 rg"), text.find(" Do")) << text;
}

// A form whose content may take parameters from its caller (its inherited
// parameters) is written without them: the first values its objects want
// become the placement's, which the caller writes before the Do. A form in
// it that is regenerated with it may take them from its caller too, while it
// is written; the drawing stays as it was.
TEST_F(GOFormTest, InheritedParametersAreTakenFromTheCaller) {
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    const std::string formDict = "/Type /XObject /Subtype /Form /BBox [0 0 200 200] ";
    const std::string source =
        Write("inherit.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                          "/Resources << /XObject << /F1 5 0 R >> >> >>",
                          stream("", "2 w 0 0 1 RG 10 10 m 190 10 l S /F1 Do"),
                          stream(formDict + "/Resources << /XObject << /F2 6 0 R >> >>",
                                 "q 1 0 0 1 10 40 cm /F2 Do Q 5 w 1 0 0 RG 20 20 m 180 20 l S"),
                          stream(formDict, "7 w 30 30 m 150 30 l S 1 w 30 60 m 150 60 l S")}));
    const std::string copy = folder.Native("inherit-copy.pdf");
    {
        GODocument file{filetest::P(source)};
        GRef<GOPage> page = file.GetPage(0);
        GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
        std::vector<GOForm*> outer = Forms(page->GetContent());
        ASSERT_EQ(outer.size(), 1u);
        std::vector<GOForm*> inner = Forms(outer[0]->GetContent());
        ASSERT_EQ(inner.size(), 1u);
        // The inner form has to be regenerated along with the outer one, as a stream left alone
        // would keep its own "7 w".
        inner[0]->GetContent()->SetModified();
        const GOParameterSet width = GOGraphicsStateParameters::LineWidth;
        outer[0]->SetInheritedParameters(width);
        page->UpdateContent();
        // Neither form sets the first width the objects want; the page does.
        GOGraphicState placement;
        outer[0]->CopyToGraphicState(placement);
        // In drawing order the outer form draws the inner one first, and that begins with width 7.
        // So 7 is the first width wanted, ahead of the outer form's own 5 and in place of the
        // page's 2.
        EXPECT_EQ(placement.GetLineWidth(), 7);
        const std::string outerText = FormText(*outer[0]);
        // The nested form is looked up again after the update, so the check does not depend on
        // pointers taken before it.
        const std::string innerText = FormText(*Forms(outer[0]->GetContent())[0]);
        // Only the first width moves out to the caller. The later changes, to 1 in the inner form
        // and to 5 in the outer one, differ from it and must still be written.
        EXPECT_NE(outerText.find("5 w"), std::string::npos) << outerText;
        EXPECT_EQ(outerText.find("7 w"), std::string::npos) << outerText;
        EXPECT_EQ(innerText.find("7 w"), std::string::npos) << innerText;
        EXPECT_NE(innerText.find("1 w"), std::string::npos) << innerText;
        // The inner form's inherited parameters are its own again.
        EXPECT_EQ(Forms(outer[0]->GetContent())[0]->GetInheritedParameters(), 0u);
        file.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
    }
    // Moving the width from the forms to the page must not show in the drawing.
    EXPECT_EQ(rendertest::RenderDifference(source, copy), "");
}

}  // namespace
