#include <exempi/xmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GSignal.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPageIndexMap.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVDefault.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

// A file with a correct cross-reference table: object 1 is the catalog
// (with extra entries), object 2 the Pages node of the pages added.
class PdfBuilder {
public:
    PdfBuilder() : objects(2) {}

    int Add(const std::string& body) {
        objects.push_back(body);
        return static_cast<int>(objects.size());
    }
    int AddPage(const std::string& extra = "") {
        const int number = Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + extra + " >>");
        pages.push_back(number);
        return number;
    }
    // A stream object of data with the extra dictionary entries.
    int AddStream(const std::string& dict, const std::string& data) {
        return Add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                   "\nendstream");
    }
    void SetBody(int number, const std::string& body) { objects[static_cast<size_t>(number - 1)] = body; }

    std::string Build(const std::string& catalogExtra = "", const std::string& version = "1.7",
                      const std::string& trailerExtra = "") {
        std::string kids;
        for (int page : pages) kids += std::to_string(page) + " 0 R ";
        objects[0] = "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>";
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
        return ClassicPdf(objects, version, trailerExtra);
    }

private:
    std::vector<std::string> objects;
    std::vector<int> pages;
};

// An XMP packet with the given rdf:Description body and namespaces.
std::string Packet(const std::string& body) {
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
        PdfBuilder pdf;
        pdf.AddPage();
        const int xmp = pdf.AddStream("/Type /Metadata /Subtype /XML", packet);
        return Write(name, pdf.Build("/Metadata " + std::to_string(xmp) + " 0 R", version, trailerExtra));
    }

    static std::string Tool(const std::string& command) { return tooltest::RunCommand(command + " 2>&1"); }
};

struct Collector : GReceiver<GODocument*> {
    void Receive(int32_t id, GODocument* const& document) override { seen.push_back({id, document}); }
    std::vector<std::pair<int32_t, GODocument*>> seen;
};

TEST_F(GODocumentAccessorsTest, ReceiversAreConnectedInTheirOrderAndLeaveWithTheDocument) {
    // The ids each receiver part connects to, in connection order.
    struct Part {
        const char* name;
        std::vector<int32_t> ids;
        std::function<std::vector<int32_t>(GODocument&)> connected;
        std::function<size_t(int32_t)> receivers;
    };
    auto part = [](auto* tag, const char* name, std::vector<int32_t> ids) {
        using M = std::remove_pointer_t<decltype(tag)>;
        return Part{name, std::move(ids),
                    [](GODocument& d) { return static_cast<GReceiver<M>&>(d).GetIDs(); },
                    [](int32_t id) { return GSignal<M>::Instance(id)->CountReceivers(); }};
    };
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
    GADoc ga(filetest::P(Write("listening.pdf", pdf.Build())));
    size_t total = 0;
    std::vector<std::vector<size_t>> before;
    for (const Part& p : parts) {
        before.emplace_back();
        for (int32_t id : p.ids) before.back().push_back(p.receivers(id));
        total += p.ids.size();
    }
    EXPECT_EQ(total, 22u);

    Collector collector;
    collector.Connect(GODocumentSignal::kWillChange);
    auto* doc = new GODocument(ga, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i].name);
        EXPECT_EQ(parts[i].connected(*doc), parts[i].ids);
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
        EXPECT_EQ(seen.second, doc);
    }
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = 0; j < parts[i].ids.size(); ++j)
            EXPECT_EQ(parts[i].receivers(parts[i].ids[j]), before[i][j]) << parts[i].name;
    ga.Close();
}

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
        EXPECT_EQ(set.Intersects(GOObjectKindSet::All()), c.words[0] || c.words[1] || c.words[2]);
    }
    EXPECT_FALSE(GOObjectKindSet(1).Intersects(GOObjectKindSet(33)));
    EXPECT_TRUE((GOObjectKindSet(1) | GOObjectKindSet(33)).Intersects(GOObjectKindSet(33)));
}

struct CountingHandler : GExceptionHandler {
    void OnException(GException&) override { ++other; }
    void OnMemoryException(GMemoryException&) override { ++memory; }
    void OnSimpleException(GSimpleException&) override { ++simple; }
    int other = 0;
    int memory = 0;
    int simple = 0;
};

struct LambdaVisitor : GOVDefault {
    using GOVDefault::Visit;
    void Visit(GODocument& document) override {
        current = GOTraversalContext::GetCurrentDocument();
        visited = &document;
        if (thrower) thrower();
    }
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
    EXPECT_EQ(kinds.GetWord(0), 0x3u);
    EXPECT_EQ(kinds.GetWord(1), 0u);
    EXPECT_EQ(kinds.GetWord(2), 0u);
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
        const int32_t outerToken = GOTraversalContext::PushDocument(&outer);
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Accept(&visitor); }), c.escapes);
        EXPECT_EQ(visitor.visited, &doc);
        EXPECT_EQ(visitor.current, &doc);
        // The document before the walk is the current one again.
        EXPECT_EQ(GOTraversalContext::GetCurrentDocument(), &outer);
        GOTraversalContext::Pop(outerToken);
        EXPECT_EQ(GOTraversalContext::GetCurrentDocument(), nullptr);
        EXPECT_EQ(handler.other, c.handledOther);
        EXPECT_EQ(handler.simple, c.handledSimple);
    }
}

struct ShiftMap : GOPageIndexMap {
    int32_t ToPageIndex(int32_t number) const override { return number - 10; }
    int32_t FromPageIndex(int32_t index) const override { return index + 10; }
    int32_t GetHiddenPageCount() const override { return 0; }
};

TEST_F(GODocumentAccessorsTest, PageIndexesPassThroughAnInstalledMap) {
    GODocument doc;
    ShiftMap map;
    for (int32_t index : {-7, -1, 0, 1, 5000}) {
        SCOPED_TRACE(index);
        doc.SetPageIndexMap(nullptr);
        EXPECT_EQ(doc.MapPageIndex(index), index);
        doc.SetPageIndexMap(&map);
        EXPECT_EQ(doc.GetPageIndexMap(), &map);
        EXPECT_EQ(doc.MapPageIndex(index), index + 10);
    }
}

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
        EXPECT_EQ(doc.GetXMPInfoValue(c.key, text), c.result);
        EXPECT_EQ(GOXMPUtf8(doc.GetInfoString(c.key)), c.text);
    }
    EXPECT_FALSE(doc.GetGADoc().IsModified());

    // An oracle reads the simple values the same way.
    if (!tooltest::RequireTool("exiftool")) return;
    EXPECT_EQ(Tool("exiftool -s3 -XMP-pdf:Producer '" + path + "'"), "Maker 1.0");
    EXPECT_EQ(Tool("exiftool -s3 -XMP-xmp:CreatorTool '" + path + "'"), "Tool \"x\"");
    EXPECT_EQ(Tool("exiftool -s3 -XMP-pdfxid:GTS_PDFXVersion '" + path + "'"), "PDF/X-4");
    EXPECT_EQ(Tool("exiftool -s3 -XMP-dc:Title '" + path + "'"), "Title \xC3\xBC");
}

TEST_F(GODocumentAccessorsTest, OtherFormsOfListsAndAlternatives) {
    const std::string path = WithPacket(
        "bag.pdf", Packet("<dc:creator><rdf:Bag><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Bag></dc:creator>"
                          "<dc:title><rdf:Alt><rdf:li xml:lang=\"fr-FR\">Titre</rdf:li></rdf:Alt></dc:title>"
                          "<pdf:Keywords>k1; k2</pdf:Keywords>"
                          "<dc:subject><rdf:Seq><rdf:li>ordered</rdf:li></rdf:Seq></dc:subject>"));
    GODocument doc(filetest::P(path));
    // An unordered author list is read, and said to be of the other form.
    GString text;
    EXPECT_EQ(doc.GetXMPInfoValue(GODocumentKey::kAuthor, text), kGOXMPWrongForm);
    EXPECT_EQ(GOXMPUtf8(text), "A,B");
    // Item 1 whatever its language.
    EXPECT_EQ(GOXMPUtf8(doc.GetInfoString(GODocumentKey::kTitle)), "Titre");
    // The first row found gives the keywords.
    EXPECT_EQ(GOXMPUtf8(doc.GetInfoString(GODocumentKey::kKeywords)), "k1; k2");
}

TEST_F(GODocumentAccessorsTest, TheParsedPacketFollowsTheCatalogsMetadataStream) {
    const std::string path = WithPacket("follow.pdf", Packet("<pdf:Producer>First</pdf:Producer>"));
    GODocument doc(filetest::P(path));
    GOXMPMetadata* first = doc.GetParsedXMPMetadata();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc.GetParsedXMPMetadata(), first);
    EXPECT_EQ(GOXMPUtf8(doc.GetInfoString(GODocumentKey::kProducer)), "First");
    // A new stream replaces the parse; none drops it.
    GADoc& ga = doc.GetGADoc();
    const std::string second = Packet("<pdf:Producer>Second</pdf:Producer>");
    GADict dict(ga, kGADirect);
    const GArray<GAFilter> none;
    ga.GetRoot().Put("Metadata", GAStream(ga, dict, GBuffer(second.c_str()), none, false));
    EXPECT_EQ(GOXMPUtf8(doc.GetInfoString(GODocumentKey::kProducer)), "Second");
    ga.GetRoot().Remove("Metadata");
    EXPECT_EQ(doc.GetParsedXMPMetadata(), nullptr);
    EXPECT_EQ(GOXMPUtf8(doc.GetInfoString(GODocumentKey::kProducer)), "");
    // Bytes that are no XMP count as no packet.
    ga.GetRoot().Put("Metadata", GAStream(ga, dict, GBuffer("<not xmp"), none, false));
    EXPECT_EQ(doc.GetParsedXMPMetadata(), nullptr);
    EXPECT_EQ(GOXMPUtf8(doc.GetInfoString(GODocumentKey::kProducer)), "");
}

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
        if (!c.packet.empty())
            catalog = "/Metadata " +
                      std::to_string(pdf.AddStream("/Type /Metadata /Subtype /XML", c.packet)) + " 0 R";
        std::string trailer;
        if (!c.info.empty()) trailer = "/Info " + std::to_string(pdf.Add("<< " + c.info + " >>")) + " 0 R";
        const std::string path = Write("vt.pdf", pdf.Build(catalog, c.version, trailer));
        GODocument doc(filetest::P(path));
        EXPECT_EQ(doc.IsPDFVT(), c.vt);
        EXPECT_EQ(doc.IsPDF2OrVT(), c.pdf2OrVT);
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
    ASSERT_TRUE(xmp_init());
    const std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:vt=\"http://www.npes.org/pdfvt/ns/id/\">"
        "<vt:GTS_PDFVTVersion>PDF/VT-2</vt:GTS_PDFVTVersion></rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpPtr parsed = xmp_new(packet.data(), packet.size());
    ASSERT_NE(parsed, nullptr);
    xmp_free(parsed);
    EXPECT_TRUE(GOLib::Initialize());
    {
        GODocument doc(filetest::P(WithPacket("prefix.pdf", packet)));
        EXPECT_TRUE(doc.IsPDFVT());
    }
    xmp_terminate();
}

TEST_F(GODocumentAccessorsTest, FormFieldsFollowTheAcroFormsFieldsArray) {
    struct Case {
        const char* name;
        std::string acroForm;  // catalog entry; the fields are objects 4 to 6
        std::vector<std::string> names;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"fields in order", "/AcroForm << /Fields [6 0 R 4 0 R 5 0 R] >>", {"gamma", "alpha", "beta"}, 0},
        {"no AcroForm", "", {}, 0},
        {"no Fields", "/AcroForm << /DA (/Helv 0 Tf 0 g) >>", {}, 0},
        {"Fields no array", "/AcroForm << /Fields 7 >>", {}, 0},
        {"an entry no dictionary",
         "/AcroForm << /Fields [4 0 R 12] >>",
         {},
         GAExceptionCode::kWrongObjectType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int page = pdf.AddPage("/Annots [4 0 R 5 0 R 6 0 R]");
        for (const char* field : {"alpha", "beta", "gamma"})
            pdf.Add(std::string("<< /FT /Tx /T (") + field +
                    ") /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P " + std::to_string(page) +
                    " 0 R >>");
        const std::string path = Write("form.pdf", pdf.Build(c.acroForm));
        GODocument doc(filetest::P(path));
        GArray<GRef<GOInteractiveFormField>> fields;
        fields.Append(GRef<GOInteractiveFormField>());
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetFormFields(fields); }), c.code);
        if (c.code != 0) continue;
        std::vector<std::string> names;
        for (const GRef<GOInteractiveFormField>& field : fields) {
            const GBuffer bytes = field->GetDict().GetString("T").GetBytes();
            names.emplace_back(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
        }
        EXPECT_EQ(names, c.names);
        if (!c.names.empty() && tooltest::RequireTool("qpdf")) {
            // qpdf lists the same fields (in its own order).
            const std::string json = Tool("qpdf --json --json-key=acroform '" + path + "'");
            for (const std::string& name : c.names)
                EXPECT_NE(json.find("\"fullname\": \"" + name + "\""), std::string::npos) << name;
        }
    }
}

// Pages 3 to 6 (four pages) in two document parts: a leaf of pages 0 and 1
// and a leaf of page 2; page 3 has none.
std::string DPartFile(PdfBuilder& pdf, const std::string& extraLeaf = "") {
    const int p0 = pdf.AddPage("/DPart 10 0 R");
    const int p1 = pdf.AddPage("/DPart 10 0 R");
    const int p2 = pdf.AddPage("/DPart 11 0 R");
    pdf.AddPage();
    pdf.Add("");                                                                           // 7
    pdf.Add("<< /Type /DPartRoot /DPartRootNode 9 0 R /RecordLevel 1 >>");                 // 8
    pdf.Add("<< /Type /DPart /DParts [[10 0 R 11 0 R" + extraLeaf + "]] >>");              // 9
    pdf.Add("<< /Type /DPart /Parent 9 0 R /Start " + std::to_string(p0) + " 0 R /End " +  // 10
            std::to_string(p1) + " 0 R /DPM << /Name (first) >> >>");
    pdf.Add("<< /Type /DPart /Parent 9 0 R /Start " + std::to_string(p2) + " 0 R >>");  // 11
    pdf.SetBody(7, "null");
    return pdf.Build("/DPartRoot 8 0 R");
}

TEST_F(GODocumentAccessorsTest, DocumentPartTreesLoadAreMadeAndRemoved) {
    PdfBuilder withTree;
    const std::string treePath = Write("dpart.pdf", DPartFile(withTree));
    PdfBuilder plain;
    plain.AddPage();
    const std::string plainPath = Write("nodpart.pdf", plain.Build());

    {
        // No DPartRoot: nothing is loaded and nothing made.
        GODocument doc(filetest::P(plainPath));
        EXPECT_FALSE(doc.GetDPartTree());
        EXPECT_FALSE(doc.GetGADoc().GetRoot().Has("DPartRoot"));
        EXPECT_FALSE(doc.GetGADoc().IsModified());
        doc.RemoveDPartTree();
        EXPECT_FALSE(doc.GetGADoc().IsModified());
        // Made new: an empty indirect root in the catalog.
        GRef<GODPartTree> made = doc.CreateDPartTree();
        ASSERT_TRUE(made);
        const GADict root = doc.GetGADoc().GetRoot().GetDict("DPartRoot");
        EXPECT_TRUE(root.IsIndirect());
        EXPECT_TRUE(root.IsSame(made->GetRootDict()));
        EXPECT_EQ(root.GetName("Type").GetBytes(), GBuffer("DPartRoot"));
        EXPECT_EQ(doc.GetDPartTree().Get(), made.Get());
        EXPECT_FALSE(made->GetRootNode());
    }
    const std::string removed = folder.Native("removed.pdf");
    {
        GODocument doc(filetest::P(treePath));
        GRef<GODPartTree> loaded = doc.GetDPartTree();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(doc.GetDPartTree().Get(), loaded.Get());
        EXPECT_EQ(static_cast<const GODocument&>(doc).GetDPartTree().Get(), loaded.Get());
        EXPECT_FALSE(doc.GetGADoc().IsModified());
        // A new tree object over the same root replaces the loaded one.
        GRef<GODPartTree> made = doc.CreateDPartTree();
        EXPECT_NE(made.Get(), loaded.Get());
        EXPECT_EQ(made->GetRootDict().GetObjectNumber(), 8);
        EXPECT_EQ(doc.GetDPartTree().Get(), made.Get());
        // The cached tree goes with the cached state and comes back.
        doc.ClearCachedState(false);
        GRef<GODPartTree> again = doc.GetDPartTree();
        ASSERT_TRUE(again);
        EXPECT_NE(again.Get(), made.Get());

        const GADict node = again->GetRootNode()->GetDict();
        const GAArray leaves = node.GetArray("DParts").GetArray(0);
        const std::vector<GADict> leafDicts = {leaves.GetDict(0), leaves.GetDict(1)};
        doc.RemoveDPartTree();
        GADict catalog = doc.GetGADoc().GetRoot();
        EXPECT_FALSE(catalog.Has("DPartRoot"));
        EXPECT_FALSE(doc.GetDPartTree());
        const GAArray kids = catalog.GetDict("Pages").GetArray("Kids");
        for (int i = 0; i < kids.GetCount(); ++i) EXPECT_FALSE(kids.GetDict(i).Has("DPart")) << i;
        EXPECT_EQ(node.GetArray("DParts").GetArray(0).GetCount(), 0);
        for (const GADict& leaf : leafDicts) {
            EXPECT_FALSE(leaf.Has("Start")) << leaf.GetObjectNumber();
            EXPECT_FALSE(leaf.Has("End")) << leaf.GetObjectNumber();
            EXPECT_EQ(leaf.Has("DPM"), leaf.GetObjectNumber() == 10);
        }
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(removed), 0, 0));
    }
    if (!tooltest::RequireTool("qpdf")) return;
    EXPECT_EQ(Tool("qpdf --check '" + removed + "' | grep -c 'No syntax or stream encoding errors'"), "1");
    EXPECT_EQ(Tool("qpdf --show-npages '" + removed + "'"), "4");
    EXPECT_EQ(Tool("qpdf --show-object=1 '" + removed + "'").find("DPartRoot"), std::string::npos);
}

TEST_F(GODocumentAccessorsTest, DocumentPartEditsNeedTheModifyRight) {
    PdfBuilder pdf;
    const std::string raw = Write("dpart-raw.pdf", DPartFile(pdf));
    if (!tooltest::RequireTool("qpdf")) return;
    const std::string restricted = folder.Native("dpart-locked.pdf");
    Tool("qpdf --encrypt \"\" owner 256 --modify=none -- '" + raw + "' '" + restricted + "'");
    GODocument doc(filetest::P(restricted));
    EXPECT_TRUE(doc.GetDPartTree());
    EXPECT_EQ(testsupport::CodeOf([&] { doc.CreateDPartTree(); }), GOExceptionCode::kNoModifyPermission);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.RemoveDPartTree(); }), GOExceptionCode::kNoModifyPermission);
    EXPECT_FALSE(doc.GetGADoc().IsModified());
    EXPECT_TRUE(doc.GetGADoc().GetRoot().Has("DPartRoot"));
}

TEST_F(GODocumentAccessorsTest, CyclicDocumentPartsFailWhenDissolved) {
    PdfBuilder pdf;
    // The first leaf lists the root node among its own parts.
    const std::string path = Write("dpart-cycle.pdf", DPartFile(pdf, " 9 0 R"));
    GODocument doc(filetest::P(path));
    EXPECT_EQ(testsupport::CodeOf([&] { doc.RemoveDPartTree(); }), GAExceptionCode::kWrongObjectType);
}

TEST_F(GODocumentAccessorsTest, OptionalContentPropertiesAreLoadedOrMadeOnRequest) {
    PdfBuilder plain;
    plain.AddPage();
    const std::string plainPath = Write("nooc.pdf", plain.Build());
    {
        GODocument doc(filetest::P(plainPath));
        EXPECT_EQ(doc.GetOCProperties(), nullptr);
        GOOCProperties* made = doc.GetOCProperties(true);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetGroupCount(), 0);
        EXPECT_EQ(doc.GetOCProperties(), made);
        EXPECT_TRUE(doc.GetGADoc().GetRoot().GetDict("OCProperties").IsSame(made->GetDict()))
            << "new properties go into the catalog";
        doc.ReleaseOCProperties();
        GOOCProperties* bound = doc.GetOCProperties();
        ASSERT_NE(bound, nullptr) << "bound again from the catalog";
        EXPECT_EQ(bound->GetGroupCount(), 0);
    }
    // Two groups; when every one is gone by the next clearing, so is
    // OCProperties.
    struct Case {
        const char* name;
        int keep;  // groups left in OCGs
        bool dropOCGs;
        bool propertiesStay;
    };
    for (const Case& c : std::vector<Case>{{"groups kept", 2, false, true},
                                           {"one left", 1, false, true},
                                           {"none left", 0, false, false},
                                           {"OCGs gone", 0, true, false}}) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.AddPage();
        pdf.Add("<< /Type /OCG /Name (one) >>");
        pdf.Add("<< /Type /OCG /Name (two) >>");
        const std::string path = Write(
            "oc.pdf", pdf.Build("/OCProperties << /OCGs [4 0 R 5 0 R] /D << /Order [4 0 R 5 0 R] >> >>"));
        GODocument doc(filetest::P(path));
        GOOCProperties* properties = doc.GetOCProperties();
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->GetGroupCount(), 2);
        EXPECT_TRUE(properties->GetDict().IsSame(doc.GetGADoc().GetRoot().GetDict("OCProperties")));
        GAArray groups = properties->GetDict().GetArray("OCGs");
        while (groups.GetCount() > c.keep) groups.Remove(groups.GetCount() - 1);
        if (c.dropOCGs) GADict(properties->GetDict()).Remove("OCGs");
        doc.ClearCachedState(false);
        EXPECT_EQ(doc.GetGADoc().GetRoot().Has("OCProperties"), c.propertiesStay);
        EXPECT_EQ(doc.GetOCProperties() != nullptr, c.propertiesStay);
    }
}

}  // namespace
