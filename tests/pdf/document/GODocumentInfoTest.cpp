/*
 * Checks how a document keeps its information in two places at once, the Info dictionary and the
 * XMP packet of the catalog. Most tests write a small PDF with one or both sides filled, open it
 * and work through doc.Info(): GetInfoValue reads across both sides, while GetInfoDictValue and
 * GetXMPInfoValue each read one, so a write can be checked where it landed. The dates on the two
 * sides decide which is believed when they differ, and part of that rule uses local time, so the
 * fixture fixes the zone. The last test saves a file and has outside tools read it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GRef.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/EnvScope.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using namespace GODocumentKey;
namespace ns = GOXMPNamespaces;
using testsupport::CodeOf;

GString U(const std::string& text) { return GString::FromUTF8(text.c_str()); }

// Converts to UTF-8 strings so that expected lists can be written as plain literals and a failed
// comparison prints readable text.
std::vector<std::string> Items(const GArray<GString>& list) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.GetCount(); ++i) items.push_back(GOXMPUtf8(list[i]));
    return items;
}

GArray<GString> List(const std::vector<std::string>& items) {
    GArray<GString> list;
    for (const std::string& item : items) list.Append(U(item));
    return list;
}

// A packet with the given rdf:Description body.
std::string Packet(const std::string& body) {
    // The body goes in as it stands, so callers pass well-formed, already escaped markup. A prefix
    // used in a test body has to be bound here, or the packet breaks the namespace rules.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\" "
           "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
           "xmlns:pdfvtid=\"http://www.npes.org/pdfvt/ns/id/\" "
           "xmlns:pdfe=\"http://www.aiim.org/pdfe/ns/id/\" "
           "xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\">" +
           body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// Fails the document's XMP writes from the observer side.
struct FailingObserver : GObserverT<> {
    // Other aspects pass without effect, so the observer can stay attached while the object is
    // edited and fails just at the moment of serialising. The code 4711 comes back through CodeOf
    // and tells this failure apart from the document's own errors.
    void Update(GSubjectT<>*, int32_t aspect) override {
        if (aspect == GOXMPMetadata::kWillSerialize) throw GOSimpleException(4711);
    }
};

class GODocumentInfoTest : public PdfDocTest {
protected:
    GODocumentInfoTest() : PdfDocTest("godocinfo") {}

    // A one-page file with an optional packet and Info dictionary body.
    std::string File(const std::string& name, const std::string& packet, const std::string& info) {
        // An object's number is its index plus one: the catalog is 1, the page tree 2 and the page
        // 3, as the references in these strings expect. The catalog slot is filled last, because
        // its text depends on whether a packet follows.
        std::vector<std::string> objects = {"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
        std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
        if (!packet.empty()) {
            // The size after push_back is the number of the object just added. With a packet, the
            // packet is object 4 and Info object 5; without one, Info becomes object 4. /Length
            // counts the bytes of the packet and leaves out the line break before endstream.
            objects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) +
                              " >>\nstream\n" + packet + "\nendstream");
            catalog += " /Metadata " + std::to_string(objects.size()) + " 0 R";
        }
        objects[0] = catalog + " >>";
        std::string trailer;
        if (!info.empty()) {
            objects.push_back("<< " + info + " >>");
            trailer = "/Info " + std::to_string(objects.size()) + " 0 R";
        }
        const std::string path = folder.Native(name);
        filetest::WriteFile(path, ClassicPdf(objects, "1.7", trailer));
        return path;
    }
    // The tool's error text is folded into its output, so an expectation that prints the output on
    // failure also shows what the tool complained about.
    static std::string Tool(const std::string& command) { return tooltest::RunCommand(command + " 2>&1"); }

    // The default for a missing date is noon in local time, so without a fixed zone some outcomes
    // would depend on the machine. As a member it covers the whole test body; the arbitration test
    // lays a second scope over it.
    testsupport::EnvScope zone{"TZ", "UTC"};
};

TEST_F(GODocumentInfoTest, ListsJoinSplitAndCleanWithQuoting) {
    // An item holding a comma or a quote is put in quotes and its inner quotes are doubled, so d"e
    // becomes "d""e". Items without such characters stay bare.
    EXPECT_EQ(GOXMPUtf8(JoinInfoList(List({"a", "b,c", "d\"e", ""}))), "a,\"b,c\",\"d\"\"e\",");
    struct Case {
        const char* text;
        std::vector<std::string> split;
        std::vector<std::string> cleaned;
    };
    // Splitting cuts at commas and semicolons outside quotes, reads a doubled quote as one, and
    // keeps blanks: " a , b " yields items that still have their spaces. Cleaning then trims
    // blanks, tabs and carriage returns and drops items with nothing left, so "a;" splits into two
    // items and one remains. The last row shows that multi-byte characters come through whole.
    const std::vector<Case> cases = {
        {"a,\"b,c\",\"d\"\"e\"", {"a", "b,c", "d\"e"}, {"a", "b,c", "d\"e"}},
        {"", {""}, {}},
        {"a;", {"a", ""}, {"a"}},
        {" a , b ;\tc\r", {" a ", " b ", "\tc\r"}, {"a", "b", "c"}},
        {"\"x;y\";z", {"x;y", "z"}, {"x;y", "z"}},
        {"\xC3\xBC, \xE2\x82\xAC", {"\xC3\xBC", " \xE2\x82\xAC"}, {"\xC3\xBC", "\xE2\x82\xAC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GArray<GString> items;
        SplitInfoList(U(c.text), items);
        EXPECT_EQ(Items(items), c.split);
        // Cleaning works in place on the array the split just filled, so the cleaned column is the
        // result of both steps in this order.
        CleanInfoList(items);
        EXPECT_EQ(Items(items), c.cleaned);
    }
    // A join splits back into its items.
    GArray<GString> back;
    // The third item shows that the join must also quote a semicolon: left bare, "x;y" would be
    // cut in two on the way back, as the first item would be at its comma.
    SplitInfoList(JoinInfoList(List({"Doe, John", "say \"hi\"", "x;y"})), back);
    EXPECT_EQ(Items(back), (std::vector<std::string>{"Doe, John", "say \"hi\"", "x;y"}));
    // The match is exact and respects case. Text other than the two known spellings, "true"
    // included, gives the unknown state and raises no error.
    EXPECT_EQ(TrappedFromText(GBuffer("True")), kGOTrappedTrue);
    EXPECT_EQ(TrappedFromText(GBuffer("False")), kGOTrappedFalse);
    EXPECT_EQ(TrappedFromText(GBuffer("true")), kGOTrappedUnknown);
    EXPECT_EQ(TrappedFromText(GBuffer()), kGOTrappedUnknown);
}

TEST_F(GODocumentInfoTest, TheNineteenRowsGoBothWays) {
    struct Row {
        const GName& key;
        const GOXMPNamespace& space;
        const char* property;
        const char* element;  // as the packet holds it
        const char* value;    // as GetInfoValue gives it
    };
    // Each row pairs an Info key with its markup in the packet and the text a caller sees. Dates
    // change form but keep their zone: 07:08:09+02:00 becomes 070809+02'00' and is not shifted to
    // UTC. Alternatives give their x-default text, and the creator sequence A, B is joined to
    // "A,B".
    const std::vector<Row> rows = {
        {kCreationDate, ns::kXMP, "CreateDate", "<xmp:CreateDate>2024-05-06T07:08:09+02:00</xmp:CreateDate>",
         "D:20240506070809+02'00'"},
        {kSubject, ns::kDC, "description",
         "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">S</rdf:li></rdf:Alt></dc:description>",
         "S"},
        {kAuthor, ns::kDC, "creator",
         "<dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Seq></dc:creator>", "A,B"},
        {kCreator, ns::kXMP, "CreatorTool", "<xmp:CreatorTool>Tool</xmp:CreatorTool>", "Tool"},
        {kKeywords, ns::kPDF, "Keywords", "<pdf:Keywords>k1, k2</pdf:Keywords>", "k1, k2"},
        {kProducer, ns::kPDF, "Producer", "<pdf:Producer>P</pdf:Producer>", "P"},
        {kModDate, ns::kXMP, "ModifyDate", "<xmp:ModifyDate>2024-05-07T00:00:00Z</xmp:ModifyDate>",
         "D:20240507000000Z"},
        {kTitle, ns::kDC, "title",
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T</rdf:li></rdf:Alt></dc:title>", "T"},
        {kCopyright, ns::kPDF, "Copyright", "<pdf:Copyright>C</pdf:Copyright>", "C"},
        {kMetadataDate, ns::kXMP, "MetadataDate", "<xmp:MetadataDate>2024-05-08T09:10:11Z</xmp:MetadataDate>",
         "D:20240508091011Z"},
        {kGTSPDFXVersion, ns::kPDFX, "GTS_PDFXVersion",
         "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>", "PDF/X-4"},
        {kRev, ns::kPDFX, "rev", "<pdfxid:rev>3</pdfxid:rev>", "3"},
        {kPDFAVersion, ns::kPDFA, "part", "<pdfaid:part>2</pdfaid:part>", "2"},
        {kPDFAConformance, ns::kPDFA, "conformance", "<pdfaid:conformance>B</pdfaid:conformance>", "B"},
        {kGTSPDFVTVersion, ns::kPDFVT, "GTS_PDFVTVersion",
         "<pdfvtid:GTS_PDFVTVersion>PDF/VT-1</pdfvtid:GTS_PDFVTVersion>", "PDF/VT-1"},
        {kGTSPDFVTModDate, ns::kPDFVT, "GTS_PDFVTModDate",
         "<pdfvtid:GTS_PDFVTModDate>2024-05-09T01:02:03-03:30</pdfvtid:GTS_PDFVTModDate>",
         "D:20240509010203-03'30'"},
        {kISOPDFEVersion, ns::kPDFE, "ISO_PDFEVersion",
         "<pdfe:ISO_PDFEVersion>PDF/E-1</pdfe:ISO_PDFEVersion>", "PDF/E-1"},
        {kPDFUAVersion, ns::kPDFUA, "part", "<pdfuaid:part>1</pdfuaid:part>", "1"},
    };
    // Ties the table to the mapping in the code: when the mapping grows or shrinks, this stops the
    // test until the table is brought into line.
    ASSERT_EQ(kGOInfoXMPMappingCount, 19);
    // XMP to the caller: a packet with every row, no Info.
    std::string body;
    for (const Row& row : rows) body += row.element;
    // Keywords live in two properties, the pdf:Keywords text and the dc:subject bag. The table
    // covers the first, so the bag is added by hand and checked apart from the loop.
    body += "<dc:subject><rdf:Bag><rdf:li>k1</rdf:li><rdf:li>k2</rdf:li></rdf:Bag></dc:subject>";
    {
        // The scope closes this document before the second half starts with a fresh file that has
        // no packet.
        GODocument doc(filetest::P(File("rows.pdf", Packet(body), "")));
        EXPECT_TRUE(doc.Info().IsXMPAuthoritative());
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key.GetText().GetCString());
            EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoValue(row.key)), row.value);
        }
        GArray<GString> keywords;
        doc.Info().GetInfoValueList(kKeywords, keywords);
        EXPECT_EQ(Items(keywords), (std::vector<std::string>{"k1", "k2"}));
    }
    // The caller to both sides: every row written, read on each side alone.
    GODocument doc(filetest::P(File("empty.pdf", "", "/Producer (old)")));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.GetText().GetCString());
        // The read-back follows each write directly, so a row is judged before the next one
        // changes the packet. The first write also has to make the packet, since the file has
        // none.
        doc.Info().SetInfoValue(row.key, U(row.value));
        GString xmp;
        EXPECT_EQ(doc.Info().GetXMPInfoValue(row.key, xmp), kGOXMPFound);
        // MetadataDate is stamped by every packet write.
        if (!(row.key == kMetadataDate)) {
            EXPECT_EQ(GOXMPUtf8(xmp), row.value);
        }
        GString info;
        EXPECT_TRUE(doc.Info().GetInfoDictValue(row.key, info));
        // This holds for MetadataDate too: the stamp put on at each packet write changes the
        // packet and leaves the caller's value in Info alone.
        EXPECT_EQ(GOXMPUtf8(info), row.value);
    }
    GArray<GString> subject;
    // Writing the keywords text "k1, k2" also filled the bag, split at the comma and trimmed, and
    // the rows written after it left the bag as it was.
    EXPECT_EQ(doc.Info().GetParsedXMPMetadata()->GetBag(ns::kDC, "subject", subject), kGOXMPFound);
    EXPECT_EQ(Items(subject), (std::vector<std::string>{"k1", "k2"}));
}

TEST_F(GODocumentInfoTest, TheLaterSideWinsAndEqualOrMissingDatesGiveXmp) {
    struct Case {
        const char* name;
        std::string xmpDates;
        std::string infoModDate;
        bool xmpWins;
    };
    // The first two rows differ by one second, which pins the comparison to full precision. In the
    // equal row 12:00:00+02:00 and 10:00:00Z are the same instant, so zones are taken into account
    // and a tie goes to XMP. Without a MetadataDate the packet's ModifyDate stands in: 7 May in
    // Info beats 6 May there.
    const std::vector<Case> cases = {
        {"Info later", "<xmp:MetadataDate>2024-05-06T10:00:00Z</xmp:MetadataDate>", "D:20240506100001Z",
         false},
        {"XMP later", "<xmp:MetadataDate>2024-05-06T10:00:01Z</xmp:MetadataDate>", "D:20240506100000Z", true},
        {"equal", "<xmp:MetadataDate>2024-05-06T12:00:00+02:00</xmp:MetadataDate>", "D:20240506100000Z",
         true},
        {"ModifyDate without MetadataDate", "<xmp:ModifyDate>2024-05-06T10:00:00Z</xmp:ModifyDate>",
         "D:20240507Z", false},
        {"no dates", "", "", true},
        {"XMP date only", "<xmp:ModifyDate>2024-05-06T10:00:00Z</xmp:ModifyDate>", "", true},
        {"Info date only", "", "D:20240506100000Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string info = "/Title (Info title)";
        // The entry is left out altogether when a case has no date, which is how a missing ModDate
        // is tested here. The second table always writes the entry, so it also covers one that
        // cannot be read.
        if (!c.infoModDate.empty()) info += " /ModDate (" + c.infoModDate + ")";
        GODocument doc(filetest::P(
            File("arbitrate.pdf",
                 Packet(c.xmpDates + "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">XMP title</rdf:li>"
                                     "</rdf:Alt></dc:title>"),
                 info)));
        EXPECT_EQ(doc.Info().IsXMPAuthoritative(), c.xmpWins);
        EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoValue(kTitle)), c.xmpWins ? "XMP title" : "Info title");
    }
    // A date without a zone compares by its figures as written; a side
    // without a date that reads stands at noon on 1 January 1980, local time.
    testsupport::EnvScope local{"TZ", "EST5"};
    // The row with Info at 10:29:00 is the telling one. Read as local time it would be 15:29:00Z
    // and Info would win over 10:30:00Z; compared by its figures it is a minute earlier, so XMP
    // wins. In the 1970 rows the dated side loses, because the side without a usable date stands
    // at 1980.
    const std::vector<Case> localCases = {
        {"zoneless Info later by its figures", "<xmp:MetadataDate>2024-05-06T10:30:00Z</xmp:MetadataDate>",
         "D:20240506103100", false},
        {"zoneless Info earlier by its figures", "<xmp:MetadataDate>2024-05-06T10:30:00Z</xmp:MetadataDate>",
         "D:20240506102900", true},
        {"unreadable Info after an XMP date before the floor",
         "<xmp:MetadataDate>1980-01-01T16:59:59Z</xmp:MetadataDate>", "D:x", false},
        {"unreadable Info before an XMP date after the floor",
         "<xmp:MetadataDate>1980-01-01T17:00:01Z</xmp:MetadataDate>", "D:x", true},
        {"XMP date only, long before the floor", "<xmp:MetadataDate>1970-01-01T00:00:00Z</xmp:MetadataDate>",
         "", false},
        {"Info date only, long before the floor", "", "D:19700101000000Z", true},
        {"Info after the floor of an XMP side without dates", "", "D:19800101170001Z", false},
        {"Info before the floor of an XMP side without dates", "", "D:19800101165959Z", true},
    };
    for (const Case& c : localCases) {
        SCOPED_TRACE(c.name);
        GODocument doc(filetest::P(
            File("arbitrate-local.pdf",
                 Packet(c.xmpDates + "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">XMP title</rdf:li>"
                                     "</rdf:Alt></dc:title>"),
                 "/Title (Info title) /ModDate (" + c.infoModDate + ")")));
        EXPECT_EQ(doc.Info().IsXMPAuthoritative(), c.xmpWins);
    }
    // Without XMP the Info side wins and is what is read.
    GODocument plain(filetest::P(File("plain.pdf", "", "/Title (Only Info)")));
    // Neither side has a date here, and the tie rule alone would choose XMP. A document without a
    // packet therefore needs its own rule.
    EXPECT_FALSE(plain.Info().IsXMPAuthoritative());
    EXPECT_EQ(GOXMPUtf8(plain.Info().GetInfoValue(kTitle)), "Only Info");
    // Reading values must not create a packet; it is still absent after the two reads above.
    EXPECT_EQ(plain.Info().GetParsedXMPMetadata(), nullptr);
    // The first write makes the packet and its stream.
    plain.Info().SetInfoValue(kTitle, U("New"));
    ASSERT_NE(plain.Info().GetParsedXMPMetadata(), nullptr);
    EXPECT_EQ(GOXMPUtf8(plain.Info().GetInfoString(kTitle)), "New");
}

TEST_F(GODocumentInfoTest, AuthorsAndKeywordsKeepTheCallersTextInInfo) {
    GODocument doc(filetest::P(File("authors.pdf", "", "/Producer (x)")));
    // Info takes the caller's text unchanged, while XMP gets one creator per part, cut at the
    // comma and trimmed. A single name written as "Doe, John" thus becomes two creators.
    doc.Info().SetInfoValue(kAuthor, U("Doe, John"));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kAuthor)), "Doe, John");
    GArray<GString> creators;
    EXPECT_EQ(doc.Info().GetXMPInfoList(kAuthor, creators), kGOXMPFound);
    EXPECT_EQ(Items(creators), (std::vector<std::string>{"Doe", "John"}));
    // Joining the two creators would give "Doe,John" without the blank, so the expected text shows
    // that the value comes from the Info entry.
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoValue(kAuthor)), "Doe, John");

    doc.Info().SetInfoValue(kAuthor, U("Ann; Bob"));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kAuthor)), "Ann; Bob");
    // The array still holds the earlier creators, and the expected result has just the two new
    // ones: the call replaces what is in the list and does not append.
    EXPECT_EQ(doc.Info().GetXMPInfoList(kAuthor, creators), kGOXMPFound);
    EXPECT_EQ(Items(creators), (std::vector<std::string>{"Ann", "Bob"}));

    doc.Info().SetInfoValue(kKeywords, U("k1, k2"));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kKeywords)), "k1, k2");
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(kKeywords)), "k1, k2");
    EXPECT_EQ(doc.Info().GetXMPInfoList(kKeywords, creators), kGOXMPFound);
    EXPECT_EQ(Items(creators), (std::vector<std::string>{"k1", "k2"}));
    // Without pdf:Keywords the subjects are joined.
    doc.GetXMPMetadata(false)->DeleteProperty(ns::kPDF, "Keywords");
    // The deletion changes the document's XMP object; the write carries the change on before Info
    // reads the packet again.
    doc.Info().WriteXMPMetadata();
    GString keywords;
    EXPECT_EQ(doc.Info().GetXMPInfoValue(kKeywords, keywords), kGOXMPFound);
    // The missing blank matters: "k1, k2" would be the deleted property still being read, "k1,k2"
    // is the bag joined.
    EXPECT_EQ(GOXMPUtf8(keywords), "k1,k2");

    // A list writes every row; Info takes the first author or the join.
    doc.Info().SetInfoValueList(kAuthor, List({"X, Y", "Z"}));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kAuthor)), "X, Y");
    EXPECT_EQ(doc.Info().GetXMPInfoList(kAuthor, creators), kGOXMPFound);
    EXPECT_EQ(Items(creators), (std::vector<std::string>{"X, Y", "Z"}));
    doc.Info().SetInfoValueList(kKeywords, List({"a", "b,c"}));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kKeywords)), "a,\"b,c\"");
    // Removing goes from both sides.
    EXPECT_TRUE(doc.Info().RemoveInfoValue(kKeywords));
    EXPECT_FALSE(doc.Info().GetInfoDictValue(kKeywords, keywords));
    // Absent here means that the bag has gone as well, since remaining subjects would be joined
    // and found.
    EXPECT_EQ(doc.Info().GetXMPInfoValue(kKeywords, keywords), kGOXMPAbsent);
    EXPECT_FALSE(doc.Info().RemoveInfoValue(kCopyright));
}

TEST_F(GODocumentInfoTest, TrappedOnBothSides) {
    GODocument doc(filetest::P(File("trapped.pdf", "", "/Trapped /true")));
    // A lower-case name is no state.
    EXPECT_EQ(doc.Info().GetTrapped(), kGOTrappedUnknown);
    GBuffer raw;
    // The raw text is available even when it stands for no known state, so a caller can tell an
    // odd entry from a missing one.
    EXPECT_TRUE(doc.Info().GetInfoTrappedText(raw));
    EXPECT_EQ(raw, GBuffer("true"));
    for (GOTrapped state : {kGOTrappedTrue, kGOTrappedFalse}) {
        doc.Info().SetTrapped(state);
        EXPECT_EQ(doc.Info().GetTrapped(), state);
        EXPECT_EQ(doc.Info().GetXMPTrapped(), state);
        EXPECT_EQ(doc.Info().GetInfoTrapped(), state);
        // The entry has to be a PDF name; a string with the same letters would be the wrong type
        // for /Trapped.
        EXPECT_EQ(GADict(doc.GetGADoc().GetInfo()).Get("Trapped").GetType(), kGANameType);
    }
    // Setting the unknown state removes the entry from both sides and does not write a word for
    // it.
    doc.Info().SetTrapped(kGOTrappedUnknown);
    EXPECT_FALSE(doc.Info().GetInfoTrappedText(raw));
    EXPECT_EQ(doc.Info().GetXMPTrappedText(raw), kGOXMPAbsent);
    EXPECT_EQ(doc.Info().GetTrapped(), kGOTrappedUnknown);
}

TEST_F(GODocumentInfoTest, ModDateIsExplicitOnlyAfterASuccessfulWrite) {
    GODocument doc(filetest::P(File("moddate.pdf", "", "/ModDate (D:20200101000000Z)")));
    // The text is checked before anything is touched. After the refusal the old Info date stands,
    // the explicit mark is unset and no packet has been made.
    EXPECT_EQ(CodeOf([&] { doc.Info().SetInfoValue(kModDate, U("not a date")); }), 1119004);
    EXPECT_FALSE(doc.Info().HasExplicitModDate());
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kModDate)), "D:20200101000000Z");
    EXPECT_EQ(doc.Info().GetParsedXMPMetadata(), nullptr);

    // A packet write that fails reaches the caller and sets nothing.
    doc.Info().SetInfoValue(kTitle, U("first"));
    FailingObserver failing;
    doc.GetXMPMetadata(false)->Attach(&failing, 0);
    EXPECT_EQ(CodeOf([&] { doc.Info().SetInfoValue(kModDate, U("D:20250102030405Z")); }), 4711);
    // The mark is set after the packet write has gone through, so a date that failed on the way
    // does not count as the caller's choice.
    EXPECT_FALSE(doc.Info().HasExplicitModDate());
    EXPECT_EQ(CodeOf([&] { doc.Info().SetTrapped(kGOTrappedTrue); }), 4711);
    EXPECT_EQ(CodeOf([&] { doc.Info().SynchronizeInfoAndXMP(true); }), 4711);
    // The observer lives on the stack and is destroyed before doc, so it has to be taken off.
    // Detaching also lets the next write succeed.
    doc.GetXMPMetadata(false)->Detach(&failing);

    doc.Info().SetInfoValue(kModDate, U("D:20250102030405Z"));
    EXPECT_TRUE(doc.Info().HasExplicitModDate());
    // The packet's MetadataDate follows the explicit date.
    GString date;
    EXPECT_EQ(doc.Info().GetXMPInfoValue(kMetadataDate, date), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(date), "D:20250102030405Z");
    EXPECT_EQ(doc.Info().GetXMPInfoValue(kModDate, date), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(date), "D:20250102030405Z");
}

// The parse of the catalog's packet is let go by every path that drops it;
// a host that kept it in a handle finds it released, never freed.
TEST_F(GODocumentInfoTest, AKeptParsedPacketAnswersReleasedAfterEachReset) {
    const std::string path = File("kept-parse.pdf", Packet("<pdf:Producer>Kept</pdf:Producer>"), "");
    // Each entry is one way to drop the parse. The functions take the pointer by reference because
    // the last one destroys the document through it, which the loop then notices by testing doc.
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<GODocument>&)>>> resets = {
        {"save",
         [&](auto& doc) { doc->Save(GADocSaveParams(0, filetest::P(folder.Native("kept-out.pdf")), 0, 0)); }},
        {"forget", [](auto& doc) { doc->Info().ForgetParsed(); }},
        {"release", [](auto& doc) { doc->Info().ReleaseXMPMetadata(); }},
        {"new stream",
         [](auto& doc) {
             GADoc& ga = doc->GetGADoc();
             const std::string packet = Packet("<pdf:Producer>New</pdf:Producer>");
             // Replaces the stream at the object layer, without going through Info. The next
             // GetParsedXMPMetadata has to notice the new stream and let the old parse go, which
             // is why the call belongs to this step.
             ga.GetRoot().Put("Metadata", GAStream(ga, GADict(ga, kGADirect), GBuffer(packet.c_str()),
                                                   GArray<GAFilter>(), false));
             ASSERT_NE(doc->Info().GetParsedXMPMetadata(), nullptr);
         }},
        {"close", [](auto& doc) { doc.reset(); }},
    };
    for (const auto& reset : resets) {
        SCOPED_TRACE(reset.first);
        auto doc = std::make_unique<GODocument>(filetest::P(path));
        // The extra reference keeps the object alive past the reset, so the checks below can call
        // it. Without it, they could touch freed memory.
        GRef<GOXMPMetadata> kept(doc->Info().GetParsedXMPMetadata());
        ASSERT_TRUE(kept);
        GString text;
        ASSERT_EQ(kept->GetText(ns::kPDF, "Producer", text), kGOXMPFound);
        reset.second(doc);
        EXPECT_TRUE(kept->IsReleased());
        EXPECT_EQ(CodeOf([&] { kept->GetText(ns::kPDF, "Producer", text); }), GAExceptionCode::kNoDocument);
        if (doc) {
            // Comparing addresses is sound because kept still holds the old object, so a new parse
            // cannot be given the same place in memory.
            EXPECT_NE(doc->Info().GetParsedXMPMetadata(), kept.Get());
        }
    }
}

TEST_F(GODocumentInfoTest, WritesNeedTheModifyRight) {
    // qpdf produces an encrypted copy that denies changes, assembly and annotation. An empty path
    // means the tool could not be used, and the test cannot run.
    const std::string path =
        QpdfFixture("restricted.pdf", RawPagesPdf(1, [](int) { return ""; }),
                    "--encrypt \"\" owner 256 --assemble=n --modify=none --annotate=n --");
    if (path.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf");
    GODocument doc(filetest::P(path));
    EXPECT_EQ(CodeOf([&] { doc.Info().SetInfoValue(kTitle, U("x")); }), 1122100);
    EXPECT_EQ(CodeOf([&] { doc.Info().SetInfoValueList(kTitle, List({"x"})); }), 1122100);
    EXPECT_EQ(CodeOf([&] { doc.Info().SetTrapped(kGOTrappedTrue); }), 1122100);
    EXPECT_EQ(CodeOf([&] { doc.Info().RemoveInfoValue(kTitle); }), 1122100);
    // The right is checked before any work is done: after four refused writes there is neither a
    // packet nor a title in Info.
    EXPECT_EQ(doc.Info().GetParsedXMPMetadata(), nullptr);
    GString title;
    EXPECT_FALSE(doc.Info().GetInfoDictValue(kTitle, title));
}

TEST_F(GODocumentInfoTest, SynchronisingFillsTheLosingSide) {
    // XMP wins (no dates): Info takes the packet's values.
    GODocument doc(filetest::P(
        File("sync.pdf",
             Packet("<dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Seq></dc:creator>"
                    "<pdf:Producer>XMP producer</pdf:Producer><pdf:Trapped>True</pdf:Trapped>"),
             "/Producer (Info producer) /Title (Info title)")));
    // The values flow both ways in one call. For Producer, held by both, the packet's value
    // replaces the one in Info; for Title, held by Info alone, the value is added to the packet,
    // so the losing side's extra entries are not lost.
    EXPECT_TRUE(doc.Info().SynchronizeInfoAndXMP(false));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kProducer)), "XMP producer");
    // Info alone had a title: it goes into XMP.
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoString(kTitle)), "Info title");
    // Only the first creator stays.
    GArray<GString> creators;
    EXPECT_EQ(doc.Info().GetXMPInfoList(kAuthor, creators), kGOXMPFound);
    EXPECT_EQ(Items(creators), (std::vector<std::string>{"A"}));
    EXPECT_EQ(GOXMPUtf8(doc.Info().GetInfoDictValue(kAuthor)), "A");
    EXPECT_EQ(doc.Info().GetInfoTrapped(), kGOTrappedTrue);

    // An unordered creator list is read as the authors, and the Info author
    // that is its first item keeps them all.
    GODocument bag(filetest::P(File(
        "bag.pdf", Packet("<dc:creator><rdf:Bag><rdf:li>P</rdf:li><rdf:li>Q</rdf:li></rdf:Bag></dc:creator>"),
        "/Author (P)")));
    EXPECT_EQ(GOXMPUtf8(bag.Info().GetInfoValue(kAuthor)), "P,Q");
    GArray<GString> list;
    bag.Info().GetInfoValueList(kAuthor, list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"P", "Q"}));
}

TEST_F(GODocumentInfoTest, ASavedFileShowsBothSidesEqualToOtherReaders) {
    // Producer and CreationDate stand in Info alone and are not set below, yet the pairs expect
    // them in XMP too. They show that untouched Info values reach the packet of the saved file.
    const std::string path =
        File("saved.pdf", "", "/Producer (Maker) /CreationDate (D:20240101120000+01'00')");
    const std::string out = folder.Native("out.pdf");
    {
        GODocument doc(filetest::P(path));
        doc.Info().SetInfoValue(kTitle, U("Saved \xC3\xBC"));
        doc.Info().SetInfoValue(kAuthor, U("Doe, John"));
        doc.Info().SetInfoValue(kSubject, U("About"));
        doc.Info().SetInfoValue(kKeywords, U("k1, k2"));
        // A fixed date makes the saved ModifyDate and MetadataDate predictable; the checks below
        // rely on the save keeping it.
        doc.Info().SetInfoValue(kModDate, U("D:20250102030405Z"));
        doc.Info().SetTrapped(kGOTrappedFalse);
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(out), 0, 0));
    }
    if (!tooltest::RequireTool("exiftool") || !tooltest::RequireTool("pdfinfo") ||
        !tooltest::RequireTool("xmllint"))
        return;
    // With -a repeated tags are listed too, -G1 gives the exact group, such as XMP-dc or XMP-pdf,
    // and -s prints tag names in place of descriptions. The keys below depend on the last two.
    const std::string exif = Tool("exiftool -a -G1 -s -PDF:all -XMP:all '" + out + "'");
    // "[Group] Name : value" lines by "Group Name".
    std::map<std::string, std::string> tags;
    std::istringstream lines(exif);
    for (std::string line; std::getline(lines, line);) {
        const size_t close = line.find(']');
        const size_t colon = line.find(" : ");
        if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos)
            continue;
        // Reading one word strips the padding after the name, so "[PDF] Title   : Saved" is stored
        // under "PDF Title". The separator is looked for with blanks around it, which keeps the
        // colons inside dates out of the way.
        std::istringstream name(line.substr(close + 1, colon - close - 1));
        std::string word;
        name >> word;
        tags[line.substr(1, close - 1) + " " + word] = line.substr(colon + 3);
    }
    auto tag = [&](const std::string& name) {
        auto found = tags.find(name);
        // A missing tag yields a text that names it, so the failed comparison explains itself.
        return found == tags.end() ? "(missing " + name + ")" : found->second;
    };
    struct Pair {
        const char* info;
        const char* xmp;
        const char* value;
    };
    // Both tags of a row must show the same value. The last row checks two XMP dates against each
    // other, since MetadataDate has to follow the explicit ModDate.
    const std::vector<Pair> pairs = {
        {"PDF Title", "XMP-dc Title", "Saved \xC3\xBC"},
        {"PDF Author", "XMP-dc Creator", "Doe, John"},
        {"PDF Subject", "XMP-dc Description", "About"},
        {"PDF Keywords", "XMP-pdf Keywords", "k1, k2"},
        {"PDF Producer", "XMP-pdf Producer", "Maker"},
        {"PDF Trapped", "XMP-pdf Trapped", "False"},
        {"PDF ModifyDate", "XMP-xmp ModifyDate", "2025:01:02 03:04:05Z"},
        {"PDF CreateDate", "XMP-xmp CreateDate", "2024:01:01 12:00:00+01:00"},
        {"XMP-xmp MetadataDate", "XMP-xmp ModifyDate", "2025:01:02 03:04:05Z"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.info);
        EXPECT_EQ(tag(p.info), p.value) << exif;
        EXPECT_EQ(tag(p.xmp), p.value) << exif;
    }
    EXPECT_EQ(tag("XMP-dc Subject"), "k1, k2");
    const std::string iso = Tool("pdfinfo -isodates '" + out + "'");
    // pdfinfo pads its labels to a column, so the blanks are part of the text searched for.
    EXPECT_NE(iso.find("ModDate:         2025-01-02T03:04:05Z"), std::string::npos) << iso;
    EXPECT_NE(iso.find("Author:          Doe, John"), std::string::npos) << iso;
    const std::string meta = Tool("pdfinfo -meta '" + out + "'");
    EXPECT_NE(meta.find("<xmp:ModifyDate>2025-01-02T03:04:05Z</xmp:ModifyDate>"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<xmp:MetadataDate>2025-01-02T03:04:05Z</xmp:MetadataDate>"), std::string::npos)
        << meta;
    const std::string packet = folder.Native("meta.xmp");
    filetest::WriteFile(packet, meta);
    std::string lint;
    // A packet that the tools above can pick values from may still be malformed, so xmllint parses
    // it as a whole.
    EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + packet + "' 2>&1", lint)) << lint;
}

}  // namespace
