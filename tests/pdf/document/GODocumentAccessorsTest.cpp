/*
 * Checks a document object from several sides: the signals it listens to and sends, the visitors
 * it accepts, the bits that mark object kinds, and the info strings it reads from its XMP packet.
 * The info tests write a small PDF whose catalog points to a Metadata stream, open it as a
 * GODocument and ask Info() for values; some let an outside tool read the same file when it is
 * installed. Signals and the XMP toolkit are shared by the whole process, so receiver counts are
 * compared with a baseline, and the test that stops the engine starts it again.
 */
#include <exempi/xmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentMessages.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVDefault.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"

namespace {

// An XMP packet with the given rdf:Description body and namespaces.
std::string Packet(const std::string& body) {
    // The body is pasted in as markup and not escaped, so a caller must pass well-formed XML.
    // Besides rdf, x and the built-in xml prefix, it can use dc, pdf, xmp, pdfvtid and pdfxid
    // without declaring them. The three bytes in begin are the UTF-8 byte order mark that an XMP
    // packet header carries.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:pdfvtid=\"http://www.npes.org/pdfvt/ns/id/\" "
           "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">" +
           body + "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

class GODocumentAccessorsTest : public PdfDocTest {
protected:
    GODocumentAccessorsTest() : PdfDocTest("godocaccess") {}

    // A file of one page whose catalog holds a Metadata stream of packet.
    std::string WithPacket(const std::string& name, const std::string& packet,
                           const std::string& version = "1.7", const std::string& trailerExtra = "") {
        // AddStream returns the object number of the new stream, which is how the catalog entry
        // can name it: number n becomes "/Metadata n 0 R". The stream must therefore be added
        // before Build writes the catalog.
        PdfBuilder pdf;
        pdf.AddPage();
        const int xmp = pdf.AddStream("/Type /Metadata /Subtype /XML", packet);
        return Write(name, pdf.Build("/Metadata " + std::to_string(xmp) + " 0 R", version, trailerExtra));
    }

    // Error output is merged into the result, so a warning from a tool makes an exact comparison
    // fail instead of passing unnoticed.
    static std::string Tool(const std::string& command) { return tooltest::RunCommand(command + " 2>&1"); }
};

// Keeps each signal as a pair of id and document, in order of arrival. The pointers are only
// compared later, never followed, so an entry may outlast its document.
struct Collector : GReceiver<GODocument*> {
    void Receive(int32_t id, GODocument* const& document) override { seen.push_back({id, document}); }
    std::vector<std::pair<int32_t, GODocument*>> seen;
};

// Counts the receivers of every id before the document exists, while it lives and after it is
// deleted. The middle count must be one higher, and the last must equal the first.
TEST_F(GODocumentAccessorsTest, ReceiversAreConnectedInTheirOrderAndLeaveWithTheDocument) {
    // The ids each receiver part connects to, in connection order.
    struct Part {
        // The message type differs from row to row, so the two functions hide it: connected asks a
        // document for its ids of that type, and receivers counts what listens to one id. This
        // lets rows of different types share one vector.
        const char* name;
        std::vector<int32_t> ids;
        std::function<std::vector<int32_t>(GODocument&)> connected;
        std::function<size_t(int32_t)> receivers;
    };
    // tag is a null pointer that only carries a type and is never followed. With (GADoc*)nullptr,
    // M becomes GADoc, and the cast picks the GReceiver<GADoc> base of Messages(), whose ids are
    // separate from those of the other bases.
    auto part = [](auto* tag, const char* name, std::vector<int32_t> ids) {
        using M = std::remove_pointer_t<decltype(tag)>;
        return Part{name, std::move(ids),
                    [](GODocument& d) { return static_cast<GReceiver<M>&>(d.Messages()).GetIDs(); },
                    [](int32_t id) { return GSignal<M>::Instance(id)->CountReceivers(); }};
    };
    // The ids are compared as vectors, so their order within a row matters as much as their
    // values: 705 has to be connected before 700. The rows hold 1, 6, 1, 2, 4, 2, 2, 1, 2 and 1
    // ids, which gives the 22 checked below.
    const std::vector<Part> parts = {
        part((GADocWillSaveMessage*)nullptr, "will save", {704}),
        part((GADoc*)nullptr, "document", {705, 700, 702, 701, 703, 707}),
        part((GADocDidSaveMessage*)nullptr, "did save", {706}),
        part((GPair<GADoc, int>*)nullptr, "page content", {737, 738}),
        part((GADocInsertPagesMessage*)nullptr, "insert pages", {712, 714, 713, 715}),
        part((GADocDeletePagesMessage*)nullptr, "delete pages", {719, 716}),
        part((GADocMovePagesMessage*)nullptr, "move pages", {720, 721}),
        part((GADocDidChangePagesMessage*)nullptr, "pages changed", {722}),
        part((GADocReplacePagesMessage*)nullptr, "replace pages", {717, 718}),
        part((GAOCDidChangeMessage*)nullptr, "optional content", {752}),
    };
    // The GADoc's own receivers are there before the document comes.
    PdfBuilder pdf;
    pdf.AddPage();
    // ga is opened first and outlives the document built on it, which is deleted by hand further
    // down.
    GADoc ga(filetest::P(Write("listening.pdf", pdf.Build())));
    size_t total = 0;
    std::vector<std::vector<size_t>> before;
    for (const Part& p : parts) {
        before.emplace_back();
        // The signal of an id is one shared instance, so other receivers may already be counted
        // there. Absolute numbers would depend on them; the difference from this baseline does
        // not.
        for (int32_t id : p.ids) before.back().push_back(p.receivers(id));
        total += p.ids.size();
    }
    EXPECT_EQ(total, 22u);

    Collector collector;
    // Connected before the document is made, so a signal sent by the constructor would show up as
    // an extra entry in the check after the save.
    collector.Connect(GODocumentSignal::kWillChange);
    // Created on the heap so that the test decides when the destructor runs, between two looks at
    // the collector.
    auto* doc = new GODocument(ga, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i].name);
        EXPECT_EQ(parts[i].connected(*doc), parts[i].ids);
        // Exactly one more for each id: a missing connection would give the old count, a doubled
        // one two more.
        for (size_t j = 0; j < parts[i].ids.size(); ++j)
            EXPECT_EQ(parts[i].receivers(parts[i].ids[j]), before[i][j] + 1);
    }
    // The object layer's save reaches the document's receivers: 307 for
    // its start; the destruction sends one more.
    ga.Save(GADocSaveParams(0, filetest::P(folder.Native("saved.pdf")), 0, 0));
    ASSERT_EQ(collector.seen.size(), 1u);
    delete doc;
    ASSERT_EQ(collector.seen.size(), 2u);
    for (const auto& seen : collector.seen) {
        EXPECT_EQ(seen.first, GODocumentSignal::kWillChange);
        // The document is already deleted here, so only its address is compared.
        EXPECT_EQ(seen.second, doc);
    }
    // The destructor has to take back every connection. One left behind would keep the count above
    // the baseline and would point to a dead object.
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = 0; j < parts[i].ids.size(); ++j)
            EXPECT_EQ(parts[i].receivers(parts[i].ids[j]), before[i][j]) << parts[i].name;
    // Closed after the last count, because the baseline was also taken with ga open.
    ga.Close();
}

// Valid kinds run from 1 to 96. Kind k is bit (k - 1) % 32 of word (k - 1) / 32: for 55 that is 54
// = 32 + 22, so bit 22 of word 1, or 0x400000; for 72 it is 71 = 64 + 7, so bit 7 of word 2, or
// 0x80. Kinds outside the range, such as 0, 97 and -1, give an empty set.
TEST(GOObjectKindSetTest, KindsAreBitsOfThreeWords) {
    struct Case {
        int32_t kind;
        uint32_t words[3];
    };
    for (const Case& c : std::vector<Case>{{1, {0x1, 0, 0}},
                                           {2, {0x2, 0, 0}},
                                           {32, {0x80000000u, 0, 0}},
                                           {33, {0, 0x1, 0}},
                                           {55, {0, 0x400000, 0}},
                                           {72, {0, 0, 0x80}},
                                           {96, {0, 0, 0x80000000u}},
                                           {0, {0, 0, 0}},
                                           {97, {0, 0, 0}},
                                           {-1, {0, 0, 0}}}) {
        SCOPED_TRACE(c.kind);
        const GOObjectKindSet set(c.kind);
        for (int w = 0; w < 3; ++w) EXPECT_EQ(set.GetWord(w), c.words[w]);
        // A set with one valid kind meets the full set; an empty one meets nothing, not even that.
        EXPECT_EQ(set.Intersects(GOObjectKindSet::All()), c.words[0] || c.words[1] || c.words[2]);
    }
    // Kinds 1 and 33 have the same bit value, 0x1, in different words, so the words must be
    // compared pair by pair and not merged first.
    EXPECT_FALSE(GOObjectKindSet(1).Intersects(GOObjectKindSet(33)));
    EXPECT_TRUE((GOObjectKindSet(1) | GOObjectKindSet(33)).Intersects(GOObjectKindSet(33)));
}

// Tells by its counters which callback an exception was sent to. No callback throws again, so an
// exception that gets here ends here.
struct CountingHandler : GExceptionHandler {
    void OnException(GException&) override { ++other; }
    void OnMemoryException(GMemoryException&) override { ++memory; }
    void OnSimpleException(GSimpleException&) override { ++simple; }
    int other = 0;
    int memory = 0;
    int simple = 0;
};

// Records what it sees during a visit and can then throw on demand. The using line keeps the other
// Visit overloads of the base visible, which the override below would otherwise hide.
struct LambdaVisitor : GOVDefault {
    using GOVDefault::Visit;
    // The current document is read during the visit itself, since Accept makes doc current just
    // for that time. Both fields are set before thrower runs, so they are valid even when the
    // visit ends with an exception.
    void Visit(GODocument& document) override {
        current = GOTraversalContext::GetCurrentDocument();
        visited = &document;
        if (thrower) thrower();
    }
    // Null is a valid answer and means that there is no handler: the exception then leaves Accept.
    GExceptionHandler* GetExceptionHandler() override { return handler; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }

    GOProcessingStrategyDefault strategy;

    std::function<void()> thrower;
    GExceptionHandler* handler = nullptr;
    GODocument* visited = nullptr;
    GODocument* current = nullptr;
};

TEST_F(GODocumentAccessorsTest, TheDocumentIsAModelObjectThatTakesVisitors) {
    GODocument doc;
    const GOObjectKindSet& kinds = doc.GetKindSet();
    // 0x3 is the first two bits of word 0, so the document counts as kinds 1 and 2 at once.
    EXPECT_EQ(kinds.GetWord(0), 0x3u);
    EXPECT_EQ(kinds.GetWord(1), 0u);
    EXPECT_EQ(kinds.GetWord(2), 0u);
    // Both calls give the same set object, so callers can hold on to the reference.
    EXPECT_EQ(&kinds, &doc.GetKindSet());
    EXPECT_EQ(doc.Clone(nullptr), nullptr);

    struct Case {
        const char* name;
        std::function<void()> thrower;
        bool withHandler;
        int32_t escapes;  // the code that leaves Accept; 0 for none
        int handledOther;
        int handledSimple;
    };
    // The handler callback follows the exception type. GOSimpleException goes to OnException and
    // is counted under other, in spite of its name, while GSimpleException goes to
    // OnSimpleException. An abort passes the handler by and leaves Accept even though one is set;
    // without a handler the original code comes out.
    const std::vector<Case> cases = {
        {"no exception", nullptr, true, 0, 0, 0},
        {"graphics failure", [] { throw GOSimpleException(GOExceptionCode::kNoModifyPermission); }, true, 0,
         1, 0},
        {"simple failure", [] { throw GSimpleException(42); }, true, 0, 0, 1},
        {"abort", [] { throw GAbortException(); }, true, GAbortException().GetCode(), 0, 0},
        {"no handler", [] { throw GOSimpleException(GOExceptionCode::kNoModifyPermission); }, false,
         GOExceptionCode::kNoModifyPermission, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingHandler handler;
        LambdaVisitor visitor;
        visitor.thrower = c.thrower;
        if (c.withHandler) visitor.handler = &handler;
        GODocument outer;
        // Another document is made current first. Without it, a walk that merely cleared the
        // current document could not be told from one that restores the previous one.
        const int32_t outerToken = GOTraversalContext::PushDocument(&outer);
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Accept(&visitor); }), c.escapes);
        EXPECT_EQ(visitor.visited, &doc);
        EXPECT_EQ(visitor.current, &doc);
        // The document before the walk is the current one again.
        EXPECT_EQ(GOTraversalContext::GetCurrentDocument(), &outer);
        // The token from the push takes outer off again. Null afterwards shows that Accept left no
        // entry of its own behind, also in the cases where an exception passed through it.
        GOTraversalContext::Pop(outerToken);
        EXPECT_EQ(GOTraversalContext::GetCurrentDocument(), nullptr);
        EXPECT_EQ(handler.other, c.handledOther);
        EXPECT_EQ(handler.simple, c.handledSimple);
    }
}

// Gives each key one value in the packet and some keys a conflicting one in the Info dictionary,
// so a value taken from the wrong place is noticed.
TEST_F(GODocumentAccessorsTest, InfoStringsComeFromTheXmpPacketAlone) {
    const std::string packet = Packet(
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"de-DE\">Titel</rdf:li><rdf:li xml:lang=\"x-default\">Title "
        "\xC3\xBC"
        "</rdf:li></rdf:Alt></dc:title>"
        "<dc:creator><rdf:Seq><rdf:li>Doe, John</rdf:li><rdf:li>Roe</rdf:li></rdf:Seq></dc:creator>"
        "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>"
        "<pdf:Producer>Maker 1.0</pdf:Producer>"
        "<xmp:CreatorTool>Tool \"x\"</xmp:CreatorTool>"
        "<xmp:CreateDate>2024-05-06T07:08:09+02:00</xmp:CreateDate>"
        "<xmp:ModifyDate>2024-05-06T07:08:09</xmp:ModifyDate>"
        "<xmp:MetadataDate>2024-12-31T23:59:00-05:30</xmp:MetadataDate>"
        "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>"
        "<dc:description>not an alternative</dc:description>");
    // The Info dictionary says otherwise; it is not read.
    PdfBuilder pdf;
    pdf.AddPage();
    const int xmp = pdf.AddStream("/Type /Metadata /Subtype /XML", packet);
    const int info = pdf.Add("<< /Title (Info title) /Copyright (Info copyright) /Author (Info author) >>");
    const std::string path = Write("info.pdf", pdf.Build("/Metadata " + std::to_string(xmp) + " 0 R", "1.7",
                                                         "/Info " + std::to_string(info) + " 0 R"));
    GODocument doc(filetest::P(path));
    struct Case {
        const GName& key;
        const char* text;
        GOXMPReadResult result;
    };
    using namespace GODocumentKey;
    const std::vector<Case> cases = {
        // The toolkit keeps the default language first.
        {kTitle, "Title \xC3\xBC", kGOXMPFound},
        {kAuthor, "\"Doe, John\",Roe", kGOXMPFound},
        {kKeywords, "a,b", kGOXMPFound},
        {kProducer, "Maker 1.0", kGOXMPFound},
        {kCreator, "Tool \"x\"", kGOXMPFound},
        {kCreationDate, "D:20240506070809+02'00'", kGOXMPFound},
        {kModDate, "D:20240506070809Z", kGOXMPFound},
        {kMetadataDate, "D:20241231235900-05'30'", kGOXMPFound},
        {kGTSPDFXVersion, "PDF/X-4", kGOXMPFound},
        {kCopyright, "", kGOXMPAbsent},
        // The toolkit makes a simple Dublin Core description an alternative.
        {kSubject, "not an alternative", kGOXMPFound},
        {kPageMode, "", kGOXMPAbsent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.GetText().GetCString());
        GString text;
        // This call is checked for its result and GetInfoString for the text; for an absent key
        // the latter gives an empty string and does not fail.
        EXPECT_EQ(doc.Info().GetXMPInfoValue(c.key, text), c.result);
        EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(c.key)), c.text);
    }
    // Reading and parsing the packet must not mark the file as changed.
    EXPECT_FALSE(doc.GetGADoc().IsModified());

    // An oracle reads the simple values the same way.
    if (!tooltest::RequireTool("exiftool")) return;
    // With -s3 exiftool prints the bare value without a tag name, so the output can be compared as
    // a whole.
    EXPECT_EQ(Tool("exiftool -s3 -XMP-pdf:Producer '" + path + "'"), "Maker 1.0");
    EXPECT_EQ(Tool("exiftool -s3 -XMP-xmp:CreatorTool '" + path + "'"), "Tool \"x\"");
    EXPECT_EQ(Tool("exiftool -s3 -XMP-pdfxid:GTS_PDFXVersion '" + path + "'"), "PDF/X-4");
    EXPECT_EQ(Tool("exiftool -s3 -XMP-dc:Title '" + path + "'"), "Title \xC3\xBC");
}

// The earlier packet had no pdf:Keywords, and the keywords came from dc:subject. Here both are
// present and pdf:Keywords wins, with its text passed on unsplit.
TEST_F(GODocumentAccessorsTest, OtherFormsOfListsAndAlternatives) {
    const std::string path = WithPacket(
        "bag.pdf", Packet("<dc:creator><rdf:Bag><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Bag></dc:creator>"
                          "<dc:title><rdf:Alt><rdf:li xml:lang=\"fr-FR\">Titre</rdf:li></rdf:Alt></dc:title>"
                          "<pdf:Keywords>k1; k2</pdf:Keywords>"
                          "<dc:subject><rdf:Seq><rdf:li>ordered</rdf:li></rdf:Seq></dc:subject>"));
    GODocument doc(filetest::P(path));
    // An unordered author list is read, and said to be of the other form.
    GString text;
    // The wrong-form result is a remark about the container, not a failure: the text is still
    // filled in.
    EXPECT_EQ(doc.Info().GetXMPInfoValue(GODocumentKey::kAuthor, text), kGOXMPWrongForm);
    EXPECT_EQ(GOXMPUtf8(text), "A,B");
    // Item 1 whatever its language.
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(GODocumentKey::kTitle)), "Titre");
    // The first row found gives the keywords.
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(GODocumentKey::kKeywords)), "k1; k2");
}

TEST_F(GODocumentAccessorsTest, TheParsedPacketFollowsTheCatalogsMetadataStream) {
    const std::string path = WithPacket("follow.pdf", Packet("<pdf:Producer>First</pdf:Producer>"));
    GODocument doc(filetest::P(path));
    // Asking twice gives the same pointer, so the parse is kept and not repeated while the stream
    // stays the same.
    GOXMPMetadata* first = doc.Info().GetParsedXMPMetadata();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc.Info().GetParsedXMPMetadata(), first);
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(GODocumentKey::kProducer)), "First");
    // A new stream replaces the parse; none drops it.
    GADoc& ga = doc.GetGADoc();
    const std::string second = Packet("<pdf:Producer>Second</pdf:Producer>");
    GADict dict(ga, kGADirect);
    // An empty filter list: the packet bytes go into the stream as they are.
    const GArray<GAFilter> none;
    // The catalog is changed through the object layer, and Info() is not told. It has to notice by
    // itself that the entry now names another stream, which is why first is not used after this
    // point.
    ga.GetRoot().Put("Metadata", GAStream(ga, dict, GBuffer(second.c_str()), none, false));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(GODocumentKey::kProducer)), "Second");
    ga.GetRoot().Remove("Metadata");
    EXPECT_EQ(doc.Info().GetParsedXMPMetadata(), nullptr);
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(GODocumentKey::kProducer)), "");
    // Bytes that are no XMP count as no packet.
    ga.GetRoot().Put("Metadata", GAStream(ga, dict, GBuffer("<not xmp"), none, false));
    // A failed parse gives null and not an exception, and the Second packet must not come back
    // from an earlier parse.
    EXPECT_EQ(doc.Info().GetParsedXMPMetadata(), nullptr);
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(GODocumentKey::kProducer)), "");
}

// Only the exact texts PDF/VT-1 and PDF/VT-2 pass among these cases; a longer text, other letter
// case or a leading blank fails. IsPDF2OrVT is also true for a 2.0 file without any packet.
TEST_F(GODocumentAccessorsTest, PdfVtAndVersionTests) {
    auto vt = [](const std::string& version) {
        return Packet("<pdfvtid:GTS_PDFVTVersion>" + version + "</pdfvtid:GTS_PDFVTVersion>");
    };
    struct Case {
        const char* name;
        std::string packet;  // none: no Metadata stream
        const char* version;
        std::string info;
        bool vt;
        bool pdf2OrVT;
    };
    const std::vector<Case> cases = {
        {"PDF/VT-1", vt("PDF/VT-1"), "1.6", "", true, true},
        {"PDF/VT-2", vt("PDF/VT-2"), "1.6", "", true, true},
        {"PDF/VT-2s", vt("PDF/VT-2s"), "1.6", "", false, false},
        {"prefix only", vt("PDF/VT-1x"), "1.6", "", false, false},
        {"letter case", vt("pdf/vt-1"), "1.6", "", false, false},
        {"blank around", vt(" PDF/VT-1"), "1.6", "", false, false},
        {"other property", Packet("<pdf:Producer>PDF/VT-1</pdf:Producer>"), "1.6", "", false, false},
        {"Info alone", "", "1.6", "/GTS_PDFVTVersion (PDF/VT-1)", false, false},
        {"no XMP, PDF 2.0", "", "2.0", "", false, true},
        {"PDF/VT-1, PDF 2.0", vt("PDF/VT-1"), "2.0", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.AddPage();
        std::string catalog;
        // An empty packet text leaves the catalog without a Metadata entry, which is a different
        // case from an empty stream.
        if (!c.packet.empty())
            catalog = "/Metadata " +
                      std::to_string(pdf.AddStream("/Type /Metadata /Subtype /XML", c.packet)) + " 0 R";
        std::string trailer;
        if (!c.info.empty()) trailer = "/Info " + std::to_string(pdf.Add("<< " + c.info + " >>")) + " 0 R";
        const std::string path = Write("vt.pdf", pdf.Build(catalog, c.version, trailer));
        GODocument doc(filetest::P(path));
        EXPECT_EQ(doc.Info().IsPDFVT(), c.vt);
        EXPECT_EQ(doc.Info().IsPDF2OrVT(), c.pdf2OrVT);
        // A missing tool skips just this comparison; the remaining rows still have to be checked.
        if (!tooltest::RequireTool("pdfinfo")) continue;
        // The packet is there for other readers too.
        if (!c.packet.empty()) {
            EXPECT_EQ(Tool("pdfinfo -meta '" + path + "'"), c.packet);
        }
    }
}

TEST_F(GODocumentAccessorsTest, ANamespaceKnownUnderAnotherPrefixDoesNotStopTheStart) {
    // The toolkit outlives the engine (the library's start-up holds it) and
    // learned the PDF/VT namespace from a packet, under the packet's prefix.
    GOLib::Terminate();
    // Starts the toolkit while the engine is down, so that the namespace is known under the prefix
    // vt before the engine comes up and deals with its own prefixes.
    ASSERT_TRUE(xmp_init());
    const std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:vt=\"http://www.npes.org/pdfvt/ns/id/\">"
        "<vt:GTS_PDFVTVersion>PDF/VT-2</vt:GTS_PDFVTVersion></rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpPtr parsed = xmp_new(packet.data(), packet.size());
    ASSERT_NE(parsed, nullptr);
    // Only the parsed packet is freed; the toolkit keeps the namespace it learned from it.
    xmp_free(parsed);
    // This is the start under test, and it also leaves the engine running for the tests that
    // follow.
    EXPECT_TRUE(GOLib::Initialize());
    {
        // The property is found by its namespace and not by its prefix, as this packet says vt
        // where the others say pdfvtid. The block ends the document before the toolkit is
        // released.
        GODocument doc(filetest::P(WithPacket("prefix.pdf", packet)));
        EXPECT_TRUE(doc.Info().IsPDFVT());
    }
    // Matches the xmp_init of this test.
    xmp_terminate();
}

}  // namespace
