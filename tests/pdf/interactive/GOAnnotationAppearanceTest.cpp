/*
 * Checks how an annotation's appearance streams are loaded, walked, changed and written back. The
 * tests build a small PDF through QpdfFixture, stop early when it returns no file name, and work
 * on the first page's annotations. AppearanceVisitor records a walk, PageWritten and
 * ChangeRecorder record the messages an edit sends, and FirstAppearance keeps the starting stream
 * so that a test can tell whether AP N was replaced. An edit runs in a fixed order: load the
 * appearances, parse one with GetContent, change its content, then call UpdateContent on the page.
 * Render and Pixel judge the saved file by its drawn colours.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/core/GSignal.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOAnnotGeometry.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationAppearance.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVDefault.h"
#include "support/AnnotationTestSupport.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using annottest::AnnotatedPagePdf;
using annottest::ChangeRecorder;
using annottest::StreamObject;

// The length is passed explicitly, so a zero byte inside the buffer does not cut the string short.
std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

// Notes each appearance content it enters and the annotation then on top
// of the traversal context.
class AppearanceVisitor : public GOVDefault {
public:
    using GOVDefault::EndVisit;
    using GOVDefault::Visit;
    explicit AppearanceVisitor(bool appearances = true) {
        // Every kind is on by default. With false only appearance content is taken out, so the
        // annotation itself is still visited while its streams stay unparsed.
        strategy.AddKinds(GOObjectKindSet::All());
        if (!appearances) strategy.RemoveKinds(GOObjectKindSet(GOObjectKind::kAppearanceContent));
    }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    void Visit(GOContent& content) override {
        // This test must come before the static_cast below, which does no checking of its own:
        // only appearance content is known to have a GOAnnotationAppearance as its container.
        if (!content.GetKindSet().Contains(GOObjectKind::kAppearanceContent)) return;
        auto* appearance = static_cast<GOAnnotationAppearance*>(content.GetContainer());
        // An entry is the kind letter followed by the state name: a plain N stream gives "N", and
        // state On under D gives "DOn".
        entered.push_back(std::string(1, static_cast<char>(appearance->GetKind())) +
                          Bytes(appearance->GetState()));
        // Read during the visit, because the context holds the annotation only while the walk is
        // inside it.
        onTop.push_back(GOTraversalContext::GetCurrentAnnotation());
    }
    void Visit(GOAnnotation&) override { ++annotations; }

    GOProcessingStrategyDefault strategy;
    std::vector<std::string> entered;
    std::vector<GOAnnotation*> onTop;
    int annotations = 0;
};

// Signal 321 as heard, with the AP N it then found.
class PageWritten : public GReceiver<GOPageNumberMessage> {
public:
    // Connected for the object's whole life. The destructor disconnects the same signal, so no
    // message reaches a receiver that is gone.
    PageWritten() { Connect(GODocumentSignal::kAnnotationsWritten); }
    ~PageWritten() override { Disconnect(GODocumentSignal::kAnnotationsWritten); }
    void Receive(int32_t, const GOPageNumberMessage& message) override {
        ++count;
        index = message.second;
        if (watched != nullptr) {
            // AP is read inside the handler, which shows whether the new stream was already stored
            // when the signal went out. A look after UpdateContent has returned could not tell.
            GADict ap;
            if (watched->GetAppearanceDict(ap)) normalAtSignal = ap.Get(GName("N"));
        }
    }
    // May stay null, and then only the count and the index are taken. Otherwise it must live as
    // long as signals can arrive.
    GOAnnotation* watched = nullptr;
    GAObject normalAtSignal;
    int count = 0;
    // Starts at a value that is neither a page index nor -1, so a signal that was not heard cannot
    // pass for one.
    int index = -2;
};

// The RGB of pixel (x, y) of a binary PPM; -1 when out of it.
long Pixel(const std::string& image, int x, int y) {
    std::smatch m;
    // Exactly one whitespace character is taken after 255, because the pixel bytes start right
    // there and may themselves have whitespace values.
    const std::regex header(R"(^P6\s+(\d+)\s+(\d+)\s+255\s)");
    if (!std::regex_search(image, m, header)) return -1;
    const int width = std::stoi(m[1].str());
    const int height = std::stoi(m[2].str());
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    // Rows run from the top, three bytes to a pixel. In an image 10 pixels wide, pixel (2, 1)
    // starts 3 * (1 * 10 + 2) = 36 bytes after the header.
    const size_t at = static_cast<size_t>(m.length(0)) + 3 * (static_cast<size_t>(y) * width + x);
    if (at + 3 > image.size()) return -1;
    // The cast through unsigned char matters where char is signed: a byte of 0xFF would otherwise
    // become -1 and spoil the combined colour.
    auto c = [&](size_t i) { return static_cast<long>(static_cast<unsigned char>(image[at + i])); };
    return (c(0) << 16) | (c(1) << 8) | c(2);
}

// A file's first page with its first annotation's first appearance loaded,
// and the stream it started with.
struct FirstAppearance {
    // Needs a file whose first annotation has at least one appearance. LoadAppearances has to run
    // before GetAppearance, and the original stream is noted before a test can change anything.
    explicit FirstAppearance(const std::string& file) : doc(filetest::P(file)), page(doc.GetPage(0)) {
        annotation = page->GetAnnot(0);
        annotation->LoadAppearances();
        appearance = annotation->GetAppearance(0);
        original = appearance->GetStream();
    }
    // Whether AP N still holds the original stream.
    bool Kept() const {
        // AP is fetched again from the annotation's dictionary, not asked of the appearance
        // object, so this tells what a save would write.
        GADict ap;
        return annotation->GetAppearanceDict(ap) && ap.Get(GName("N")).IsSame(original);
    }

    // Declared before page, so it is constructed first and destroyed last: the initialiser of page
    // calls GetPage on it, and the page is released while the document still exists.
    GODocument doc;
    GRef<GOPage> page;
    GOAnnotation* annotation = nullptr;
    GOAnnotationAppearance* appearance = nullptr;
    GAStream original;
};

class GOAnnotationAppearanceTest : public PdfDocTest {
protected:
    GOAnnotationAppearanceTest() : PdfDocTest("vandrel-appearance") {}

    // A page with one square at [100 100 300 300] whose N draws a red square
    // over its box and a blue one in its lower-left quarter.
    std::string SquarePage(const std::string& name, const std::string& normal,
                           const std::string& qpdfArgs = "") {
        // The reference to object 6 depends on the helper's numbering: annotations start at object
        // 5 and the streams follow them. One annotation puts the first stream at 6, two put it at
        // 7.
        return QpdfFixture(name,
                           AnnotatedPagePdf({"<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /F 4 "
                                             "/AP << /N 6 0 R >> >>"},
                                            {normal}),
                           qpdfArgs);
    }
    static std::string TwoSquares() {
        // The blue square is painted second, so it covers the red one where they overlap. The 200
        // by 200 box fits the annotation's rectangle without scaling, so form point (50, 50) lands
        // on page point (150, 150) in blue and (150, 150) on (250, 250) in red.
        return StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << >>",
                            "1 0 0 rg 0 0 200 200 re f 0 0 1 rg 0 0 100 100 re f");
    }
    std::string Render(const std::string& file) {
        const std::string out = folder.Native("shown");
        // At 36 dpi a point is half a pixel, and image rows count from the top. On a page 792
        // points high, (250, 250) becomes column 125 and row (792 - 250) / 2 = 271.
        tooltest::RunCommand("pdftoppm -r 36 -singlefile '" + file + "' '" + out + "'");
        const std::string image = filetest::ReadFile(out + ".ppm");
        // Both renderings of a test use the same output name, so the image is removed to keep a
        // later call from reading an earlier picture.
        std::remove((out + ".ppm").c_str());
        return image;
    }
    // Standard error is merged in, so the returned text also holds qpdf's warnings and can be
    // shown when a check fails.
    std::string Qpdf(const std::string& args) { return tooltest::RunCommand("qpdf " + args + " 2>&1"); }
};

TEST_F(GOAnnotationAppearanceTest, AWalkEntersEveryAppearanceOnceUnderItsAnnotation) {
    const std::string form = StreamObject("/BBox [0 0 10 10]", "0 0 5 5 re f");
    // N a stream; R a stream; D two states and one entry that is no stream.
    const std::string file =
        QpdfFixture("walk.pdf",
                    AnnotatedPagePdf(
                        {"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] "
                         "/AP << /N 7 0 R /R 8 0 R /D << /On 9 0 R /Off 10 0 R /Junk 3 >> >> /AS /On >>",
                         "<< /Type /Annot /Subtype /Circle /Rect [0 0 10 10] /AP << /N 7 0 R /D 7 0 R >> >>"},
                        {form, form, form, form}),
                    "");
    if (file.empty()) return;
    GODocument opened{filetest::P(file)};
    GRef<GOPage> page = opened.GetPage(0);
    GOAnnotation* square = page->GetAnnot(0);
    GArray<GBuffer> states;
    square->GetAppearanceStateNames(states, 'D');
    // All three keys of the sub-dictionary count as state names, Junk included, although Junk
    // yields no appearance. That is why the count of appearances below is four: N, R and the two
    // streams under D.
    ASSERT_EQ(states.GetCount(), 3);
    square->GetAppearanceStateNames(states, 'N');
    EXPECT_EQ(states.GetCount(), 0) << "a stream has no states";

    // A strategy without appearance content parses none.
    AppearanceVisitor blind(false);
    square->Accept(&blind);
    EXPECT_EQ(blind.entered.size(), 0u);
    EXPECT_EQ(blind.annotations, 1);
    // The walk without appearance content still loaded the four appearances. Loading and parsing
    // are separate steps, so each of them has no parsed content yet.
    ASSERT_EQ(square->GetAppearanceCount(), 4);
    for (int32_t i = 0; i < square->GetAppearanceCount(); ++i)
        EXPECT_EQ(square->GetAppearance(i)->GetParsedContent(), nullptr);

    AppearanceVisitor visitor;
    square->Accept(&visitor);
    // D's states come in the sub-dictionary's order; Junk is no stream.
    std::vector<std::string> expected = {"N", "R"};
    square->GetAppearanceStateNames(states, 'D');
    // The expected order is built from the names as the file lists them, since qpdf may have
    // reordered the keys when it wrote the fixture.
    for (int32_t i = 0; i < states.GetCount(); ++i)
        if (Bytes(states[i]) != "Junk") expected.push_back("D" + Bytes(states[i]));
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(visitor.entered, expected);
    for (GOAnnotation* top : visitor.onTop) EXPECT_EQ(top, square);
    EXPECT_EQ(GOTraversalContext::GetCurrentAnnotation(), nullptr) << "the walk pops what it pushed";
    EXPECT_EQ(square->GetAppearance(0)->GetMatrix(), GMatrix()) << "no Matrix is the identity";

    // One stream under two kinds is walked once.
    AppearanceVisitor twice;
    page->GetAnnot(1)->Accept(&twice);
    EXPECT_EQ(twice.entered, (std::vector<std::string>{"N"}));
}

// With one annotation the stream is object 6, so /Me refers to the very form that draws it. The
// walk has to stop, by skipping the inner drawing or by throwing, and in both outcomes the
// appearance is recorded once.
TEST_F(GOAnnotationAppearanceTest, AFormThatDrawsItselfIsWalkedToAnEnd) {
    // The appearance names itself as an XObject and draws it.
    const std::string file = QpdfFixture(
        "loop.pdf",
        AnnotatedPagePdf({"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>"},
                         {StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] "
                                       "/Resources << /XObject << /Me 6 0 R >> >>",
                                       "0 0 5 5 re f /Me Do")}),
        "");
    if (file.empty()) return;
    GODocument opened{filetest::P(file)};
    GRef<GOPage> page = opened.GetPage(0);
    AppearanceVisitor visitor;
    try {
        page->GetAnnot(0)->Accept(&visitor);
    } catch (const GException&) {
        // A refused nesting is an end too.
    }
    EXPECT_EQ(visitor.entered.size(), 1u);
}

TEST_F(GOAnnotationAppearanceTest, MessageForTheOwnDictionaryDropsTheCache) {
    const std::string file = SquarePage("cache.pdf", TwoSquares());
    if (file.empty()) return;
    GODocument opened{filetest::P(file)};
    GRef<GOPage> page = opened.GetPage(0);
    GOAnnotation* square = page->GetAnnot(0);
    square->LoadAppearances();
    ASSERT_TRUE(square->AreAppearancesLoaded());
    GSignal<GPair<GADoc, GADict>>* signal =
        GSignal<GPair<GADoc, GADict>>::Instance(GOAnnotSignal::kDictChanged);
    // The page's dictionary belongs to the same document, so this shows that the receiver compares
    // the dictionary and not just the document.
    signal->Send(GPair<GADoc, GADict>(opened.GetGADoc(), page->GetDict()));
    EXPECT_TRUE(square->AreAppearancesLoaded()) << "another dictionary keeps it";
    // The annotation's dictionary as another handle reaches it.
    GADict same = GAArray(page->GetDict().Get(GName("Annots"))).GetDict(0);
    signal->Send(GPair<GADoc, GADict>(opened.GetGADoc(), same));
    EXPECT_FALSE(square->AreAppearancesLoaded());
    // Asking for the count does not load anything, so it stays 0 until LoadAppearances or a walk
    // fills the cache again.
    EXPECT_EQ(square->GetAppearanceCount(), 0);
    AppearanceVisitor visitor;
    square->Accept(&visitor);
    EXPECT_EQ(visitor.entered.size(), 1u) << "the next walk loads it again";
}

TEST_F(GOAnnotationAppearanceTest, AChangedAppearanceIsRegeneratedAndDrawn) {
    const std::string file = SquarePage("shown.pdf", TwoSquares(), "--compress-streams=y");
    if (file.empty()) return;
    FirstAppearance first(file);
    GOAnnotationAppearance* appearance = first.appearance;
    GOAnnotation* square = first.annotation;
    GRef<GOPage> page = first.page;
    const GAStream oldStream = first.original;

    EXPECT_FALSE(appearance->Regenerate(true)) << "never parsed: nothing to write";
    GOContent* content = appearance->GetContent();
    ASSERT_EQ(content->GetCount(), 2);
    EXPECT_FALSE(appearance->NeedsRegeneration()) << "parsed but not changed";
    // Element 0 is the first one painted, the red square. What remains is the blue one.
    content->DeleteAt(0);
    ASSERT_TRUE(appearance->NeedsRegeneration());
    // Once parsed, the old dictionary gets entries that describe another
    // encoding: the new stream must not take them over.
    GADict oldDict = oldStream.GetDict();
    const GADoc doc = first.doc.GetGADoc();
    oldDict.Put(GName("DL"), GANumber(doc, kGADirect, 52));
    GADict parms(doc, kGADirect);
    parms.Put(GName("Predictor"), GANumber(doc, kGADirect, 12));
    parms.Put(GName("Columns"), GANumber(doc, kGADirect, 5));
    oldDict.Put(GName("DecodeParms"), parms);

    PageWritten written;
    written.watched = square;
    // Created only now, after parsing and the direct dictionary edits, so that its text holds just
    // the messages sent by UpdateContent.
    ChangeRecorder recorder;
    page->UpdateContent();
    EXPECT_EQ(written.count, 1);
    EXPECT_EQ(written.index, 0);
    EXPECT_EQ(recorder.Text(), "312 AP 0, 313 AP 0");
    GADict ap;
    ASSERT_TRUE(square->GetAppearanceDict(ap));
    const GAObject normal = ap.Get(GName("N"));
    // Regeneration stores a new stream object in N and does not rewrite the old one. The entry 52
    // read back from the old dictionary further down confirms it.
    EXPECT_FALSE(normal.IsSame(oldStream));
    EXPECT_TRUE(written.normalAtSignal.IsSame(normal)) << "321 comes after the new stream is stored";
    const GADict newDict = GAStream(normal).GetDict();
    EXPECT_FALSE(newDict.Has(GName("DL")));
    EXPECT_FALSE(newDict.Has(GName("DecodeParms")));
    EXPECT_TRUE(newDict.Has(GName("LastModified")));
    EXPECT_TRUE(newDict.Get(GName("Resources")).GetType() == kGADictType);
    EXPECT_FALSE(appearance->NeedsRegeneration());
    EXPECT_EQ(oldDict.GetNumber(GName("DL")).GetInt(), 52) << "the old stream stays as it was";

    const std::string saved = folder.Native("saved.pdf");
    first.doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    if (!tooltest::RequireTool("qpdf")) return;
    const std::string check = Qpdf("--check '" + saved + "'");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    // The stored stream decodes to the drawing without the red square.
    const std::string json =
        Qpdf("--json=2 --json-key=qpdf --json-stream-data=inline --decode-level=all '" + saved + "'");
    // The name must be missing from the whole file: the new stream did not take it over, and the
    // old stream, which still has it, was not saved along.
    EXPECT_EQ(json.find("\"/DL\""), std::string::npos);
    if (!tooltest::RequireTool("pdftoppm")) return;
    const std::string before = Render(file);
    const std::string after = Render(saved);
    // At 36 dpi: (250, 250) lies in the red part, (150, 150) in the blue one.
    EXPECT_EQ(Pixel(before, 125, 271), 0xFF0000L);
    // White is the page showing through, so the area is no longer painted at all. The blue pixel
    // checked next shows that the rest of the drawing survived.
    EXPECT_EQ(Pixel(after, 125, 271), 0xFFFFFFL) << "the red square is gone";
    EXPECT_EQ(Pixel(after, 75, 321), 0x0000FFL);
}

TEST_F(GOAnnotationAppearanceTest, PartlyParsedOrRefusedAppearancesKeepTheirStreams) {
    // The third operator has a string where a width belongs.
    const std::string broken = StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200]",
                                            "0 0 10 10 re f 5 5 m (x) w 9 9 l S");
    {
        const std::string file = SquarePage("broken.pdf", broken);
        if (file.empty()) return;
        FirstAppearance first(file);
        // Parsing stops at the bad operand, but the elements read before it, at least the filled
        // rectangle, stay available through GetParsedContent.
        EXPECT_ANY_THROW(first.appearance->GetContent());
        GOContent* partial = first.appearance->GetParsedContent();
        ASSERT_NE(partial, nullptr);
        ASSERT_GE(partial->GetCount(), 1);
        partial->DeleteAt(0);
        // Although an element was deleted, a partly parsed content does not ask to be written.
        // Writing it would drop the operators after the point where parsing stopped.
        EXPECT_FALSE(first.appearance->NeedsRegeneration());
        first.page->UpdateContent();
        EXPECT_TRUE(first.Kept());
    }
    // Without the right to change annotations the streams stay.
    const std::string locked =
        SquarePage("locked.pdf", TwoSquares(), "--encrypt \"\" owner 256 --annotate=n --modify=none --");
    if (locked.empty()) return;
    FirstAppearance first(locked);
    first.appearance->GetContent()->DeleteAt(0);
    // Parsing and deleting in memory are allowed. The refusal comes only when the page is updated,
    // and it has to come before AP or the appearance's own stream handle is replaced, as the next
    // two checks show.
    EXPECT_EQ(testsupport::CodeOf([&] { first.page->UpdateContent(); }), 1122101);
    EXPECT_TRUE(first.Kept());
    EXPECT_TRUE(first.appearance->GetStream().IsSame(first.original));
}

}  // namespace
