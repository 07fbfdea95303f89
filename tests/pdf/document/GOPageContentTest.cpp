/*
 * Checks how a page's content streams become a list of content objects and how that list gets back
 * into the PDF. The tests write small PDFs, some through qpdf or ghostscript, then compare object
 * counts, warning codes, dictionary entries or renderings. The path under test runs from
 * GetContent, which parses and caches, through a change that marks the content modified, to
 * UpdateContent, which calls a content generator and replaces the page's Contents. The generator
 * is static state of GOPage shared by the whole process, so tests that install SquaresGenerator
 * set it back to null at their end; the rendering tests depend on the engine's own generator being
 * in effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GSignal.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOPath.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/RenderCompare.h"

namespace {

using testsupport::CodeOf;

class GOPageContentTest : public PdfDocTest {
protected:
    GOPageContentTest() : PdfDocTest("vandrel-pagecontent") {}

    // Sorting makes comparisons independent of the order in which the parser reported the codes.
    // Duplicates are kept, so an expected list of one code also means that it was reported once.
    static std::vector<int32_t> Warnings(const GOContent& content) {
        std::vector<int32_t> out;
        content.GetParseWarnings().ForEach([&](const int32_t& code) { out.push_back(code); });
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A page whose Contents is an array of three streams, the middle one empty.
std::string ThreeStreamsPdf() {
    // The text has no cross-reference table and no startxref, so the reader has to find the
    // objects by itself. The Length values count the newline before endstream: "q 0 0 10 " is 9
    // bytes plus 1, which gives 10. Joined, the streams read "q 0 0 10 10 re f Q foo bar", one
    // filled rectangle followed by operators that do not exist. Object 7 is a second page without
    // Contents.
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>\nendobj\n"
           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 5 0 R 6 0 R] "
           ">>\nendobj\n"
           "4 0 obj\n<< /Length 10 >>\nstream\nq 0 0 10 \nendstream\nendobj\n"
           "5 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n"
           "6 0 obj\n<< /Length 19 >>\nstream\n10 re f Q foo bar \nendstream\nendobj\n"
           "7 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n"
           "trailer\n<< /Root 1 0 R /Size 8 >>\n%%EOF\n";
}

TEST_F(GOPageContentTest, ContentIsBuiltOnFirstUseFromEveryStream) {
    // The same pages are read in three file layouts: qpdf's QDF form, object streams, and the raw
    // text as written. An empty path from QpdfFixture skips that layout, while the raw one needs
    // no tool.
    for (const char* args : {"--qdf", "--object-streams=generate", ""}) {
        // Each page yields three objects: the stroked line, the filled rectangle and the unknown
        // operator "oops" with its operands. BX and EX tell a reader to tolerate unknown
        // operators, so the parse goes on; outside such a pair, as in ThreeStreamsPdf, it fails.
        // The page index goes into the cm matrix, so the three pages differ.
        const std::string source = RawPagesPdf(3, [](int i) {
            return "q 1 0 0 1 " + std::to_string(i) + " 0 cm 0 0 m 10 10 l S 0 0 5 5 re f Q BX 1 2 oops EX";
        });
        const std::string path = *args ? QpdfFixture("fixture.pdf", source, args) : Write("raw.pdf", source);
        if (path.empty()) continue;
        GODocument doc{filetest::P(path)};
        for (int i = 0; i < 3; ++i) {
            GRef<GOPage> page = doc.GetPage(i);
            // GetBuiltContent only reports what exists already and does not start a parse, so it
            // is null until GetContent has run.
            EXPECT_EQ(page->GetBuiltContent(), nullptr);
            GOContent* content = page->GetContent();
            ASSERT_EQ(content->GetCount(), 3) << args;
            EXPECT_TRUE(content->GetObject(0)->GetKindSet().Contains(GOObjectKind::kPath));
            EXPECT_TRUE(content->GetObject(2)->GetKindSet().Contains(GOObjectKind::kUnknownObject));
            EXPECT_EQ(Warnings(*content), std::vector<int32_t>{6});
            EXPECT_FALSE(content->IsModified());
            EXPECT_FALSE(content->IsIncomplete());
            EXPECT_TRUE(content->IsWriteBackEnabled());
            // A second call returns the same object. Pointers into the content therefore stay
            // usable across calls, and edits made through one are seen through the other.
            EXPECT_EQ(page->GetContent(), content);
        }
        // Reading must leave the document unmodified, or merely looking at a page would count as a
        // change to be saved.
        EXPECT_FALSE(doc.GetGADoc().IsModified()) << args;
    }
}

TEST_F(GOPageContentTest, AFailedParseIsReportedAgain) {
    GODocument doc{filetest::P(Write("three.pdf", ThreeStreamsPdf()))};
    GRef<GOPage> page = doc.GetPage(0);
    GArray<GAStream> streams;
    page->GetContentStreams(streams);
    // The empty middle stream is counted too; the list follows the Contents array and is not
    // filtered by length.
    EXPECT_EQ(streams.GetCount(), 3);
    // The streams join with one space each: "10 re" spans two of them.
    EXPECT_EQ(CodeOf([&] { page->GetContent(); }), 1110005);
    // The first failure leaves a partial content on the page. The second call must throw again
    // instead of returning that partial result as if it were complete.
    EXPECT_EQ(CodeOf([&] { page->GetContent(); }), 1110005);
    GOContent* partial = page->GetBuiltContent();
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(partial->IsIncomplete());
    // The rectangle "0 0 10 10 re f" was finished before the parser met "foo", so it is kept as
    // the only object.
    EXPECT_EQ(partial->GetCount(), 1);
    // Writing the partial list back would drop whatever followed the point of failure, so
    // write-back is switched off for it.
    EXPECT_FALSE(partial->IsWriteBackEnabled());
    EXPECT_FALSE(doc.GetGADoc().IsModified());

    // No Contents: an empty content.
    GRef<GOPage> empty = doc.GetPage(1);
    // A missing Contents is not an error: GetContent still returns a content, with no objects, and
    // does not throw.
    EXPECT_EQ(empty->GetContent()->GetCount(), 0);
}

TEST_F(GOPageContentTest, ProcessOnceVisitsWithoutBuilding) {
    // One object serves as both visitor and processing strategy: GetProcessingStrategy returns the
    // object itself, so the settings made in the constructor govern the traversal that calls
    // Visit.
    struct Counter : GOVDefault, GOProcessingStrategyDefault {
        using GOVDefault::Visit;
        Counter() {
            // Process-once is what lets Accept deliver the objects without leaving a built content
            // on the page. The kinds added next take in both the content and the objects inside
            // it.
            SetProcessOnce(true);
            AddKinds(GOObjectKindSet(GOObjectKind::kAnyContent) |
                     GOObjectKindSet(GOObjectKind::kContentObjects));
        }
        GExceptionHandler* GetExceptionHandler() override { return nullptr; }
        GOProcessingStrategy* GetProcessingStrategy() override { return this; }
        void Visit(GOPath& path) override {
            ++paths;
            GOVDefault::Visit(path);
        }
        int paths = 0;
    };
    std::string text;
    for (int i = 0; i < 2500; ++i) text += "0 0 m 1 1 l S ";
    GODocument doc{filetest::P(Write("many.pdf", RawPagesPdf(1, [&](int) { return text; })))};
    GRef<GOPage> page = doc.GetPage(0);
    Counter counter;
    // Accept runs before any GetContent call, since an already built content would make the null
    // check below meaningless. The later GetContent parses the same page in full and must find the
    // same 2500 paths.
    page->Accept(&counter);
    EXPECT_EQ(counter.paths, 2500);
    EXPECT_EQ(page->GetBuiltContent(), nullptr);
    EXPECT_EQ(page->GetContent()->GetCount(), 2500);
}

// The samples of a binary PPM as RGB bytes.
std::string PpmSamples(const std::string& ppm) {
    // The header is read as text: magic, width, height and maximum, without comment lines, which
    // would stop the numeric reads.
    std::istringstream in(ppm);
    std::string magic;
    int w = 0;
    int h = 0;
    int max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte separates the header from the samples. Skipping more would
    // swallow samples that happen to equal a space or newline, such as 0x20 or 0x0a. The stream
    // buffer iterators below do not skip whitespace either.
    in.get();
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rest;
}

// Inline images as ghostscript's pdfwrite writes them, "EI" inside the
// samples of the last: each image's samples are those pdfimages gives. (On
// compressed page streams poppler ends that image at its first "EI".)
TEST_F(GOPageContentTest, InlineImagesMatchPdfimages) {
    if (!tooltest::RequireTool("gs") || !tooltest::RequireTool("pdfimages")) return;
    // The page holds a 4x4 gray image of 16 bytes, a 2x2 RGB image of 12 bytes and a second 4x4
    // gray one. The last begins with 45 49, the letters "EI", so a parser that stops at the first
    // such pair would cut the image short and read its samples as operators.
    const std::string ps = Write("img.ps",
                                 "%!PS\n<< /PageSize [100 100] >> setpagedevice\n"
                                 "gsave 10 10 translate 40 40 scale 4 4 8 [4 0 0 -4 0 4] "
                                 "{<00102030405060708090a0b0c0d0e0ff>} image grestore\n"
                                 "gsave 10 60 translate 20 20 scale 2 2 8 [2 0 0 -2 0 2] "
                                 "{<ff000000ff000000ff00ff00>} false 3 colorimage grestore\n"
                                 "gsave 60 60 translate 30 30 scale 4 4 8 [4 0 0 -4 0 4] "
                                 "{<45494520ff000102494520ff0a0b0c0d>} image grestore\nshowpage\n");
    const std::string pdf = folder.Native("img.pdf");
    std::string out;
    ASSERT_TRUE(
        tooltest::RunTool("gs -q -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -sOutputFile='" +
                              pdf + "' '" + ps + "'",
                          out))
        << out;
    ASSERT_TRUE(tooltest::RunTool("pdfimages '" + pdf + "' '" + folder.Native("im") + "' 2>&1", out)) << out;
    GODocument doc{filetest::P(pdf)};
    GRef<GOPage> page = doc.GetPage(0);
    GOContent* content = page->GetContent();
    std::vector<GOInlineImage*> images;
    // The kind is checked before the static_cast, which has no check of its own. Content order is
    // kept, because the index into this vector also picks the pdfimages output file.
    for (int32_t i = 0; i < content->GetCount(); ++i)
        if (content->GetObject(i)->GetKindSet().Contains(GOObjectKind::kInlineImage))
            images.push_back(static_cast<GOInlineImage*>(content->GetObject(i)));
    ASSERT_EQ(images.size(), 3u);
    for (size_t i = 0; i < images.size(); ++i) {
        GBuffer samples;
        ASSERT_TRUE(images[i]->GetDecodedData(samples));
        std::string rgb;
        // The length tells the images apart: 4 x 4 gray samples make 16 bytes, 2 x 2 RGB samples
        // make 12.
        const bool gray = samples.GetLength() == 16;
        // The PPM files hold RGB, so a gray sample is written three times: 0x10 becomes 10 10 10,
        // and 16 bytes become 48. Colour samples are copied once each.
        for (int32_t k = 0; k < samples.GetLength(); ++k) rgb.append(gray ? 3 : 1, samples.GetData()[k]);
        const std::string name = folder.Native("im-00" + std::to_string(i) + ".ppm");
        EXPECT_EQ(rgb, PpmSamples(filetest::ReadFile(name))) << i;
    }
    EXPECT_TRUE(Warnings(*content).empty());
}

// A generator of the tests: one "0 0 1 1 re f" per object, and a second
// stream when the content holds more than two objects.
void SquaresGenerator(GOContent& content, GOResourceManager&, GArray<GBuffer>& streams) {
    std::string text;
    for (int32_t i = 0; i < content.GetCount(); ++i) text += "0 0 1 1 re f\n";
    if (content.GetCount() == 0) return;
    streams.Append(GBuffer(text.data(), static_cast<int>(text.size())));
    if (content.GetCount() > 2) streams.Append(GBuffer("q Q"));
}

// Both message types feed one list, so the list shows the order of signals across types as well as
// their number.
struct PageSignals : GReceiver<GRef<GOPage>>, GReceiver<GOPageNumberMessage> {
    PageSignals() {
        // The base has to be named because both GReceiver bases have a Connect, and an unqualified
        // call would be ambiguous.
        GReceiver<GRef<GOPage>>::Connect(GOPage::kContentWrittenSignal);
        GReceiver<GRef<GOPage>>::Connect(GOPage::kContentChangedSignal);
        GReceiver<GOPageNumberMessage>::Connect(GODocumentSignal::kAnnotationsWritten);
    }
    // Undoes the constructor's connections one by one, so that a signal sent after the scope ends
    // does not reach a destroyed receiver. A connection added above needs its counterpart here.
    ~PageSignals() override {
        GReceiver<GRef<GOPage>>::Disconnect(GOPage::kContentWrittenSignal);
        GReceiver<GRef<GOPage>>::Disconnect(GOPage::kContentChangedSignal);
        GReceiver<GOPageNumberMessage>::Disconnect(GODocumentSignal::kAnnotationsWritten);
    }
    void Receive(int32_t id, const GRef<GOPage>&) override { ids.push_back(id); }
    void Receive(int32_t id, const GOPageNumberMessage&) override { ids.push_back(id); }
    std::vector<int32_t> ids;
};

// The engine writes pages with its own content generator when no other layer
// installed one: the regenerated page renders as the original.
TEST_F(GOPageContentTest, TheEnginesOwnGeneratorWritesModifiedPages) {
    const std::string source =
        Write("own.pdf", RawPagesPdf(1, [](int) {
                  return "0.2 0.4 0.8 rg 10 10 100 50 re f 1 0 0 RG 4 w 20 20 m 200 150 l S";
              }));
    const std::string copy = folder.Native("own-copy.pdf");
    // Both helpers return text, and an empty string means success: no error here, no visible
    // difference on the next line.
    ASSERT_EQ(rendertest::Regenerate(source, copy), "");
    EXPECT_EQ(rendertest::RenderDifference(source, copy), "");
    // The regeneration wrote the content anew.
    EXPECT_NE(filetest::ReadFile(copy).find("/Filter"), std::string::npos);
}

// A page whose content Length falls short of its endstream draws the whole
// content in every renderer: so does its copy, saved as it is and
// regenerated. With Length right (the control) the same holds.
TEST_F(GOPageContentTest, AContentLengthShortOfEndstreamKeepsTheWholeContent) {
    const std::string content = "0 0 1 rg 20 20 100 100 re f 1 0 0 rg 60 60 100 100 re f";
    for (const bool shortLength : {true, false}) {
        SCOPED_TRACE(shortLength ? "short" : "right");
        // The short Length ends right after the blue square: 27 of the 55 bytes. A reader that
        // stops there loses the red square, which shows up as a render difference.
        const size_t length = shortLength ? content.find(" 1 0 0 rg") : content.size();
        const std::string source = Write(
            "short.pdf",
            ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                        "<< /Length " + std::to_string(length) + " >>\nstream\n" + content + "\nendstream"}));
        const std::string plain = folder.Native("short-plain.pdf");
        {
            // The inner scope destroys the document before the saved copy is compared.
            GODocument doc{filetest::P(source)};
            doc.Save(GADocSaveParams(0, filetest::P(plain), 0, 0));
        }
        EXPECT_EQ(rendertest::RenderDifference(source, plain), "");
        const std::string regenerated = folder.Native("short-regenerated.pdf");
        ASSERT_EQ(rendertest::Regenerate(source, regenerated), "");
        EXPECT_EQ(rendertest::RenderDifference(source, regenerated), "");
    }
}

TEST_F(GOPageContentTest, ModifiedContentIsWrittenBack) {
    GOPage::SetContentGenerator(SquaresGenerator);
    // Page 0 has three paths to edit. Page 1 has only the unknown operator "foo" and cannot be
    // parsed, which serves the write-back refusal further down.
    const std::string source =
        RawPagesPdf(2, [](int i) { return i == 0 ? "0 0 m 5 5 l S 1 1 2 2 re f 3 3 m 4 4 l S" : "foo"; });
    const std::string path = Write("edit.pdf", source);
    const std::string target = folder.Native("edited.pdf");
    {
        GODocument doc{filetest::P(path)};
        GRef<GOPage> page = doc.GetPage(0);
        GOContent* content = page->GetContent();
        ASSERT_EQ(content->GetCount(), 3);
        PageSignals signals;
        // Unmodified: nothing written, no signal.
        page->UpdateContent();
        EXPECT_TRUE(signals.ids.empty());
        EXPECT_FALSE(doc.GetGADoc().IsModified());
        // Deleting one of three objects leaves two, the most for which SquaresGenerator still
        // makes a single stream. The check that Contents is a stream and not an array relies on
        // this.
        content->DeleteAt(0);
        EXPECT_TRUE(content->IsModified());
        page->UpdateContent();
        // One write-back sends exactly these two ids in this order; a listener may depend on 310
        // coming before 309.
        EXPECT_EQ(signals.ids, (std::vector<int32_t>{310, 309}));
        EXPECT_FALSE(content->IsModified());
        const GAObject written = GADict(page->GetDict()).Get(GName("Contents"));
        ASSERT_EQ(written.GetType(), kGAStreamType);
        // The generator hands over plain bytes, so the Filter entry shows that compression happens
        // in the write-back itself.
        const GAObject filter = GAStream(written).GetDict().Get(GName("Filter"));
        ASSERT_EQ(filter.GetType(), kGANameType);
        EXPECT_EQ(GAName(filter).GetBytes(), GBuffer("FlateDecode"));
        // A failed parse is never written back, also when changed after.
        GRef<GOPage> broken = doc.GetPage(1);
        EXPECT_NE(CodeOf([&] { broken->GetContent(); }), 0);
        // Change tracking is enabled and the modified mark set by hand, so that the refusal to
        // write rests on the failed parse and not on the content looking unchanged.
        broken->GetBuiltContent()->EnableChangeTracking();
        broken->GetBuiltContent()->SetModified();
        broken->UpdateContent();
        EXPECT_EQ(GADict(broken->GetDict()).Get(GName("Contents")).GetType(), kGAStreamType);
        // Still the two ids from page 0: the refused write-back sends no signal.
        EXPECT_EQ(signals.ids.size(), 2u);
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(target), 0, 0));
    }
    if (tooltest::RequireTool("qpdf")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", out)) << out;
    }
    GODocument again{filetest::P(target)};
    // Two squares read back for the two objects left after the deletion, which proves that the
    // saved file holds the generated stream.
    EXPECT_EQ(again.GetPage(0)->GetContent()->GetCount(), 2);
    GOPage::SetContentGenerator(nullptr);
}

TEST_F(GOPageContentTest, AlternateContentKeepsTheRealOneSaved) {
    GOPage::SetContentGenerator(SquaresGenerator);
    const std::string path =
        Write("alt.pdf", RawPagesPdf(1, [](int) { return "0 0 m 5 5 l S 1 1 2 2 re f"; }));
    GODocument doc{filetest::P(path)};
    GRef<GOPage> page = doc.GetPage(0);
    // Taken before anything is written, so it can be compared later with the copy kept in the view
    // mode dictionary.
    const GAObject real = GADict(page->GetDict()).Get(GName("Contents"));
    GOContent* content = page->GetContent();
    ASSERT_EQ(content->GetCount(), 2);
    // From here the edited content has one object and the real one two, so a count tells which of
    // them was parsed.
    content->DeleteAt(0);
    // Twice: the real content saved by the first stays.
    page->WriteAlternateContent(content);
    // A second call that saved the current Contents again would overwrite the real content with
    // the alternate one.
    page->WriteAlternateContent(content);
    GADict view = page->GetViewModeDict();
    ASSERT_TRUE(view.IsValid());
    EXPECT_TRUE(view.Has(GName("UsingAltContents")));
    EXPECT_TRUE(view.Get(GName("Contents")).IsEqual(real));
    {
        // A fresh page object parses the real content.
        GOPage fresh(&doc, GADict(page->GetDict()), 0);
        EXPECT_EQ(fresh.GetContent()->GetCount(), 2);
    }
    // A regular write-back replaces the real content, so the saved copy is out of date and the
    // view mode entry has to go with it.
    page->UpdateContent();
    EXPECT_FALSE(GADict(page->GetDict()).Has(GName("VQTR:ViewModeSupport")));
    GOPage::SetContentGenerator(nullptr);
}

TEST_F(GOPageContentTest, AlternateContentsNeedTheModifyRight) {
    GOPage::SetContentGenerator(SquaresGenerator);
    const std::string source = RawPagesPdf(1, [](int) { return "0 0 1 1 re f"; });
    // The file can be read, but its permissions forbid modification. The test body is skipped if
    // the fixture could not be made.
    const std::string restricted =
        QpdfFixture("restricted.pdf", source, "--encrypt \"\" owner 256 --modify=none --");
    if (!restricted.empty()) {
        GODocument doc{filetest::P(restricted)};
        GRef<GOPage> page = doc.GetPage(0);
        GOContent* content = page->GetContent();
        // Writing and restoring alternate contents are refused with the same code as the regular
        // write-back below, even though the content has not been changed yet.
        EXPECT_EQ(CodeOf([&] { page->WriteAlternateContent(content); }), 1122100);
        EXPECT_EQ(CodeOf([&] { page->RestoreAltContents(); }), 1122100);
        // The right is not checked when objects are edited in memory, only when they are written.
        // Without this change UpdateContent would have nothing to write and would return without
        // an error.
        content->DeleteAt(0);
        EXPECT_EQ(CodeOf([&] { page->UpdateContent(); }), 1122100);
        // Refused before anything was written: the content stays modified.
        EXPECT_TRUE(content->IsModified());
        // The refused alternate write must not leave a half-made view mode dictionary behind.
        EXPECT_FALSE(page->GetViewModeDict().IsValid());
    }
    GOPage::SetContentGenerator(nullptr);
}

// Text as ghostscript's pdfwrite writes it parses without warnings.
TEST_F(GOPageContentTest, GhostscriptTextParses) {
    if (!tooltest::RequireTool("gs")) return;
    const std::string ps =
        Write("text.ps",
              "%!PS\n/Helvetica findfont 12 scalefont setfont\n"
              "72 720 moveto (Hello world) show 72 700 moveto (Second line) show\n"
              "0.5 setgray 72 600 200 50 rectfill 2 setlinewidth 72 500 moveto 300 550 lineto "
              "stroke\nshowpage\n");
    const std::string pdf = folder.Native("text.pdf");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool(
        "gs -q -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile='" + pdf + "' '" + ps + "' 2>&1", out))
        << out;
    GODocument doc{filetest::P(pdf)};
    GOContent* content = doc.GetPage(0)->GetContent();
    int texts = 0;
    int paths = 0;
    for (int32_t i = 0; i < content->GetCount(); ++i) {
        texts += content->GetObject(i)->GetKindSet().Contains(GOObjectKind::kText);
        paths += content->GetObject(i)->GetKindSet().Contains(GOObjectKind::kPath);
    }
    // How many text objects the two strings become is up to pdfwrite, so only a lower bound is
    // checked. The paths are fixed: the filled rectangle and the stroked line.
    EXPECT_GE(texts, 1);
    EXPECT_EQ(paths, 2);
    EXPECT_TRUE(Warnings(*content).empty());
    EXPECT_FALSE(doc.GetGADoc().IsModified());
}

// The entries of a Resources dictionary as "category/name", in order.
std::vector<std::string> ResourceKeys(const GADict& resources) {
    std::vector<std::string> keys;
    GADictIterator categories(resources);
    GName category;
    GAObject group;
    while (categories.Next(category, group)) {
        // Entries that are not dictionaries, such as a ProcSet array, have no names to list.
        if (group.GetType() != kGADictType) continue;
        GADictIterator entries{GADict(group)};
        GName name;
        while (entries.NextKey(name)) {
            const GBuffer& a = category.GetText();
            const GBuffer& b = name.GetText();
            // The buffers are copied by their length; an entry GS0 under ExtGState becomes
            // "ExtGState/GS0".
            keys.push_back(std::string(a.GetData(), size_t(a.GetLength())) + "/" +
                           std::string(b.GetData(), size_t(b.GetLength())));
        }
    }
    // Sorting makes two lists comparable whatever order the dictionaries yield their entries in.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Two pages drawing a form that has no Resources of its own and draws an
// image through the Resources the page has, on the page, inherited from
// Pages, or shared with the other page.
std::string FormOverPageResources(const std::string& onPages, const std::string& onPage) {
    const std::string resources =
        "<< /ExtGState << /GS0 << /Type /ExtGState /ca 0.5 >> >> /XObject << /Fx 5 0 R /Im 6 0 R >> >>";
    // Gives the Resources entry for one level: written out in place, as a reference to object 9,
    // or nothing for any other word. With "direct" on the page, both pages carry their own
    // separate copy.
    auto place = [&](const std::string& where) {
        if (where == "direct") return "/Resources " + resources;
        // The explicit std::string keeps the return types equal, which the deduced return type of
        // the lambda requires.
        if (where == "indirect") return std::string("/Resources 9 0 R");
        return std::string();
    };
    // Length counts the data alone, not the newline before endstream.
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + place(onPage);
    // The references rely on the position in this list, counted from 1: the pages are 3 and 7,
    // their streams 4 and 8, the form 5, the image 6 and the shared Resources 9. Inserting an
    // object in the middle would shift them. Object 9 is present even in the cases that do not
    // refer to it.
    return ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 " + place(onPages) + " >>",
         page + " /Contents 4 0 R >>", stream("", "/GS0 gs 0 0 1 rg 10 10 60 60 re f /Fx Do"),
         stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "q 100 0 0 100 50 50 cm /Im Do Q"),
         stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                "FF0000 00FF00 0000FF FFFF00>"),
         page + " /Contents 8 0 R >>", stream("", "1 0 0 rg 120 120 60 60 re f /Fx Do"), resources});
}

// A page whose form finds its image through the page's inherited Resources
// is written back with those Resources (its own copy): the form's image stays.
// The Resources of Pages, and of another page that shares them, stay as they
// were; so does a Resources dictionary two pages share.
TEST_F(GOPageContentTest, InheritedAndSharedResourcesSurviveTheWriteBack) {
    const struct {
        const char* name;
        const char* onPages;
        const char* onPage;
    } cases[] = {
        {"on the page", "", "direct"},
        {"inherited", "direct", ""},
        {"inherited indirect", "indirect", ""},
        {"shared", "", "indirect"},
    };
    // In sorted order, because the lists from ResourceKeys are compared with it as a whole.
    const std::vector<std::string> original = {"ExtGState/GS0", "XObject/Fx", "XObject/Im"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Write("res.pdf", FormOverPageResources(c.onPages, c.onPage));
        // Every page written back.
        const std::string all = folder.Native("res-all.pdf");
        ASSERT_EQ(rendertest::Regenerate(source, all), "");
        // RenderDifference counts pages from 1, GetPage from 0.
        for (int page = 1; page <= 2; ++page)
            EXPECT_EQ(rendertest::RenderDifference(source, all, page), "") << page;
        // The first page alone.
        const std::string first = folder.Native("res-first.pdf");
        {
            GODocument doc{filetest::P(source)};
            GRef<GOPage> page = doc.GetPage(0);
            // Marks the content as changed without touching an object, so the page is regenerated
            // but must look the same.
            page->GetContent()->SetModified();
            page->UpdateContent();
            doc.Save(GADocSaveParams(0, filetest::P(first), 0, 0));
        }
        for (int page = 1; page <= 2; ++page)
            EXPECT_EQ(rendertest::RenderDifference(source, first, page), "") << page;
        GODocument doc{filetest::P(first)};
        // The saved file is opened anew, so the checks see what was written and not the state in
        // memory.
        const GADict written = doc.GetPage(0)->GetDict();
        const GADict other = doc.GetPage(1)->GetDict();
        const GADict pages = written.GetDict(GName("Parent"));
        // After the write-back the page has Resources of its own, also where it inherited them
        // before.
        ASSERT_TRUE(written.Has(GName("Resources")));
        const std::vector<std::string> kept = ResourceKeys(written.GetDict(GName("Resources")));
        // The written page may have gained entries, so each old key is searched for instead of
        // comparing whole lists. XObject/Im matters most: the page's own stream never names it,
        // only the form does, so keeping just the names used directly would lose the image.
        for (const std::string& key : original)
            EXPECT_NE(std::find(kept.begin(), kept.end(), key), kept.end()) << key;
        // Inherited cases: the dictionary of Pages keeps exactly its entries, and the page that
        // was not written still inherits them.
        if (*c.onPages) {
            EXPECT_EQ(ResourceKeys(pages.GetDict(GName("Resources"))), original);
            EXPECT_FALSE(other.Has(GName("Resources")));
        } else {
            EXPECT_FALSE(pages.Has(GName("Resources")));
            EXPECT_EQ(ResourceKeys(other.GetDict(GName("Resources"))), original);
            // In the shared case both pages pointed to object 9 before. The written page must now
            // have a separate dictionary, or its changes would show up in the other page too.
            EXPECT_FALSE(written.Get(GName("Resources")).IsSame(other.Get(GName("Resources"))));
        }
    }
}

}  // namespace
