/*
 * Checks the text form of dictionaries: a block of quoted key and value pairs, and a list document
 * of named blocks between two markers. Tables of inputs pin down what the parser accepts, what it
 * returns on bad input and which entries survive. Other tests fix the exact bytes written, send
 * documents through writer and reader in several encodings, and let Python decode or produce
 * UTF-16 as an independent party. The helpers build the stream chains and turn hash tables into
 * ordered maps for comparing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GText2BinStream.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using Pairs = std::map<std::string, std::string>;
using Dict = GHashMap<GBuffer, GString>;
using List = GHashMap<GBuffer, Dict>;
using Groups = std::map<std::string, Pairs>;

// Comparing UTF-8 bytes lets the expected values be plain byte strings, also for text outside
// ASCII.
std::string Utf8(const GString& text) {
    GBuffer bytes;
    text.ConvertTo(bytes, GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

std::string Str(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }
GBuffer Buf(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }

// A std::map orders its keys, so the result doesn't depend on the order in which ForEach visits
// the hash table.
Pairs PairsOf(const Dict& table) {
    Pairs out;
    table.ForEach([&out](const GBuffer& key, const GString& value) { out[Str(key)] = Utf8(value); });
    return out;
}

Groups GroupsOf(const List& list) {
    Groups out;
    list.ForEach([&out](const GBuffer& name, const Dict& table) { out[Str(name)] = PairsOf(table); });
    return out;
}

// Reads a block from bytes; rest gets what the block left unread.
bool ReadBlock(const std::string& bytes, Dict& table, std::string* rest = nullptr,
               GEncoding* encoding = nullptr) {
    GBuffer input = Buf(bytes);
    GMemoryInStream source(input);
    GBufferedInStreamDecorator buffered(source, GBufferedInStreamDecorator::kTextChunk);
    // Without an encoding the block is read as ASCII.
    GBin2TextStream in(buffered, encoding ? encoding : GEncoding::GetASCII());
    bool result = GDictText::ReadDict(in, table);
    if (rest) {
        GBuffer chunk;
        rest->clear();
        // Reads on through the text stream, not from source: the buffering has already taken whole
        // chunks out of source, far beyond the end of the block.
        while (in.Read(chunk, 4096) > 0)
            rest->append(chunk.GetData(), static_cast<size_t>(chunk.GetLength()));
    }
    return result;
}

bool ReadList(const std::string& bytes, List& list, GEncoding* encoding = nullptr) {
    GBuffer input = Buf(bytes);
    GMemoryInStream source(input);
    // The two markers are parameters of the reader, so they must match the ones WriteList passes.
    GDictBufferReader<GBuffer, GString> reader(list, GString("#BEGINPREFS"), GString("#ENDPREFS"));
    // A null encoding is passed on as it is; for UTF-16 the reader then goes by the byte-order
    // mark.
    return reader.Read(source, encoding);
}

std::string WriteBlock(const Dict& table, GEncoding* encoding) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    GText2BinStream out(sink, encoding);
    GDictText::WriteDict(out, table);
    // The copy is made while out still exists, so WriteDict must have sent everything to the sink
    // by the time it returns. The same holds for WriteList below.
    return Str(bytes);
}

std::string WriteList(const List& list, GEncoding* encoding) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    GText2BinStream out(sink, encoding);
    GDictText::WriteList(out, list, "#BEGINPREFS", "#ENDPREFS");
    return Str(bytes);
}

// Widens char by char, which is right for ASCII alone: where char is signed, bytes from 0x80 up
// would turn into wrong units.
std::u16string Units(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// UTF-16LE bytes with the byte-order mark.
std::string Utf16(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t u : text) {
        // Low byte first: '#', U+0023, becomes 23 00.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// The rules the table fixes: free space may stand before the block, before the first entry and
// before the end word, but an empty line between entries makes the read fail. Entries read before
// a failure stay in the table, while one whose value lacks its closing quote is not stored.
TEST(GDictText, BlocksReadAsTheGrammarSays) {
    struct Case {
        const char* name;
        std::string text;
        bool result;
        Pairs pairs;
    };
    const Case cases[] = {
        {"empty block", "#BEGINDICT\r#ENDDICT\r", true, {}},
        {"entries",
         "#BEGINDICT\r\"a\" \"1\"\r\"b\" \"two words\"\r#ENDDICT\r",
         true,
         {{"a", "1"}, {"b", "two words"}}},
        {"free space around", "\r\n  \t\n#BEGINDICT\n\n\n \t\"a\"\t \"1\"\n\n#ENDDICT", true, {{"a", "1"}}},
        {"LF and CR LF line ends",
         "#BEGINDICT\n\"a\" \"1\"\r\n\"b\" \"2\"\n#ENDDICT\n",
         true,
         {{"a", "1"}, {"b", "2"}}},
        {"empty line between entries",
         "#BEGINDICT\r\"a\" \"1\"\r\r\"b\" \"2\"\r#ENDDICT\r",
         false,
         {{"a", "1"}}},
        {"a word with '#' ends the block",
         "#BEGINDICT\r\"a\" \"1\"\r#other\r\"b\" \"2\"\r",
         true,
         {{"a", "1"}}},
        {"key without value", "#BEGINDICT\r\"a\" \"1\"\r\"b\"\r#ENDDICT\r", false, {{"a", "1"}}},
        {"unterminated value", "#BEGINDICT\r\"a\" \"1\r#ENDDICT\r", false, {}},
        {"unterminated key", "#BEGINDICT\r\"a", false, {}},
        {"end of input inside the block", "#BEGINDICT\r\"a\" \"1\"\r", false, {{"a", "1"}}},
        {"text after the value is dropped",
         "#BEGINDICT\r\"a\" \"1\" trailing \"x\"\r#ENDDICT\r",
         true,
         {{"a", "1"}}},
        {"a later key wins", "#BEGINDICT\r\"a\" \"1\"\r\"a\" \"2\"\r#ENDDICT\r", true, {{"a", "2"}}},
        {"escapes", "#BEGINDICT\r\"k\" \"\\\"\\'\\\\\\t\\n\\q\"\r#ENDDICT\r", true, {{"k", "\"'\\\t\r\\q"}}},
        {"not a block", "#BEGINPREFS\r\"a\" \"1\"\r", false, {}},
        {"nothing", "", false, {}},
        {"a line starting with other text",
         "#BEGINDICT\r\"a\" \"1\"\rx \"b\" \"2\"\r#ENDDICT\r",
         false,
         {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        Dict table;
        // Must be gone in each case, even for empty input: reading clears the table before it can
        // fail.
        table.Set(GBuffer("stale"), GString("x"));
        EXPECT_EQ(ReadBlock(c.text, table), c.result) << c.name;
        EXPECT_EQ(PairsOf(table), c.pairs) << c.name;
    }
}

TEST(GDictText, BlockStopsAfterItsEndLine) {
    Dict table;
    std::string rest;
    // The end word takes the remainder of its line with it, here " ignored" and the CR.
    EXPECT_TRUE(ReadBlock("#BEGINDICT\r\"a\" \"1\"\r#ENDDICT ignored\rnext line", table, &rest));
    EXPECT_EQ(rest, "next line");
}

TEST(GDictText, WrittenBlocksHaveTheirExactForm) {
    Dict table;
    table.Set(GBuffer("key"), GString("a\"b\\c\td"));
    // Quote, backslash and tab are each written as two characters, so the value stays on one line.
    EXPECT_EQ(WriteBlock(table, GEncoding::GetASCII()),
              "#BEGINDICT\r\"key\" \"a\\\"b\\\\c\\td\"\r#ENDDICT\r");
    Dict empty;
    EXPECT_EQ(WriteBlock(empty, GEncoding::GetASCII()), "#BEGINDICT\r#ENDDICT\r");
    // UTF-16: the mark, then little-endian units, every line ending in one CR.
    EXPECT_EQ(WriteBlock(empty, GEncoding::GetUnicode()), Utf16(Units("#BEGINDICT\r#ENDDICT\r")));
}

TEST(GDictText, LineBreaksInValuesComeBackAsOneCR) {
    // CR LF and LF CR count as one break, not two. The way back always gives CR, so a value with
    // LF doesn't return unchanged.
    const char* breaks[] = {"a\r\nb", "a\n\rb", "a\nb", "a\rb"};
    for (const char* value : breaks) {
        Dict table;
        table.Set(GBuffer("k"), GString(value));
        Dict back;
        EXPECT_TRUE(ReadBlock(WriteBlock(table, GEncoding::GetASCII()), back)) << value;
        EXPECT_EQ(PairsOf(back), (Pairs{{"k", "a\rb"}})) << value;
    }
}

TEST(GDictText, TextKeyedBlocksKeepNonASCIIKeys) {
    // With GString keys the text stays Unicode throughout. GBuffer keys hold ASCII bytes instead
    // and would lose the accented letter.
    GHashMap<GString, GString> table;
    GString key = GString::FromUTF8("cl\xC3\xA9");
    table.Set(key, GString::FromUTF8("\xE2\x82\xAC 5"));
    GBuffer bytes;
    {
        GMemoryOutStream sink(bytes);
        GText2BinStream out(sink, GEncoding::GetUnicode());
        GDictText::WriteDict(out, table);
    }
    GMemoryInStream source(bytes);
    GBufferedInStreamDecorator buffered(source, GBufferedInStreamDecorator::kTextChunk);
    // No encoding is named; the mark at the start of the bytes tells the stream that it is UTF-16.
    GBin2TextStream in(buffered, nullptr);
    GHashMap<GString, GString> back;
    ASSERT_TRUE(GDictText::ReadDict(in, back));
    ASSERT_EQ(back.GetCount(), 1);
    // Find gives null for a missing key, so this has to stop the test before the result is
    // dereferenced.
    ASSERT_NE(back.Find(key), nullptr);
    EXPECT_EQ(Utf8(*back.Find(key)), "\xE2\x82\xAC 5");
}

// The result and the groups are separate: true doesn't mean that the whole document was read. A
// name whose block is missing or fails ends the reading with success and drops that group and
// those after it, as "C" shows. A word with '#' that isn't the end marker gives false, yet the
// groups before it stay.
TEST(GDictText, ListDocumentsReadAsTheGrammarSays) {
    struct Case {
        const char* name;
        std::string text;
        bool result;
        Groups groups;
    };
    const std::string a = "\"A\"\r#BEGINDICT\r\"k\" \"1\"\r#ENDDICT\r";
    const std::string b = "\"B\"\r#BEGINDICT\r\"k\" \"2\"\r#ENDDICT\r";
    // In the two #note cases the word ends the block of "A" with k = 1. If "j" "2" follows, "j" is
    // taken for a name without a block, so the result is true. If #ENDDICT follows, it stands
    // where a name or #ENDPREFS is due, so the result is false. A repeated name replaces the whole
    // group: "A" ends up with j and without k.
    const Case cases[] = {
        {"two groups",
         "#BEGINPREFS\r\r" + a + "\r" + b + "\r#ENDPREFS\r",
         true,
         {{"A", {{"k", "1"}}}, {"B", {{"k", "2"}}}}},
        {"free space",
         "\n\n#BEGINPREFS " + a + b + "\n\n  #ENDPREFS",
         true,
         {{"A", {{"k", "1"}}}, {"B", {{"k", "2"}}}}},
        {"no end marker", "#BEGINPREFS\r" + a, true, {{"A", {{"k", "1"}}}}},
        {"another word at the end", "#BEGINPREFS\r" + a + "#ENDDICT\r", false, {{"A", {{"k", "1"}}}}},
        {"a failing block keeps the groups before it",
         "#BEGINPREFS\r" + a + "\"B\"\r#BEGINDICT\r\"k\"\r#ENDDICT\r" +
             "\"C\"\r#BEGINDICT\r#ENDDICT\r#ENDPREFS\r",
         true,
         {{"A", {{"k", "1"}}}}},
        {"a name without a block",
         "#BEGINPREFS\r" + a + "\"B\"\r\"k\" \"2\"\r#ENDPREFS\r",
         true,
         {{"A", {{"k", "1"}}}}},
        {"a name twice keeps its last block",
         "#BEGINPREFS\r" + a + "\"A\"\r#BEGINDICT\r\"j\" \"9\"\r#ENDDICT\r#ENDPREFS\r",
         true,
         {{"A", {{"j", "9"}}}}},
        {"an empty group reads as empty",
         "#BEGINPREFS\r\"E\"\r#BEGINDICT\r#ENDDICT\r#ENDPREFS\r",
         true,
         {{"E", {}}}},
        {"a '#' line inside a block ends it and the entry after it is taken for a name",
         "#BEGINPREFS\r\"A\"\r#BEGINDICT\r\"k\" \"1\"\r#note\r\"j\" \"2\"\r#ENDDICT\r#ENDPREFS\r",
         true,
         {{"A", {{"k", "1"}}}}},
        {"a '#' line inside a block and then its end marker",
         "#BEGINPREFS\r\"A\"\r#BEGINDICT\r\"k\" \"1\"\r#note\r#ENDDICT\r#ENDPREFS\r",
         false,
         {{"A", {{"k", "1"}}}}},
        {"no begin marker", a + "#ENDPREFS\r", false, {}},
        {"nothing", "", false, {}},
    };
    for (const Case& c : cases) {
        List list;
        // An old group must vanish too, also when the begin marker is missing.
        list.Set(GBuffer("stale"), Dict());
        EXPECT_EQ(ReadList(c.text, list), c.result) << c.name;
        EXPECT_EQ(GroupsOf(list), c.groups) << c.name;
    }
}

TEST(GDictText, ListDocumentsReadBackEqualInEveryEncoding) {
    List list;
    Dict general;
    general.Set(GBuffer("UnitV3"), GString("mm"));
    general.Set(GBuffer("Path"), GString::FromUTF8("/Users/j\xC3\xBCrgen/Caf\xC3\xA9 \"X\""));
    // The backslash at the end matters: written unescaped, it would turn the closing quote into
    // part of the value.
    general.Set(GBuffer("Lines"), GString("one\rtwo\tthree\\"));
    list.Set(GBuffer("General"), general);
    Dict sharing;
    sharing.Set(GBuffer("General"), GString("true"));
    list.Set(GBuffer("PrefSharing"), sharing);
    list.Set(GBuffer("Empty"), Dict());

    Groups expected = GroupsOf(list);
    expected.erase("Empty");  // groups without keys are not written
    struct Case {
        const char* name;
        GEncoding* writeIn;
        GEncoding* readWith;
    };
    // The first two cases write the same bytes. They differ in whether the reader has to find the
    // encoding itself or is told, with the mark present in both.
    const Case cases[] = {
        {"UTF-16, found by its mark", GEncoding::GetUnicode(), nullptr},
        {"UTF-16, named", GEncoding::GetUnicode(), GEncoding::GetUnicode()},
        {"UTF-8, named", GEncoding::GetUTF8(), GEncoding::GetUTF8()},
    };
    for (const Case& c : cases) {
        List back;
        EXPECT_TRUE(ReadList(WriteList(list, c.writeIn), back, c.readWith)) << c.name;
        EXPECT_EQ(GroupsOf(back), expected) << c.name;
    }
}

TEST(GDictText, EmptyDocumentHasThreeLines) {
    List empty;
    // The empty line after the begin marker is written even when no group follows.
    EXPECT_EQ(WriteList(empty, GEncoding::GetUnicode()), Utf16(Units("#BEGINPREFS\r\r#ENDPREFS\r")));
}

// The written bytes as an independent decoder reads them.
TEST(GDictText, PythonCodecsReadTheUTF16Document) {
    // An assertion, not a skip: without Python the test fails.
    ASSERT_TRUE(tooltest::HavePython());
    List list;
    Dict group;
    // The last character, four bytes in UTF-8, lies above U+FFFF, so the document must hold it as
    // a surrogate pair.
    group.Set(GBuffer("Name"), GString::FromUTF8("\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80"));
    list.Set(GBuffer("G"), group);
    filetest::TempFolder folder;
    const std::string path = folder.Native("doc.uprefs");
    filetest::WriteFile(path, WriteList(list, GEncoding::GetUnicode()));
    // The script checks the mark, decodes what follows it, insists that no LF occurs and shows
    // line ends as '|'. It prints the text as hex digits so that no console encoding can change it
    // on the way back.
    const std::string script =
        "import codecs,sys\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "assert b[:2]==codecs.BOM_UTF16_LE, b[:2]\n"
        "t=b[2:].decode('utf-16-le')\n"
        "assert '\\n' not in t\n"
        "print('|'.join(t.split('\\r')).encode('utf-8').hex())\n";
    filetest::WriteFile(folder.Native("check.py"), script);
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("python3 " + folder.Native("check.py") + " " + path, out)) << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    std::string decoded;
    // Two digits make one byte: "23" gives '#'.
    for (size_t i = 0; i + 1 < out.size(); i += 2)
        decoded += static_cast<char>(std::stoi(out.substr(i, 2), nullptr, 16));
    EXPECT_EQ(decoded,
              "#BEGINPREFS||\"G\"|#BEGINDICT|\"Name\" "
              "\"\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80\"|#ENDDICT||#ENDPREFS|");
}

// A document another program wrote with Python's UTF-16 codec (mark and
// all) reads as it should, whichever line ends it chose.
TEST(GDictText, ReadsADocumentPythonWrote) {
    ASSERT_TRUE(tooltest::HavePython());
    filetest::TempFolder folder;
    const std::string path = folder.Native("py.uprefs");
    // Mixes CR LF, LF and CR on purpose. Python's utf-16 codec puts a mark in front and uses the
    // byte order of the machine. After C++ and Python have removed their own escapes, the file
    // holds \"q\" inside the quoted value.
    const std::string script =
        "import sys\n"
        "t='#BEGINPREFS\\r\\n\\r\\n\"Gr\\u00fc\\u00dfe\"\\n#BEGINDICT\\r\"k\" \"\\u20ac "
        "\\\\\"q\\\\\"\"\\r#ENDDICT\\n#ENDPREFS\\n'\n"
        "open(sys.argv[1],'wb').write(t.encode('utf-16'))\n";
    filetest::WriteFile(folder.Native("write.py"), script);
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("python3 " + folder.Native("write.py") + " " + path, out)) << out;
    List list;
    GDictBufferReader<GBuffer, GString> reader(list, GString("#BEGINPREFS"), GString("#ENDPREFS"));
    // With a null encoding the mark decides how the file is read.
    EXPECT_TRUE(reader.ReadFile(filetest::P(path), nullptr));
    // Names are ASCII bytes: what ASCII lacks becomes the replacement character.
    EXPECT_EQ(GroupsOf(list), (Groups{{"Gr@@e", {{"k", "\xE2\x82\xAC \"q\""}}}}));
}

TEST(GDictText, MissingFileIsAnEmptyDocument) {
    filetest::TempFolder folder;
    List list;
    list.Set(GBuffer("stale"), Dict());
    GDictBufferReader<GBuffer, GString> reader(list, GString("#BEGINPREFS"), GString("#ENDPREFS"));
    // A file that doesn't exist counts as success, and the list is emptied as for a document
    // without groups.
    EXPECT_TRUE(reader.ReadFile(folder.Path("absent.uprefs"), nullptr));
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
