#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/core/GDateValue.h"
#include "base/io/GStringFileManager.h"
#include "presets/database/GfmMessages.h"
#include "presets/database/GxfXml.h"
#include "presets/database/GxfXmlPreset.h"
#include "support/FileTestSupport.h"
#include "support/SaveTargetSupport.h"
#include "support/ToolTestSupport.h"

using namespace presettest;
using filetest::P;

namespace {

// Makes a language current for a scope.
class LanguageScope {
public:
    explicit LanguageScope(const char* language) {
        GStringFileManager::GetLanguageTable(GString(language));  // a language needs a table to be current
        EXPECT_TRUE(GStringFileManager::SetCurrentLanguage(GString(language), previous)) << language;
    }
    ~LanguageScope() { GStringFileManager::SetCurrentLanguage(previous); }

private:
    GString previous;
};

std::string Head(const std::string& body, const std::string& root = "TestPreset") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " xmlns=\"urn:other\">" + body + "</" +
           root + ">\n";
}

void Read(TestPreset& preset, const std::string& text) {
    GxfXmlDocument document = GxfXmlReadMemory(Buf(text));
    preset.ReadFromXml(document.get());
}

std::vector<std::string> ChildNames(const std::string& path) {
    std::vector<std::string> names;
    GxfXmlDocument document = GxfXmlReadFile(P(path));
    if (!document) return names;
    for (xmlNodePtr child = xmlDocGetRootElement(document.get())->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) names.push_back(reinterpret_cast<const char*>(child->name));
    }
    return names;
}

class XmlPresetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    filetest::TempFolder folder{"/tmp", "xmlpreset"};
    LanguageScope english{"enUS"};
};

}  // namespace

TEST_F(XmlPresetTest, SavedFilesPassXmllintAndReadBackEqual) {
    TestPreset preset;
    {
        LanguageScope german("deDE");
        preset.SetName(
            Text("Pr\xC3\xBC"
                 "fen <&> \"A\""));
    }
    preset.SetDescription(Text("Line one\nline two \xE2\x82\xAC"));
    // Control characters never reach the file, nor bytes outside UTF-8.
    preset.payload = Text("bits\x01 and \x1F pieces\xFF");
    const std::string path = folder.Native("Proof.xml");
    preset.SaveToFile(P(path));

    const std::string text = filetest::ReadFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n  <Version>2</Version>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<Name xml:lang=\"de-DE\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<Description xml:lang=\"en-US\">"), std::string::npos) << text;
    EXPECT_EQ(ChildNames(path), (std::vector<std::string>{"Version", "Name", "Description", "Payload"}));
    if (tooltest::RequireTool("xmllint")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path + "' 2>&1", out)) << out;
        EXPECT_EQ(
            tooltest::RunCommand("xmllint --xpath 'count(/*/*[local-name()=\"Version\"])' '" + path + "'"),
            "1");
    }

    TestPreset back;
    back.LoadFromFile(P(path));
    ASSERT_TRUE(back.IsValid());
    EXPECT_TRUE(back.IsComplete());
    EXPECT_FALSE(back.IsModified());
    EXPECT_TRUE(GxfXml::SameLocalizedTexts(back.GetNames(), preset.GetNames()));
    EXPECT_TRUE(GxfXml::SameLocalizedTexts(back.GetDescriptions(), preset.GetDescriptions()));
    EXPECT_EQ(Utf8(back.payload), "bits\xEF\xBF\xBD and \xEF\xBF\xBD pieces\xEF\xBF\xBD");
    EXPECT_EQ(back.GetReadVersion(), 2);
}

TEST_F(XmlPresetTest, SavesReplaceTheFileWhole) {
    const std::string path = folder.Native("Proof.xml");
    filetest::WriteFile(path, "old content");
    class Failing : public TestPreset {
    protected:
        void WriteElements(xmlTextWriterPtr) override { throw GSimpleException(2450); }
    } failing;
    EXPECT_THROW(failing.SaveToFile(P(path)), GException);
    EXPECT_EQ(filetest::ReadFile(path), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Native()), {}), 1);
    TestPreset fine;
    EXPECT_THROW(fine.SaveToFile(P(path + "/below.xml")), GException);
    EXPECT_EQ(filetest::ReadFile(path), "old content");
}

// A file that cannot be written is the writer's failure at its path, with
// the system's reason after it; the missing folders are not made.
TEST_F(XmlPresetTest, SaveIntoAMissingFolderFailsAndMakesNoFolder) {
    TestPreset preset;
    const std::string path = folder.Native("missing/deeper/x.xml");
    try {
        preset.SaveToFile(P(path));
        ADD_FAILURE() << "no exception";
    } catch (const GCustomException& e) {
        EXPECT_EQ(e.GetCode(), 4500011);
        ASSERT_NE(e.GetCustomText(), nullptr);
        EXPECT_EQ(Utf8(*e.GetCustomText()), "Unexpected error while writing XML file at path '" + path +
                                                "': stat: No such file or directory");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Native("missing")));
}

// A pipe, a device or a link is written through, never replaced.
TEST_F(XmlPresetTest, SavesWriteThroughPipesDevicesAndLinks) {
    TestPreset preset;
    savetest::ExpectWritesThrough(folder.Native(), [&](const std::string& path) {
        try {
            preset.SaveToFile(P(path));
            return true;
        } catch (const GException&) {
            return false;
        }
    });
}

TEST_F(XmlPresetTest, Versions) {
    struct Case {
        const char* body;
        bool valid;
        bool complete;
        int32_t readVersion;
    };
    const Case cases[] = {
        {"<Version>2</Version>", true, true, 2},
        {"<Version>1</Version>", true, true, 1},
        {"<Version>2.1</Version>", true, false, 2},
        {"<Version>2.0</Version>", true, true, 2},
        {"<Version>3</Version>", false, false, 3},
        {"<Version>\n  2 \r\n</Version>", true, true, 2},
        {"<Version>0</Version>", false, false, 0},
        {"<Version>two</Version>", false, false, 0},
        {"<Version>99999999999999</Version>", false, false, INT32_MAX},
        {"<Name>x</Name>", false, false, 0},
        {"<Version>1</Version><Version>2.5</Version>", true, false, 2},
    };
    for (const Case& c : cases) {
        TestPreset preset;
        Read(preset, Head(c.body));
        EXPECT_EQ(preset.IsValid(), c.valid) << c.body;
        EXPECT_EQ(preset.IsComplete(), c.complete) << c.body;
        EXPECT_EQ(preset.GetReadVersion(), c.readVersion) << c.body;
        EXPECT_EQ(preset.GetVersion(), 2) << c.body;
        EXPECT_EQ(preset.IsNewerVersion(), c.readVersion > 2) << c.body;
    }
    TestPreset wrongRoot;
    Read(wrongRoot, Head("<Version>2</Version><Name>x</Name>", "VariableSet"));
    EXPECT_FALSE(wrongRoot.IsValid());
    EXPECT_TRUE(wrongRoot.GetNames().IsEmpty());
    TestPreset none;
    none.ReadFromXml(nullptr);
    EXPECT_FALSE(none.IsValid());
    TestPreset missing;
    missing.LoadFromFile(P(folder.Native("missing.xml")));
    EXPECT_FALSE(missing.IsValid());
    filetest::WriteFile(folder.Native("broken.xml"), "<TestPreset><Version>2</Version>");
    missing.LoadFromFile(P(folder.Native("broken.xml")));
    EXPECT_FALSE(missing.IsValid());
}

TEST_F(XmlPresetTest, BestMatchOfLocalisedTexts) {
    TestPreset preset;
    Read(preset, Head("<Version>2</Version><Name xml:lang=\"de-DE\">Deutsch</Name>"
                      "<Name xml:lang=\"en-US\">English</Name><Name>Neutral</Name>"));
    struct Case {
        const char* language;
        const char* name;
    };
    const Case cases[] = {{"frFR", "Neutral"}, {"deAT", "Deutsch"}, {"deDE", "Deutsch"},
                          {"enGB", "English"}, {"enUS", "English"}, {"jaJA", "Neutral"}};
    for (const Case& c : cases) {
        LanguageScope language(c.language);
        GString name;
        preset.GetName(name);
        EXPECT_EQ(Utf8(name), c.name) << c.language;
    }
    EXPECT_EQ(Utf8(GxfXml::FindLocalizedText(GxfLocalizedTextList(), GString("enUS"))), "");

    struct Score {
        const char* wanted;
        const char* tag;
        int32_t score;
    };
    const Score scores[] = {
        {"deAT", "de-AT", 8}, {"deAT", "DE-at", 8},  {"deAT", "de", 7},      {"deAT", "de-DE", 6},
        {"frFR", "en-US", 4}, {"frFR", "en", 3},     {"frFR", "en-GB", 2},   {"frFR", "", 5},
        {"frFR", "de-DE", 1}, {"fr-FR", "fr-FR", 8}, {"zhCN", "zh-Hans", 8}, {"enUS", "en--US", 8},
    };
    for (const Score& s : scores)
        EXPECT_EQ(GxfXml::ScoreLanguageTag(GString(s.wanted), GString(s.tag)), s.score)
            << s.wanted << " " << s.tag;
    struct Tag {
        const char* code;
        const char* tag;
    };
    const Tag tags[] = {{"enUS", "en-US"},  {"zhCN", "zh-Hans"}, {"zhTW", "zh-Hant"}, {"jaJA", "ja-JP"},
                        {"en-US", "en-US"}, {"eng", "eng"},      {"e-US", "e-US"},    {"", ""}};
    for (const Tag& t : tags) EXPECT_EQ(Utf8(GxfXml::MakeLanguageTag(GString(t.code))), t.tag) << t.code;
    // A tag met again replaces the text of its entry, in the entry's place.
    TestPreset again;
    Read(again, Head("<Version>2</Version><Name xml:lang=\"de-DE\">one</Name><Name>neutral</Name>"
                     "<Name xml:lang=\"de-DE\">two</Name>"));
    ASSERT_EQ(again.GetNames().GetCount(), 2);
    EXPECT_EQ(Utf8(again.GetNames()[0].text), "two");
    EXPECT_EQ(Utf8(again.GetNames()[1].text), "neutral");
    // Equal scores: the first entry wins.
    GxfLocalizedTextList twice;
    twice.Append(GxfLocalizedText{GString("en"), GString("first")});
    twice.Append(GxfLocalizedText{GString("en"), GString("second")});
    EXPECT_EQ(Utf8(GxfXml::FindLocalizedText(twice, GString("frFR"))), "first");
}

TEST_F(XmlPresetTest, NameIDsAndSetters) {
    GxfXmlLib::Initialize();
    TestPreset preset;
    Read(preset, Head("<Version>2</Version><NameID>1</NameID><Name>Kept</Name>"));
    GString name;
    preset.GetName(name);
    EXPECT_EQ(Utf8(name), "Kept");
    Read(preset, Head("<Version>2</Version><Name>Dropped</Name><NameID> 4500010 </NameID><Name>Late</Name>"
                      "<DescriptionID>4500011</DescriptionID>"));
    preset.GetName(name);
    EXPECT_EQ(Utf8(name), "Encountered unknown setting '%1' while reading settings file.");
    EXPECT_EQ(preset.GetNames().GetCount(), 1);
    GString description;
    preset.GetDescription(description);
    EXPECT_EQ(Utf8(description), "Unexpected error while writing XML file");

    Read(preset, Head("<Version>2</Version><Name xml:lang=\"de-DE\">Eins</Name><Name>Same</Name>"));
    EXPECT_FALSE(preset.IsModified());
    preset.SetName(GString("Same"));  // the current language's text: nothing changes
    EXPECT_FALSE(preset.IsModified());
    EXPECT_EQ(preset.GetNames().GetCount(), 2);
    preset.SetName(GString("New"));
    EXPECT_TRUE(preset.IsModified());
    ASSERT_EQ(preset.GetNames().GetCount(), 1);
    EXPECT_EQ(Utf8(preset.GetNames()[0].tag), "en-US");
    preset.SetVersion(1);
    EXPECT_EQ(preset.GetVersion(), 1);
    GxfXmlLib::Terminate();
}

TEST_F(XmlPresetTest, EveryChildReachesTheKind) {
    TestPreset preset;
    Read(preset, Head("<Version>2</Version>\n<!-- note -->\n<Payload>p</Payload><version>9</version>"));
    EXPECT_TRUE(preset.IsValid());
    EXPECT_EQ(preset.readLog, "text\ncomment\ntext\nPayload\nversion\n");
    EXPECT_EQ(Utf8(preset.payload), "p");
    preset.AddWarning(GString(""));
    GArray<GString> warnings;
    EXPECT_FALSE(preset.GetWarnings(warnings));
    EXPECT_TRUE(warnings.IsEmpty());
}

TEST_F(XmlPresetTest, ExternalEntitiesAndDTDsAreNeverRead) {
    const std::string secret = folder.Native("secret.txt");
    const std::string dtd = folder.Native("preset.dtd");
    filetest::WriteFile(secret, "SECRET-FILE");
    filetest::WriteFile(dtd, "<!ENTITY fromdtd \"SECRET-DTD\"><!ATTLIST Name extra CDATA \"SECRET-ATTR\">");
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE TestPreset SYSTEM \"" + dtd +
                             "\" [<!ENTITY ext SYSTEM \"file://" + secret +
                             "\"><!ENTITY inner \"inside\">]>\n<TestPreset><Version>2</Version>"
                             "<Name>a&ext;b&fromdtd;c&inner;</Name><Payload>&ext;</Payload></TestPreset>\n";
    const std::string path = folder.Native("evil.xml");
    filetest::WriteFile(path, text);
    // Whatever the process-wide defaults say.
    const int substitute = xmlSubstituteEntitiesDefault(1);
    const int loadDtd = xmlLoadExtDtdDefaultValue;
    xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    for (int pass = 0; pass < 2; ++pass) {
        TestPreset preset;
        if (pass == 0) {
            preset.LoadFromFile(P(path));
        } else {
            Read(preset, text);
        }
        GString name;
        preset.GetName(name);
        EXPECT_EQ(Utf8(name), "abcinside") << pass;
        EXPECT_EQ(Utf8(preset.payload), "") << pass;
        TestPreset copy;
        preset.SaveToFile(P(folder.Native("copy.xml")));
        EXPECT_EQ(filetest::ReadFile(folder.Native("copy.xml")).find("SECRET"), std::string::npos);
    }
    xmlSubstituteEntitiesDefault(substitute);
    xmlLoadExtDtdDefaultValue = loadDtd;
}

TEST_F(XmlPresetTest, NodeTextAndNames) {
    GxfXmlDocument document = GxfXmlReadMemory(
        Buf("<r><a> \t x\ny\r\n z \t</a><b><![CDATA[<raw>]]>&amp;&#65;<i>skipped</i>tail</b><c/></r>"));
    ASSERT_TRUE(document);
    xmlNodePtr a = xmlDocGetRootElement(document.get())->children;
    xmlNodePtr b = a->next;
    EXPECT_EQ(Utf8(GxfXmlNodeText(a, true)), "xy z");
    EXPECT_EQ(Utf8(GxfXmlNodeText(a, false)), " \t x\ny\n z \t");
    EXPECT_EQ(Utf8(GxfXmlNodeText(b, false)), "<raw>&Atail");
    EXPECT_EQ(Utf8(GxfXmlNodeText(b->next, true)), "");
    EXPECT_EQ(Utf8(GxfXmlNodeText(nullptr, true)), "");
    EXPECT_EQ(Utf8(GxfXmlNodeName(b)), "b");
    EXPECT_EQ(Utf8(GxfXmlNodeName(nullptr)), "");
    EXPECT_FALSE(GxfXmlReadMemory(Buf("<r>")));
}

TEST(GxfXml, EscapingDatesAndTags) {
    // How the text is held: UTF-8 bytes kept, ASCII bytes (as from a C
    // string), or UTF-16 units (two bytes each, host order).
    enum Form { kUtf8, kAscii, kUtf16 };
    const std::string fffd = "&#xfffd;";
    const std::string u = "\xEF\xBF\xBD";  // U+FFFD itself
    struct Case {
        std::string in;
        Form form;
        std::string escaped;
        std::string writable;  // what a text writer is given
    };
    auto units = [](std::initializer_list<uint16_t> list) {
        std::string bytes;
        for (uint16_t unit : list) bytes.append(reinterpret_cast<const char*>(&unit), 2);
        return bytes;
    };
    const Case cases[] = {
        // Characters XML 1.0 does not allow.
        {"a\x01"
         "b",
         kUtf8, "a&#x1;b", "a" + u + "b"},
        {std::string("a\0b", 3), kUtf8, "a&#x0;b", "a" + u + "b"},
        {"\x1F\x7F", kUtf8, "&#x1f;\x7F", u + "\x7F"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", kUtf8, "&#xfffe;&#xffff;", u + u},
        // Allowed, at the edges of the ranges, and markup (the writer's).
        {"t\tn\nr\r", kUtf8, "t\tn\nr\r", "t\tn\nr\r"},
        {"<&>", kUtf8, "<&>", "<&>"},
        {"\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD", kUtf8, "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD",
         "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", kUtf8,
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        // Bytes that begin no UTF-8 sequence: one reference each, and the
        // walk goes on with the next byte.
        {"x\xFFy", kUtf8, "x" + fffd + "y", "x" + u + "y"},
        {"x\xFFy", kAscii, "x" + fffd + "y", "x" + u + "y"},
        {"\xFF", kUtf8, fffd, u},
        {"\x80"
         "a",
         kUtf8, fffd + "a", u + "a"},           // a continuation byte
        {"a\xC3", kUtf8, "a" + fffd, "a" + u},  // cut short at the end
        {"\xE2\x82"
         "b",
         kUtf8, fffd + fffd + "b", u + u + "b"},  // cut short before a letter
        {"\xF0\x9F\x98"
         "\xC3\xA9",
         kUtf8, fffd + fffd + fffd + "\xC3\xA9", u + u + u + "\xC3\xA9"},
        {"\xC0\xAF", kUtf8, fffd + fffd, u + u},                                // overlong '/'
        {"\xE0\x80\xAF", kUtf8, fffd + fffd + fffd, u + u + u},                 // overlong '/'
        {"\xED\xA0\x80", kUtf8, fffd + fffd + fffd, u + u + u},                 // a surrogate
        {"\xF4\x90\x80\x80", kUtf8, fffd + fffd + fffd + fffd, u + u + u + u},  // above U+10FFFF
        {"\xC3\xA9", kAscii, "\xC3\xA9", "\xC3\xA9"},                           // ASCII bytes read as UTF-8
        // UTF-16 text: a lone surrogate is one reference.
        {units({'a', 0xD800, 'b'}), kUtf16, "a" + fffd + "b", "a" + u + "b"},
        {units({0xDC00, 0xD83D, 0xDE00, 0xD83D}), kUtf16, fffd + "\xF0\x9F\x98\x80" + fffd,
         u + "\xF0\x9F\x98\x80" + u},
        {units({'a', 1, 0xE9}), kUtf16, "a&#x1;\xC3\xA9", "a" + u + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const int length = static_cast<int>(c.in.size());
        GString text = c.form == kAscii   ? GString(GBuffer(c.in.data(), length))
                       : c.form == kUtf16 ? GString(c.in.data(), length, GEncoding::GetUnicode(), true)
                                          : GString(c.in.data(), length, GEncoding::GetUTF8(), true);
        EXPECT_EQ(Str(GxfXmlEscapeText(text)), c.escaped) << c.escaped;
        EXPECT_EQ(Str(GxfXmlWritableText(text)), c.writable) << c.escaped;
    }
    EXPECT_EQ(Str(GxfXmlDateTime(GDateValue(31, 1, 2024, 9, 8, 7, 0, 0, 0))), "2024-01-31T09:08:07");
    EXPECT_EQ(Str(GxfXmlDateTime(GDateValue(1, 12, 1999, 23, 0, 0, -1, 5, 30))), "1999-12-01T23:00:00-05:30");
    EXPECT_EQ(Str(GxfXmlDateTime(GDateValue(1, 12, 1999, 23, 0, 0, 1, 1, 0))), "1999-12-01T23:00:00+01:00");
    EXPECT_EQ(Str(GxfXmlLanguageTag(GString("zhTW"))), "zh-Hant");
    EXPECT_EQ(Str(GxfXmlLanguageTag(GString("frFR"))), "fr-FR");
}

TEST(GxfXml, SilencerPutsTheHandlersBack) {
    xmlGenericErrorFunc generic = xmlGenericError;
    xmlStructuredErrorFunc structured = xmlStructuredError;
    {
        GxfXmlErrorSilencer silencer;
        EXPECT_NE(xmlGenericError, generic);
        GxfXmlDocument bad(xmlReadMemory("<a>", 3, nullptr, nullptr, 0));  // says nothing
        EXPECT_FALSE(bad);
    }
    EXPECT_EQ(xmlGenericError, generic);
    EXPECT_EQ(xmlStructuredError, structured);
}

namespace {

int RefuseWrite(void*, const char*, int) { return -1; }
int CloseNothing(void*) { return 0; }

// A kind whose root name is longer than the writer's buffer, so the first
// write already reaches the refusing output.
class LongRoot : public TestPreset {
public:
    static std::string Name() { return std::string(9000, 'R'); }
};

}  // namespace

TEST(GxfXmlPresetWrite, HeaderFailureGivesTheWriteCodeWithTheReadText) {
    GxfXmlLib::Initialize();
    class Kind : public GxfXmlPreset {
    public:
        Kind() : GxfXmlPreset(GString(LongRoot::Name().c_str()), GString("urn:x"), 1) {}
        GFileType* GetFileType() const override { return nullptr; }
        int ended = 0;

    protected:
        void ReadElement(xmlNodePtr) override {}
        void WriteElements(xmlTextWriterPtr) override {}
        void EndWrite() override { ++ended; }
    } kind;
    xmlOutputBufferPtr output = xmlOutputBufferCreateIO(RefuseWrite, CloseNothing, nullptr, nullptr);
    ASSERT_NE(output, nullptr);
    xmlTextWriterPtr writer = xmlNewTextWriter(output);
    ASSERT_NE(writer, nullptr);
    GxfXmlErrorSilencer quiet;
    try {
        kind.WriteToXml(writer);
        ADD_FAILURE() << "no exception";
    } catch (const GCustomException& e) {
        EXPECT_EQ(e.GetCode(), 4500011);
        ASSERT_NE(e.GetCustomText(), nullptr);
        EXPECT_EQ(Utf8(*e.GetCustomText()),
                  "Unexpected error while reading XML file of type '" + LongRoot::Name() + "'.");
    }
    EXPECT_EQ(kind.ended, 1);
    xmlFreeTextWriter(writer);
    GxfXmlLib::Terminate();
}
