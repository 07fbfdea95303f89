/*
 * Exercises GOXMPMetadata from typed property access through parsing and serialising to the stream
 * in a document's catalog. Values are mostly written through the setters and then read back by the
 * same object, by a second object that parses the packet, or by outside tools. A Watcher attached
 * to the object records the aspect numbers it sends, which shows when a packet was replaced, is
 * about to be serialised or has been written. Small helpers turn the library's buffers and arrays
 * into standard strings and vectors, so that they compare easily and print readably when a check
 * fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GDateValue.h"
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
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

namespace ns = GOXMPNamespaces;
using testsupport::CodeOf;

// The length is passed along, so bytes after an embedded zero stay in the result.
std::string Str(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GBuffer Buf(const std::string& text) { return GBuffer(text.data(), static_cast<int>(text.size())); }

// Takes UTF-8, as Items gives it back, so a list can be compared with the same literals after a
// round trip.
GArray<GString> List(const std::vector<std::string>& items) {
    GArray<GString> list;
    for (const std::string& item : items) list.Append(GString::FromUTF8(item.c_str()));
    return list;
}

std::vector<std::string> Items(const GArray<GString>& list) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.GetCount(); ++i) items.push_back(GOXMPUtf8(list[i]));
    return items;
}

// Serialising can change the object: an attached Watcher with stamp set writes a property before
// the packet is built.
std::string Serialized(GOXMPMetadata& meta) {
    GBuffer packet;
    meta.Serialize(packet);
    return Str(packet);
}

// Records the aspects it hears; may change the XMP or throw on aspect 11.
struct Watcher : GObserverT<> {
    // The aspect is recorded before anything can throw, so a failed serialisation still leaves its
    // 11 in the list. Throwing is tested before stamping: with both flags set, the XMP is not
    // changed.
    void Update(GSubjectT<>* subject, int32_t aspect) override {
        aspects.push_back(aspect);
        if (aspect != GOXMPMetadata::kWillSerialize) return;
        if (throwOnSerialize) throw GOSimpleException(4711);
        // The cast holds because the tests attach a Watcher to GOXMPMetadata objects and to
        // nothing else.
        if (stamp) static_cast<GOXMPMetadata*>(subject)->SetText(ns::kPDF, "Producer", GString("watcher"));
    }
    std::vector<int32_t> aspects;
    bool throwOnSerialize = false;
    bool stamp = false;
};

// The outside tools read files, not memory. ExpectWellFormed therefore writes the packet to disk
// itself, while ExifTool expects its caller to have done so.
class GOXMPMetadataTest : public PdfDocTest {
protected:
    GOXMPMetadataTest() : PdfDocTest("goxmp") {}

    // The packet passes xmllint (when oracles are required it must run).
    void ExpectWellFormed(const std::string& packet) {
        if (!tooltest::RequireTool("xmllint")) return;
        const std::string path = folder.Native("packet.xmp");
        filetest::WriteFile(path, packet);
        std::string out;
        // The redirection puts the tool's error text into out, so a failure prints the parser's
        // message together with the packet.
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path + "' 2>&1", out)) << out << packet;
    }
    // exiftool's reading of one tag of a packet file.
    std::string ExifTool(const std::string& args, const std::string& path) {
        // With -s3 exiftool prints bare values without tag names, so the result can be compared
        // directly.
        return tooltest::RunCommand("exiftool -s3 " + args + " '" + path + "' 2>&1");
    }
};

TEST_F(GOXMPMetadataTest, TypedValuesRoundTripAndReadBackInTheirForms) {
    GOXMPMetadata meta;
    EXPECT_TRUE(meta.IsEmpty());
    meta.SetText(ns::kPDF, "Producer", GString::FromUTF8("Maker \xC3\xBC"));
    meta.SetDate(ns::kXMP, "CreateDate", GString("D:20240506070809+02'00'"));
    meta.SetDate(ns::kXMP, "ModifyDate", GString("D:20240506000000Z"));
    // A negative offset with a half hour shows that sign and minutes both carry over: -05'30' has
    // to become -05:30.
    meta.SetDate(ns::kXMP, "MetadataDate", GString("D:20241231235900-05'30'"));
    meta.SetLangAltDefault(ns::kDC, "title", GString("Title"));
    // The comma inside the first name shows that items stay apart: a list joined and split again
    // at commas would come back with three entries.
    meta.SetSeq(ns::kDC, "creator", List({"Doe, John", "Roe"}));
    meta.SetBag(ns::kDC, "subject", List({"k1", "k2"}));
    EXPECT_FALSE(meta.IsEmpty());

    // The namespace is held by reference, so a row must name an object that outlives the table, as
    // the constants do.
    struct TextCase {
        const GOXMPNamespace& space;
        const char* name;
        GOXMPReadResult result;
        const char* value;
    };
    const std::vector<TextCase> texts = {
        {ns::kPDF, "Producer", kGOXMPFound, "Maker \xC3\xBC"},
        // An array is the wrong form of a simple value.
        {ns::kDC, "creator", kGOXMPWrongForm, ""},
        {ns::kPDF, "Copyright", kGOXMPAbsent, ""},
        // A bad path.
        {ns::kPDF, "Producer[", kGOXMPWrongForm, ""},
    };
    // Each turn starts with an empty GString, so an empty result in the failing rows cannot tell a
    // cleared value from an untouched one. The next test, which fills its buffers first, makes
    // that distinction.
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.name);
        GString value;
        EXPECT_EQ(meta.GetText(c.space, c.name, value), c.result);
        EXPECT_EQ(GOXMPUtf8(value), c.value);
    }

    struct DateCase {
        const char* name;
        const char* pdf;
        const char* iso;
    };
    // UTC keeps its "Z", also at midnight, which stays a date and a time.
    const std::vector<DateCase> dates = {
        {"CreateDate", "D:20240506070809+02'00'",
         "<xmp:CreateDate>2024-05-06T07:08:09+02:00</xmp:CreateDate>"},
        {"ModifyDate", "D:20240506000000Z", "<xmp:ModifyDate>2024-05-06T00:00:00Z</xmp:ModifyDate>"},
        {"MetadataDate", "D:20241231235900-05'30'",
         "<xmp:MetadataDate>2024-12-31T23:59:00-05:30</xmp:MetadataDate>"},
    };
    // One packet serves all rows. Every date is checked in both directions: GetDate has to give
    // back the PDF form that was set, and the packet has to hold the ISO form as an element.
    const std::string packet = Serialized(meta);
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.name);
        GString value;
        EXPECT_EQ(meta.GetDate(ns::kXMP, c.name, value), kGOXMPFound);
        EXPECT_EQ(GOXMPUtf8(value), c.pdf);
        EXPECT_NE(packet.find(c.iso), std::string::npos) << packet;
    }

    GString title;
    EXPECT_EQ(meta.GetLangAltDefault(ns::kDC, "title", title), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(title), "Title");
    GArray<GString> items;
    EXPECT_EQ(meta.GetSeq(ns::kDC, "creator", items), kGOXMPFound);
    EXPECT_EQ(Items(items), (std::vector<std::string>{"Doe, John", "Roe"}));
    // A bag is no seq, and the other way round.
    EXPECT_EQ(meta.GetSeq(ns::kDC, "subject", items), kGOXMPWrongForm);
    EXPECT_EQ(meta.GetBag(ns::kDC, "creator", items), kGOXMPWrongForm);
    EXPECT_EQ(meta.GetBag(ns::kDC, "subject", items), kGOXMPFound);
    EXPECT_EQ(Items(items), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_EQ(meta.GetBag(ns::kDC, "nothing", items), kGOXMPAbsent);
    // A simple value is no alternative.
    EXPECT_EQ(meta.GetLangAltDefault(ns::kPDF, "Producer", title), kGOXMPWrongForm);

    EXPECT_TRUE(meta.DoesPropertyExist(ns::kDC, "subject"));
    EXPECT_TRUE(meta.DeleteProperty(ns::kDC, "subject"));
    EXPECT_FALSE(meta.DoesPropertyExist(ns::kDC, "subject"));
    // Deleting what is not there is no failure; an unknown schema is.
    EXPECT_TRUE(meta.DeleteProperty(ns::kDC, "subject"));
    // No test here registers this URI, so the toolkit does not know the schema. The prefix given
    // along with it does not help.
    const GOXMPNamespace unknown{"http://example.invalid/never/", "never:"};
    EXPECT_FALSE(meta.DeleteProperty(unknown, "x"));
    EXPECT_FALSE(meta.DoesPropertyExist(unknown, "x"));
    ExpectWellFormed(Serialized(meta));
}

// One buffer read property after property: an array copies out its empty
// value, so the text of the property read before does not stand for it.
TEST_F(GOXMPMetadataTest, ReadingAnArrayCopiesOutTheEmptyValue) {
    GOXMPMetadata meta;
    meta.SetText(ns::kPDF, "Producer", GString("Maker"));
    meta.SetSeq(ns::kDC, "creator", List({"Doe"}));
    meta.SetBag(ns::kDC, "subject", List({"k1"}));
    struct Case {
        const GOXMPNamespace& space;
        const char* name;
        GOXMPReadResult result;
        const char* after;  // what the buffer holds afterwards
    };
    const Case cases[] = {
        {ns::kDC, "creator", kGOXMPWrongForm, ""},
        {ns::kDC, "subject", kGOXMPWrongForm, ""},
        // Nothing to copy: the buffer stays.
        {ns::kPDF, "Copyright", kGOXMPAbsent, "Maker"},
        {ns::kPDF, "Producer[", kGOXMPWrongForm, "Maker"},
    };
    // Both buffers are filled with "Maker" again on every turn, so the traces of a failed read can
    // be seen: empty after an array, still "Maker" where there was nothing to copy. GetProperty
    // and GetText have to follow the same rule.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBuffer bytes;
        GString text;
        // These are assertions because the expected leftovers mean nothing unless both buffers
        // really hold "Maker" first.
        ASSERT_EQ(meta.GetProperty(ns::kPDF, "Producer", bytes), kGOXMPFound);
        ASSERT_EQ(meta.GetText(ns::kPDF, "Producer", text), kGOXMPFound);
        EXPECT_EQ(meta.GetProperty(c.space, c.name, bytes), c.result);
        EXPECT_EQ(Str(bytes), c.after);
        EXPECT_EQ(meta.GetText(c.space, c.name, text), c.result);
        EXPECT_EQ(GOXMPUtf8(text), c.after);
    }
}

// The table tells three codes apart: 1119004 for a text that is no PDF date, 1119503 for a
// namespace that is not registered, and 1119500 for a bad path or an empty URI. Single values and
// arrays report an unknown namespace alike.
TEST_F(GOXMPMetadataTest, WritersMapToolkitFailuresAndBadDates) {
    GOXMPMetadata meta;
    // This good date is what the first case tries to overwrite, and it has to be there unchanged
    // after the loop.
    meta.SetDate(ns::kXMP, "ModifyDate", GString("D:20240506070809Z"));
    const GOXMPNamespace unknown{"http://example.invalid/never/", "never:"};
    struct Case {
        const char* name;
        // Wrapping each write in a function delays it until CodeOf runs it and can catch what it
        // throws.
        std::function<void()> write;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"no PDF date", [&] { meta.SetDate(ns::kXMP, "ModifyDate", GString("yesterday")); }, 1119004},
        {"unknown schema", [&] { meta.SetText(unknown, "x", GString("v")); }, 1119503},
        {"unknown schema array", [&] { meta.SetBag(unknown, "x", List({"a"})); }, 1119503},
        {"bad path", [&] { meta.SetText(ns::kPDF, "a[", GString("v")); }, 1119500},
        {"empty URI", [&] { GOXMPMetadata::RegisterNamespace("", "e:"); }, 1119500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeOf(c.write), c.code);
    }
    // The failed date left the old one.
    GString date;
    EXPECT_EQ(meta.GetDate(ns::kXMP, "ModifyDate", date), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(date), "D:20240506070809Z");
    // An empty date text is now, in UTC.
    meta.SetDate(ns::kXMP, "MetadataDate", GString());
    EXPECT_EQ(meta.GetDate(ns::kXMP, "MetadataDate", date), kGOXMPFound);
    // The moment differs on every run, so only the shape is checked: "D:" is 2 characters, the
    // date and time are 14 digits, and the "Z" makes 17.
    EXPECT_EQ(GOXMPUtf8(date).size(), 17u);
    EXPECT_EQ(GOXMPUtf8(date).back(), 'Z');
}

TEST_F(GOXMPMetadataTest, ALanguageAlternativeBecomesOneDefaultItem) {
    GOXMPMetadata meta(GBuffer(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
        "<rdf:li xml:lang=\"de-DE\">Titel</rdf:li><rdf:li "
        "xml:lang=\"fr-FR\">Titre</rdf:li></rdf:Alt></dc:title>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>"));
    GString title;
    EXPECT_EQ(meta.GetLangAltDefault(ns::kDC, "title", title), kGOXMPFound);
    // Neither item is marked x-default, so the read falls back to the first one, the German title.
    EXPECT_EQ(GOXMPUtf8(title), "Titel");
    meta.SetLangAltDefault(ns::kDC, "title", GString("New"));
    // One walk over the property's nodes: one item, its language x-default.
    std::vector<std::string> paths;
    for (GOXMPPropertyIterator it(meta, GBuffer(ns::kDC.uri), false); it != GOXMPPropertyIterator::End();
         ++it)
        paths.push_back(Str(it->path) + "=" + Str(it->value));
    // The language is a qualifier of the item and gets a path of its own, so one item yields two
    // entries. If the French item had stayed, a dc:title[2] would show up here.
    EXPECT_EQ(paths, (std::vector<std::string>{"dc:title[1]=New", "dc:title[1]/?xml:lang=x-default"}));
}

TEST_F(GOXMPMetadataTest, APacketThatDoesNotParseIsRefusedAndTheOldOneStays) {
    GOXMPMetadata meta;
    Watcher watcher;
    meta.Attach(&watcher, 0);
    meta.SetText(ns::kPDF, "Producer", GString("kept"));
    // The toolkit would write the quoted URI into its packet as it is.
    const char* quotedURI =
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:e='http://example.invalid/a\"b/'><e:p>v</e:p></rdf:Description></rdf:RDF>";
    for (const char* bad :
         {"<not xmp", "plain text", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF>", quotedURI}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CodeOf([&] { meta.SetPacket(GBuffer(bad)); }), 1119500);
        GString producer;
        EXPECT_EQ(meta.GetText(ns::kPDF, "Producer", producer), kGOXMPFound);
        EXPECT_EQ(GOXMPUtf8(producer), "kept");
    }
    // The watcher was attached before SetText, so the empty list says two things: setting a
    // property sends no notice, and neither does a refused packet.
    EXPECT_TRUE(watcher.aspects.empty());
    // Nesting deeper than 512 elements is refused before the toolkit reads
    // it; arrays nest as deep when written again.
    // Three elements around count levels of three.
    auto nested = [](int levels) {
        std::string body;
        for (int i = 0; i < levels; ++i) body += "<e:s><rdf:Seq><rdf:li rdf:parseType='Resource'>";
        body += "<e:v>x</e:v>";
        for (int i = 0; i < levels; ++i) body += "</rdf:li></rdf:Seq></e:s>";
        return "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
               "rdf:about='' xmlns:e='http://example.invalid/e/'>" +
               body + "</rdf:Description></rdf:RDF>";
    };
    EXPECT_EQ(CodeOf([&] { meta.SetPacket(Buf(nested(170))); }), 1119500);
    GOXMPMetadata deep(Buf(nested(169)));
    EXPECT_TRUE(deep.DoesPropertyExist(GOXMPNamespace{"http://example.invalid/e/", "e:"}, "s"));
    // What was accepted also has to be readable from the object's own output, which puts an
    // x:xmpmeta element around the tree and so adds to the depth.
    GOXMPMetadata again(Buf(Serialized(deep)));
    EXPECT_TRUE(again.DoesPropertyExist(GOXMPNamespace{"http://example.invalid/e/", "e:"}, "s"));
    // An empty packet is the empty object; a good one replaces.
    meta.SetPacket(GBuffer());
    EXPECT_TRUE(meta.IsEmpty());
    meta.SetPacket(GBuffer("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
    // Both accepted packets sent aspect 10, the empty one included. The refused packet with 170
    // levels sent nothing, and deep and again are other objects that this watcher does not hear.
    EXPECT_EQ(watcher.aspects, (std::vector<int32_t>{10, 10}));
    // The watcher is declared after meta and therefore destroyed before it, so the link is ended
    // while both still exist.
    meta.Detach(&watcher);
}

TEST_F(GOXMPMetadataTest, SerialisingNotifiesFirstAndWritesTheWrapperAndPadding) {
    GOXMPMetadata meta;
    const std::string empty = Serialized(meta);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix. No byte may come before the packet header.
    EXPECT_EQ(empty.rfind("<?xpacket begin=", 0), 0u) << empty;
    // The "w" in the trailer marks the packet as writable in place, which is what the padding
    // before it is for.
    EXPECT_NE(empty.find("<?xpacket end=\"w\"?>"), std::string::npos);
    // 75 bytes of padding between the element and the trailer.
    const size_t element = empty.find("</x:xmpmeta>\n");
    ASSERT_NE(element, std::string::npos) << empty;
    // Counting starts after the line feed that follows the closing tag, so that line feed is not
    // one of the 75 bytes.
    const size_t padding = element + std::string("</x:xmpmeta>\n").size();
    EXPECT_EQ(empty.find("<?xpacket end"), padding + 75) << empty;
    ExpectWellFormed(empty);

    Watcher watcher;
    watcher.stamp = true;
    meta.Attach(&watcher, 0);
    // The property is set inside the notification, and it has to appear in the very packet being
    // made. That works only if observers are told before the tree is written out.
    const std::string stamped = Serialized(meta);
    EXPECT_NE(stamped.find("<pdf:Producer>watcher</pdf:Producer>"), std::string::npos) << stamped;
    ExpectWellFormed(stamped);
    // An observer's failure passes as raised.
    watcher.throwOnSerialize = true;
    // The stamp flag is still set, but Update throws first. The code expected is the observer's
    // own 4711, not one of the metadata codes.
    EXPECT_EQ(CodeOf([&] { Serialized(meta); }), 4711);
    meta.Detach(&watcher);
}

TEST_F(GOXMPMetadataTest, WritingIntoADocumentReportsEveryFailure) {
    GODocument document(1);
    GADoc& doc = document.GetGADoc();
    GOXMPMetadata meta;
    Watcher watcher;
    meta.Attach(&watcher, 0);
    meta.SetText(ns::kPDF, "Producer", GString("first"));
    meta.WriteToDocument(doc);
    // Attaching and setting the text sent nothing. The write alone sends 11 before the packet is
    // built and 12 afterwards, in this order.
    EXPECT_EQ(watcher.aspects, (std::vector<int32_t>{11, 12}));
    const GAObject written = doc.GetRoot().Get("Metadata");
    ASSERT_EQ(written.GetType(), kGAStreamType);
    const GADict dict = GAStream(written).GetDict();
    EXPECT_EQ(Str(dict.GetName("Type").GetBytes()), "Metadata");
    EXPECT_EQ(Str(dict.GetName("Subtype").GetBytes()), "XML");
    // Without a filter the packet lies in the file as plain text, where programs that do not parse
    // PDF can still find it.
    EXPECT_FALSE(dict.Has("Filter"));

    // A failing observer ends the write: the caller hears it, the catalog
    // keeps its stream and aspect 12 is not sent.
    watcher.aspects.clear();
    watcher.throwOnSerialize = true;
    meta.SetText(ns::kPDF, "Producer", GString("second"));
    EXPECT_EQ(CodeOf([&] { meta.WriteToDocument(doc); }), 4711);
    EXPECT_EQ(watcher.aspects, (std::vector<int32_t>{11}));
    // The entry has to be the stream of the first write. This is also why the object read below
    // answers "first", although meta already holds "second".
    EXPECT_EQ(GAObjectKey(doc.GetRoot().Get("Metadata")), GAObjectKey(written));
    meta.Detach(&watcher);

    // Read back into a new object.
    GOXMPMetadata reread;
    EXPECT_TRUE(reread.ReadFromDocument(doc));
    GString producer;
    EXPECT_EQ(reread.GetText(ns::kPDF, "Producer", producer), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(producer), "first");
    // No stream: false, and an empty packet.
    doc.GetRoot().Remove("Metadata");
    EXPECT_FALSE(reread.ReadFromDocument(doc));
    // The object still held "first" from the read before, so this shows that a failed read also
    // clears what was there.
    EXPECT_TRUE(reread.IsEmpty());
}

TEST_F(GOXMPMetadataTest, AnswersKeptForAWrittenPacketAreThoseOfItsParse) {
    // The two flags cover different questions: clean is about the whole packet and decides whether
    // an absent property can be answered, kept is about this one value. In every row a kept value
    // implies a clean packet.
    struct Case {
        const char* name;
        std::string value;
        // The bytes written read back as written.
        bool clean;
        // The value too: its answers are kept.
        bool kept;
    };
    const std::vector<Case> cases = {
        {"ISO date", "2024-05-06T10:00:00Z", true, true},
        {"date with zone", "2024-05-06T12:00:00+02:00", true, true},
        {"not a date", "soon", true, true},
        {"escaped text", "a < b & \"c\" > d", true, true},
        {"empty", "", true, true},
        // The toolkit keeps a space for it.
        {"control character", std::string("one\x01two"), true, true},
        {"surrounding space", " 2024-05-06T10:00:00Z", true, false},
        // Written as character references or normalised when read.
        {"line feed inside", "one\ntwo", false, false},
        {"carriage return", "one\rtwo", false, false},
        {"tab", "one\ttwo", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GODocument document(1);
        GADoc& doc = document.GetGADoc();
        GOXMPMetadata meta;
        // Both properties are named before the write, which is when their answers are taken. Only
        // MetadataDate gets a value; Producer stays unset so that the answer "absent" can be
        // checked too.
        meta.KeepWrittenAnswer(ns::kXMP, "MetadataDate");
        meta.KeepWrittenAnswer(ns::kPDF, "Producer");
        // The value goes in as raw text, not through SetDate, because most rows are no PDF date
        // and SetDate would throw. The explicit length comes from the string itself.
        meta.SetText(ns::kXMP, "MetadataDate", GBuffer(c.value.data(), static_cast<int>(c.value.size())));
        meta.WriteToDocument(doc);
        const GAObject entry = doc.GetRoot().Get("Metadata");
        // This second object parses the stream just written and supplies the reference: a kept
        // answer is right when it equals what this parse gives.
        GOXMPMetadata parsed;
        const bool parses = parsed.ReadFromDocument(doc) && !parsed.IsEmpty();
        // Each value is asked for once as text and once as a date. Where the text is no date, as
        // with "soon", the kept result still has to match the result of the parse, whatever that
        // is.
        for (bool date : {false, true}) {
            GOXMPReadResult result = kGOXMPWrongForm;
            GString value;
            ASSERT_EQ(meta.GetWrittenAnswer(entry, ns::kXMP, "MetadataDate", date, result, value), c.kept);
            if (!c.kept) continue;
            ASSERT_TRUE(parses);
            GString expected;
            EXPECT_EQ(result, date ? parsed.GetDate(ns::kXMP, "MetadataDate", expected)
                                   : parsed.GetText(ns::kXMP, "MetadataDate", expected));
            // The values are compared only when the property was found; otherwise the matching
            // result is all that counts.
            if (result == kGOXMPFound) {
                EXPECT_EQ(GOXMPUtf8(value), GOXMPUtf8(expected));
            }
        }
        // An absent kept property of a clean packet is absent; one not kept,
        // or another entry, has no answer.
        GOXMPReadResult result = kGOXMPFound;
        GString value;
        // Here clean decides, not kept. For " 2024-05-06T10:00:00Z" the date itself has no answer,
        // yet Producer is still known to be absent; for "one\ttwo" neither of them is answered.
        EXPECT_EQ(meta.GetWrittenAnswer(entry, ns::kPDF, "Producer", false, result, value), c.clean);
        if (c.clean) {
            EXPECT_EQ(result, kGOXMPAbsent);
        }
        // Creator was never passed to KeepWrittenAnswer, so there is no answer even when the
        // packet is clean.
        EXPECT_FALSE(meta.GetWrittenAnswer(entry, ns::kPDF, "Creator", false, result, value));
        // The catalog is given in place of the metadata stream, so even a kept property has to
        // stay without an answer.
        EXPECT_FALSE(meta.GetWrittenAnswer(doc.GetRoot(), ns::kXMP, "MetadataDate", false, result, value));
    }
}

TEST_F(GOXMPMetadataTest, KeptAnswersFollowTheStreamInTheCatalog) {
    GODocument document(1);
    GADoc& doc = document.GetGADoc();
    GOXMPMetadata meta;
    meta.KeepWrittenAnswer(ns::kXMP, "MetadataDate");
    meta.SetText(ns::kXMP, "MetadataDate", GString("2024-05-06T10:00:00Z"));
    meta.WriteToDocument(doc);
    const GAObject first = doc.GetRoot().Get("Metadata");
    GOXMPReadResult result = kGOXMPAbsent;
    GString value;
    // Changes after the write are not what the stream holds.
    meta.SetText(ns::kXMP, "MetadataDate", GString("2030-01-01T00:00:00Z"));
    // The fifth argument asks for the date form, so the packet's 2024-05-06T10:00:00Z comes back
    // as D:20240506100000Z. The value set for 2030 must not show.
    ASSERT_TRUE(meta.GetWrittenAnswer(first, ns::kXMP, "MetadataDate", true, result, value));
    EXPECT_EQ(GOXMPUtf8(value), "D:20240506100000Z");
    // A write that fails keeps the answers of the stream still there.
    Watcher watcher;
    watcher.throwOnSerialize = true;
    meta.Attach(&watcher, 0);
    EXPECT_EQ(CodeOf([&] { meta.WriteToDocument(doc); }), 4711);
    meta.Detach(&watcher);
    // At this point meta holds 2030 while the catalog still has the stream from 2024, so the
    // answer has to be the one of the stream.
    ASSERT_TRUE(
        meta.GetWrittenAnswer(doc.GetRoot().Get("Metadata"), ns::kXMP, "MetadataDate", true, result, value));
    EXPECT_EQ(GOXMPUtf8(value), "D:20240506100000Z");
    // The next write answers for its own stream only.
    meta.WriteToDocument(doc);
    EXPECT_FALSE(meta.GetWrittenAnswer(first, ns::kXMP, "MetadataDate", true, result, value));
    ASSERT_TRUE(
        meta.GetWrittenAnswer(doc.GetRoot().Get("Metadata"), ns::kXMP, "MetadataDate", true, result, value));
    EXPECT_EQ(GOXMPUtf8(value), "D:20300101000000Z");
    // A namespace the packet cannot carry back gives no answer.
    GOXMPMetadata::RegisterNamespace("http://example.com/a>b/", "odd:");
    meta.SetText(GOXMPNamespace{"http://example.com/a>b/", "odd:"}, "x", GString("y"));
    // MetadataDate has not changed since the last write, but its answer is lost all the same: one
    // namespace that does not read back spoils the answers for the whole packet.
    meta.WriteToDocument(doc);
    EXPECT_FALSE(
        meta.GetWrittenAnswer(doc.GetRoot().Get("Metadata"), ns::kXMP, "MetadataDate", true, result, value));
}

TEST_F(GOXMPMetadataTest, ADamagedMetadataStreamGivesAnEmptyObjectAndNoParse) {
    const std::string path = folder.Native("damaged.pdf");
    // The packet breaks off inside a tag. The stream's Length is computed from this text, so the
    // PDF around it is sound and the XMP alone is damaged.
    const std::string bad = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF";
    filetest::WriteFile(path,
                        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 3 0 R >>",
                                    "<< /Type /Pages /Kids [] /Count 0 >>",
                                    "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(bad.size()) +
                                        " >>\nstream\n" + bad + "\nendstream"}));
    GODocument doc(filetest::P(path));
    EXPECT_EQ(doc.Info().GetParsedXMPMetadata(), nullptr);
    EXPECT_FALSE(doc.Info().IsXMPAuthoritative());
    // The two accessors differ on a damaged packet: the parsed one gives null, while this one
    // hands out an object that is merely empty. A caller cannot tell from the pointer here that
    // the parse failed.
    GOXMPMetadata* shared = doc.GetXMPMetadata(false);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsEmpty());
}

TEST_F(GOXMPMetadataTest, WalksInTheThreeModes) {
    GOXMPMetadata meta;
    meta.SetSeq(ns::kDC, "creator", List({"A", "B", "C"}));
    // The iterator is passed by value, but a copy shares its walk, so the loop uses up the
    // caller's walk as well. Each call below therefore passes a new one.
    auto walk = [](GOXMPPropertyIterator it) {
        std::vector<std::string> seen;
        for (; it != GOXMPPropertyIterator::End(); ++it) seen.push_back(Str(it->path) + "=" + Str(it->value));
        return seen;
    };
    // Leaf nodes: the three items.
    EXPECT_EQ(walk(GOXMPPropertyIterator(meta, false)),
              (std::vector<std::string>{"dc:creator[1]=A", "dc:creator[2]=B", "dc:creator[3]=C"}));
    // Top level: the namespace (no name) and the array once.
    EXPECT_EQ(walk(GOXMPPropertyIterator(meta, true)), (std::vector<std::string>{"=", "creator="}));
    // Children of a namespace: its top-level properties.
    meta.SetText(ns::kDC, "format", GString("application/pdf"));
    EXPECT_EQ(walk(GOXMPPropertyIterator(meta, GBuffer(ns::kDC.uri), true)),
              (std::vector<std::string>{"dc:creator=", "dc:format=application/pdf"}));

    // Two positions of one walk differ; a copy shares the walk.
    GOXMPPropertyIterator first(meta, false);
    GOXMPPropertyIterator second = first;
    EXPECT_TRUE(first == second);
    // The increment moves the shared walk from item 1 to item 2; before keeps the old position and
    // so still equals first.
    GOXMPPropertyIterator before = second++;
    EXPECT_TRUE(before == first);
    EXPECT_FALSE(second == first);
    EXPECT_EQ(Str(second->path), "dc:creator[2]");
    // Although first stood on item 1, it goes to item 3: the shared walk had already been moved to
    // item 2 through second. Copies cannot be used to run through the tree independently.
    ++first;
    EXPECT_EQ(Str(first->path), "dc:creator[3]");
    // A walk outlives a replaced packet and sees the tree it started on.
    meta.SetPacket(GBuffer());
    // The object is empty by now, yet the walk continues from item 3 to dc:format, the last leaf
    // of the old tree, and then reaches the end.
    ++first;
    EXPECT_EQ(Str(first->path), "dc:format");
    ++first;
    EXPECT_TRUE(first == GOXMPPropertyIterator::End());
    EXPECT_TRUE(GOXMPPropertyIterator() == GOXMPPropertyIterator::End());
}

TEST_F(GOXMPMetadataTest, NamespacesAreLookedUpAndRegistered) {
    GBuffer text;
    EXPECT_TRUE(GOXMPMetadata::GetNamespacePrefix(ns::kDC.uri, text));
    EXPECT_EQ(Str(text), "dc:");
    // Prefixes are given and returned with their colon, as "dc:" above shows.
    EXPECT_TRUE(GOXMPMetadata::GetNamespaceURI("pdfvtid:", text));
    EXPECT_EQ(Str(text), ns::kPDFVT.uri);
    EXPECT_FALSE(GOXMPMetadata::GetNamespacePrefix("http://example.invalid/none/", text));
    EXPECT_FALSE(GOXMPMetadata::GetNamespaceURI("nosuchprefix", text));
    // Registration is static and outlasts any single object. This URI appears in no other test
    // here, so the prefix asked for is still free to be granted.
    EXPECT_TRUE(GOXMPMetadata::RegisterNamespace("http://example.invalid/vandrel-test/", "vtest:"));
    // A known URI keeps its prefix.
    EXPECT_FALSE(GOXMPMetadata::RegisterNamespace(ns::kDC.uri, "other:"));
    const GOXMPNamespace added{"http://example.invalid/vandrel-test/", "vtest:"};
    GOXMPMetadata meta;
    meta.SetText(added, "value", GString("v"));
    // The object was made after the registration, and its packet has to use the registered prefix
    // for the element.
    EXPECT_NE(Serialized(meta).find("<vtest:value>v</vtest:value>"), std::string::npos);
}

TEST_F(GOXMPMetadataTest, PacketsOfOtherWritersReadAsTheyDo) {
    if (!tooltest::RequireTool("exiftool") || !tooltest::RequireTool("gs")) return;
    // exiftool writes a packet file.
    const std::string made = folder.Native("exiftool.xmp");
    std::string out;
    // Giving the same tag twice adds a second list item. "B, C" is one creator with a comma in it,
    // which the sequence read below has to keep whole.
    ASSERT_TRUE(tooltest::RunTool("exiftool -q -o '" + made +
                                      "' -XMP-dc:Title='Ex Title' -XMP-dc:Creator=A '-XMP-dc:Creator=B, C' "
                                      "-XMP-dc:Subject=k1 -XMP-dc:Subject=k2 "
                                      "'-XMP-xmp:CreateDate=2024:05:06 07:08:09+02:00' "
                                      "'-XMP-xmp:ModifyDate=2024:05:06 00:00:00Z' -XMP-pdf:Producer=P 2>&1",
                                  out))
        << out;
    GOXMPMetadata meta;
    meta.SetPacket(Buf(filetest::ReadFile(made)));
    GString text;
    GArray<GString> items;
    EXPECT_EQ(meta.GetLangAltDefault(ns::kDC, "title", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "Ex Title");
    EXPECT_EQ(meta.GetSeq(ns::kDC, "creator", items), kGOXMPFound);
    EXPECT_EQ(Items(items), (std::vector<std::string>{"A", "B, C"}));
    EXPECT_EQ(meta.GetBag(ns::kDC, "subject", items), kGOXMPFound);
    EXPECT_EQ(Items(items), (std::vector<std::string>{"k1", "k2"}));
    // The date passes through three forms: exiftool takes 2024:05:06 07:08:09+02:00, the packet
    // holds it in ISO form, and GetDate returns the PDF form with the offset kept.
    EXPECT_EQ(meta.GetDate(ns::kXMP, "CreateDate", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "D:20240506070809+02'00'");
    EXPECT_EQ(meta.GetDate(ns::kXMP, "ModifyDate", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "D:20240506000000Z");
    EXPECT_EQ(meta.GetText(ns::kPDF, "Producer", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "P");

    // Our packet, written back, reads the same in exiftool.
    meta.SetDate(ns::kXMP, "MetadataDate", GString("D:20250101000000Z"));
    const std::string ours = folder.Native("ours.xmp");
    const std::string packet = Serialized(meta);
    ExpectWellFormed(packet);
    filetest::WriteFile(ours, packet);
    // exiftool joins list items with a comma and a space, so "A" and "B, C" print as "A, B, C".
    // This output does not show where the items divide; the sequence read above did.
    EXPECT_EQ(ExifTool("-XMP-dc:Creator", ours), "A, B, C");
    EXPECT_EQ(ExifTool("-XMP-dc:Title", ours), "Ex Title");
    EXPECT_EQ(ExifTool("-XMP-xmp:CreateDate", ours), "2024:05:06 07:08:09+02:00");
    EXPECT_EQ(ExifTool("-XMP-xmp:ModifyDate", ours), "2024:05:06 00:00:00Z");
    EXPECT_EQ(ExifTool("-XMP-xmp:MetadataDate", ours), "2025:01:01 00:00:00Z");

    // ghostscript's pdfmark writes the packet of a PDF file.
    const std::string ps = folder.Native("mark.ps");
    const std::string pdf = folder.Native("mark.pdf");
    // The page is needed as well as the pdfmark, so that pdfwrite has something to put out.
    filetest::WriteFile(
        ps,
        "[ /Title (Mark Title) /Author (Ann Ames) /Subject (Mark Subject) /Keywords (alpha, beta) "
        "/Creator (Mark Tool) /DOCINFO pdfmark\nshowpage\n");
    ASSERT_TRUE(tooltest::RunTool(
        "gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + pdf + "' '" + ps + "' 2>&1", out))
        << out;
    GODocument doc(filetest::P(pdf));
    GOXMPMetadata* shared = doc.GetXMPMetadata(false);
    ASSERT_NE(shared, nullptr);
    // The names in the Info dictionary and in XMP do not match one to one: Author becomes
    // dc:creator, Subject becomes dc:description rather than dc:subject, and Creator becomes
    // xmp:CreatorTool.
    EXPECT_EQ(shared->GetLangAltDefault(ns::kDC, "title", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "Mark Title");
    EXPECT_EQ(shared->GetSeq(ns::kDC, "creator", items), kGOXMPFound);
    EXPECT_EQ(Items(items), (std::vector<std::string>{"Ann Ames"}));
    EXPECT_EQ(shared->GetLangAltDefault(ns::kDC, "description", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "Mark Subject");
    EXPECT_EQ(shared->GetText(ns::kPDF, "Keywords", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "alpha, beta");
    EXPECT_EQ(shared->GetText(ns::kXMP, "CreatorTool", text), kGOXMPFound);
    EXPECT_EQ(GOXMPUtf8(text), "Mark Tool");
    EXPECT_EQ(shared->GetDate(ns::kXMP, "CreateDate", text), kGOXMPFound);
    GString infoDate;
    ASSERT_TRUE(doc.Info().GetInfoDictValue(GODocumentKey::kCreationDate, infoDate));
    // The same instant on both sides (ghostscript writes UTC in XMP).
    GDateValue xmpValue;
    GDateValue infoValue;
    // A result of zero would mean that the text was not read as a date, and comparing the two
    // values would then prove nothing.
    ASSERT_NE(xmpValue.FromPDFString(GBuffer(GOXMPUtf8(text).c_str())), 0);
    ASSERT_NE(infoValue.FromPDFString(GBuffer(GOXMPUtf8(infoDate).c_str())), 0);
    // The texts may differ in their zone, so the values are compared and not the strings: 12:00 at
    // +02'00' and 10:00 at Z are the same moment.
    EXPECT_EQ(xmpValue.Compare(infoValue), 0) << GOXMPUtf8(text) << " " << GOXMPUtf8(infoDate);
    ExpectWellFormed(Serialized(*shared));
}

// A save releases the document's shared XMP object; a host that kept it in a
// handle finds every use failing with 1000102, never freed memory, and the
// document reads its packet, as the save wrote it, into a new one.
TEST_F(GOXMPMetadataTest, TheSharedObjectKeptAcrossASaveAnswersReleased) {
    const std::string path = folder.Native("kept.pdf");
    filetest::WriteFile(
        path, ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    GODocument doc(filetest::P(path));
    // The handle owns a reference of its own, so the object stays alive when the document lets go
    // of it during the save.
    GRef<GOXMPMetadata> kept(doc.GetXMPMetadata(true));
    ASSERT_TRUE(kept);
    kept->SetText(ns::kXMP, "CreatorTool", GString("kept"));
    doc.Save(GADocSaveParams(0, filetest::P(folder.Native("kept-saved.pdf")), 0, 0));

    EXPECT_TRUE(kept->IsReleased());
    GString text;
    GBuffer bytes;
    // The calls are stored as functions and run after the save. Reading, writing, serialising and
    // even the plain query for emptiness all have to fail alike, so no use of the old object
    // passes quietly.
    const std::vector<std::pair<const char*, std::function<void()>>> uses = {
        {"read", [&] { kept->GetText(ns::kXMP, "CreatorTool", text); }},
        {"write", [&] { kept->SetText(ns::kXMP, "CreatorTool", GString("late")); }},
        {"serialise", [&] { kept->Serialize(bytes); }},
        {"empty", [&] { kept->IsEmpty(); }},
        {"toolkit object", [&] { kept->GetMeta(); }},
        {"into the document", [&] { kept->WriteToDocument(doc.GetGADoc()); }},
    };
    for (const auto& use : uses) EXPECT_EQ(CodeOf(use.second), GAExceptionCode::kNoDocument) << use.first;

    GOXMPMetadata* now = doc.GetXMPMetadata(false);
    ASSERT_NE(now, nullptr);
    // The handle still keeps the old object alive, so its address cannot have been given to the
    // new one, and different pointers really mean different objects.
    EXPECT_NE(now, kept.Get());
    EXPECT_FALSE(now->IsReleased());
    ASSERT_EQ(now->GetText(ns::kXMP, "CreatorTool", text), kGOXMPFound);
    // The text set before the save has made its way through the written packet, while "late",
    // tried on the released object, has left no trace.
    EXPECT_EQ(text, GString("kept"));
}

}  // namespace
