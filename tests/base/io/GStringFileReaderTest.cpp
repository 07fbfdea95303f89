#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../fuzz/StringFileFuzz.h"
#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GStringFileReader.h"
#include "support/FileTestSupport.h"

namespace {

using vandrelfuzz::CollectingStringFileReader;

std::string UTF8Of(const std::u16string& units) {
    GBuffer bytes = vandrelfuzz::FromUnits(units).ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), size_t(bytes.GetLength()));
}

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), size_t(bytes.GetLength()));
}

struct Row {
    std::string language;
    int32_t id;
    std::string text;
    bool operator==(const Row& other) const {
        return language == other.language && id == other.id && text == other.text;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.language << ", " << row.id << ", \"" << row.text << "\"}";
}

std::vector<Row> Parse(const std::string& bytes) {
    GBuffer input(bytes.data(), int(bytes.size()));
    GMemoryInStream source(input);
    CollectingStringFileReader reader;
    reader.Parse(source);
    std::vector<Row> rows;
    for (const auto& row : reader.rows) rows.push_back({UTF8Of(row.language), row.id, UTF8Of(row.text)});
    return rows;
}

std::string UTF16LE(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

std::string UTF16BE(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (char16_t u : text) {
        bytes += char(u >> 8);
        bytes += char(u & 0xFF);
    }
    return bytes;
}

struct Case {
    const char* name;
    std::string file;
    std::vector<Row> rows;
};

TEST(GStringFileReader, ReadsTheFormat) {
    const Case cases[] = {
        {"language names and Next, ids",
         "StringTable English WinAnsiEncoding\r String Next, \"a\"\r String Next, \"b\"\r String Next, "
         "\"c\"\r"
         "EndStringTable\r",
         {{"enUS", 1, "a"}, {"enUS", 2, "b"}, {"enUS", 3, "c"}}},
        {"Next, continues a number",
         "StringTable \"Neutral\" WinAnsiEncoding\n\tString\t10,\t\"ten\"\n\tString\tNext,\t\"eleven\"\n",
         {{"Neutral", 10, "ten"}, {"Neutral", 11, "eleven"}}},
        {"every table starts counting again",
         "StringTable French WinAnsiEncoding\r String 7, \"x\"\rEndStringTable\r"
         "StringTable German WinAnsiEncoding\r String Next, \"y\"\rEndStringTable\r",
         {{"frFR", 7, "x"}, {"deDE", 1, "y"}}},
        {"quoted lines continue a text",
         "StringTable enUS WinAnsiEncoding\r String 1, \"one \" // tail\r  \"two \"\r\t\"three\"\r String 2, "
         "\"x\"\r",
         {{"enUS", 1, "one two three"}, {"enUS", 2, "x"}}},
        {"escapes",
         "StringTable enUS WinAnsiEncoding\r String 1, \"a\\nb\\tc\\\"d\\\\e\\'f\\qg\"\r",
         {{"enUS", 1, "a\rb\tc\"d\\e'f\\qg"}}},
        {"a text runs over lines",
         "StringTable enUS WinAnsiEncoding\r String 1, \"a\rb\"\r",
         {{"enUS", 1, "a\rb"}}},
        {"blocks of the other platforms are skipped, nested ones whole",
         "StringTable enUS WinAnsiEncoding\r#ifdef EA_OS_LINUX\r String 1, \"linux\"\r#ifdef EA_OS_MACOSX\r"
         " String 2, \"nested\"\r#endif\r String 3, \"still linux\"\r#endif\r#ifdef EA_OS_MACOSX\r"
         " String 4, \"mac\"\r#endif\r#ifndef WIN\r String 5, \"not windows\"\r#endif\r",
         {{"enUS", 4, "mac"}, {"enUS", 5, "not windows"}}},
        {"an else ends the table until the next header",
         "StringTable enUS WinAnsiEncoding\r String 1, \"a\"\r#else\r String 2, \"lost\"\r"
         "StringTable deDE WinAnsiEncoding\r String 3, \"b\"\r",
         {{"enUS", 1, "a"}, {"deDE", 3, "b"}}},
        {"an id without a text stores an empty text, its word ends the table",
         "StringTable enUS WinAnsiEncoding\r String 12, word\r String 13, \"lost\"\r",
         {{"enUS", 12, ""}}},
        {"an unterminated text is dropped, earlier lines stay",
         "StringTable enUS WinAnsiEncoding\r String 1, \"kept\"\r \"lost",
         {{"enUS", 1, "kept"}}},
        {"comments",
         "StringTable enUS WinAnsiEncoding\r/* one\r two */String 1, \"a\"\r// String 2, \"no\"\r"
         "/**/ String 3, \"b\"\r */\r String 4, \"c\"\r",
         {{"enUS", 1, "a"}, {"enUS", 4, "c"}}},
        {"words before a header mean nothing",
         "String 1, \"no\" #ifdef X StringTable enUS WinAnsiEncoding rest of line\r String 2, \"yes\"\r",
         {{"enUS", 2, "yes"}}},
        {"signed and odd ids",
         "StringTable enUS WinAnsiEncoding\r String -5, \"m\"\r String x, \"z\"\r"
         " String 99999999999, \"big\"\r",
         {{"enUS", -5, "m"}, {"enUS", 0, "z"}, {"enUS", 2147483647, "big"}}},
        {"WinAnsi bytes",
         "StringTable enUS WinAnsiEncoding\r String 1, \"caf\xE9 \x80\"\r",
         {{"enUS", 1, "caf\xC3\xA9 \xE2\x82\xAC"}}},
        {"UTF-8 after its mark",
         "\xEF\xBB\xBFStringTable jaJA UTF8Encoding\n String 1, \"\xE6\x97\xA5\"\n",
         {{"jaJA", 1, "\xE6\x97\xA5"}}},
        {"UTF-16 after its mark",
         UTF16LE(u"StringTable zhCN UnicodeEncoding\r String 1, \"\u65E5\u672C \U0001F600\"\r"),
         {{"zhCN", 1, "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"}}},
        // An unnamed encoding keeps the file's decoding.
        {"UTF-16 with an unknown name",
         UTF16LE(u"StringTable enUS Unknown\r String 1, \"\u00E9\"\r"),
         {{"enUS", 1, "\xC3\xA9"}}},
        // A UTF-16 body under the name of a single-byte table, as older
        // writers put it.
        {"UTF-16 under a single-byte name",
         UTF16LE(u"StringTable jaJA ShiftJISEncoding\r String 1, \"\u65E5\"\r String 2, \"b\"\r"),
         {{"jaJA", 1, "\xE6\x97\xA5"}, {"jaJA", 2, "b"}}},
        {"UTF-16 big-endian",
         UTF16BE(u"StringTable xxXX UnicodeEncoding\r String 2, \"\u00E9\"\r"),
         {{"xxXX", 2, "\xC3\xA9"}}},
        {"empty", "", {}},
        {"a header at the end", "StringTable", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.file), c.rows) << c.name;
}

// Delivers its bytes, then fails: a disk error in the middle of a file.
class FailingStream : public GInStream {
public:
    explicit FailingStream(std::string bytes) : data(std::move(bytes)) {}
    std::unique_ptr<GInStream> Clone() const override { return nullptr; }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        if (delivered) throw GSimpleException(GExceptionCode::kReadFailed);
        delivered = true;
        int32_t n = std::min<int32_t>(max, int32_t(data.size()));
        out.Append(data.data(), n);
        return n;
    }
    void Reset() override { delivered = false; }

private:
    std::string data;
    bool delivered = false;
};

TEST(GStringFileReader, AReadErrorKeepsWhatCameBeforeIt) {
    // The reader looks a little ahead; the blanks keep the failure beyond that.
    FailingStream source(
        "StringTable enUS WinAnsiEncoding\r String 981501, \"first\"\r String 981502, \"second\"\r" +
        std::string(600, ' ') + " String 981503, \"cut");
    GStringFileReader reader(GPathName("/nowhere.lng"));
    try {
        reader.Parse(source);
        ADD_FAILURE() << "the read error was swallowed";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), GExceptionCode::kReadFailed);
    }
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(981501)), "first");
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(981502)), "second");
    EXPECT_TRUE(GStringFileManager::GetString(981503).IsEmpty());
}

TEST(GStringFileReader, FilesFillTheTablesOfTheirLanguages) {
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    filetest::WriteFile(folder.Native("a.lng"),
                        "StringTable English WinAnsiEncoding\r String 981601, \"english\"\rEndStringTable\r"
                        "StringTable svSE WinAnsiEncoding\r String 981601, \"svenska\"\rEndStringTable\r");
    GStringFileReader reader(folder.Path("a.lng"));
    reader.Parse();
    EXPECT_EQ(UTF8Of(reader.GetLanguage()), "svSE");
    GString text;
    EXPECT_TRUE(GStringFileManager::FindString(GString("svSE"), 981601, text));
    EXPECT_EQ(UTF8Of(text), "svenska");
    EXPECT_EQ(UTF8Of(GStringFileManager::GetString(981601)), "english");
    GStringFileManager::RemoveLanguage(GString("svSE"));

    GStringFileReader missing(folder.Path("missing.lng"));
    EXPECT_THROW(missing.Parse(), GException);
}

}  // namespace
