// Text encodings and file-system names: the legacy encodings against
// python3's codecs, the Mac Roman guess, detection and the sanitisers.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

#include "core/xml/TextEncodings.h"
#include "support/ToolTestSupport.h"

namespace {

QByteArray B(const char* bytes, int length = -1) {
    return QByteArray(bytes, length < 0 ? int(strlen(bytes)) : length);
}

std::string Hex(const QString& text) {
    std::ostringstream out;
    for (QChar c : text) out << std::hex << unsigned(c.unicode()) << ' ';
    return out.str();
}

// python3's reading of every input of the list, one line per input: the
// code points in hex, U+FFFD for what it cannot decode.
std::vector<std::string> PythonDecodes(const char* codec, const std::vector<QByteArray>& inputs) {
    QTemporaryDir dir;
    const std::string in = dir.filePath("in").toStdString();
    {
        std::ofstream file(in);
        for (const QByteArray& input : inputs) file << input.toHex().constData() << '\n';
    }
    const std::string script = std::string("import sys\n") + "for line in open(sys.argv[1]):\n" +
                               "    s = bytes.fromhex(line.strip()).decode('" + codec + "', 'replace')\n" +
                               "    print(''.join('%x ' % (u if u < 0x10000 else 0) for u in map(ord, s)))\n";
    std::ofstream(dir.filePath("p.py").toStdString()) << script;
    std::string out;
    if (!tooltest::RunTool("python3 " + dir.filePath("p.py").toStdString() + " " + in, out)) return {};
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<QByteArray> EverySingleByte() {
    std::vector<QByteArray> inputs;
    for (int b = 0; b < 256; ++b) inputs.push_back(QByteArray(1, char(b)));
    return inputs;
}

TEST(TextEncodingsTest, LegacyEncodingsAgreeWithPythonOverEveryByte) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    struct Case {
        const char* ours;
        const char* python;
    };
    for (const Case& c :
         {Case{"Apple Roman", "mac_roman"}, Case{"ISO-8859-1", "latin-1"}, Case{"CP437", "cp437"}}) {
        const std::vector<QByteArray> inputs = EverySingleByte();
        const std::vector<std::string> expected = PythonDecodes(c.python, inputs);
        ASSERT_EQ(expected.size(), inputs.size()) << c.python;
        for (size_t i = 0; i < inputs.size(); ++i) {
            const QString text = DecodeWithEncoding(c.ours, inputs[i].constData(), 1);
            EXPECT_EQ(Hex(text), expected[i]) << c.ours << " byte " << i;
            // Every character comes back to its byte.
            EXPECT_EQ(EncodeWithEncoding(c.ours, text), inputs[i]) << c.ours << " byte " << i;
        }
    }
    // Shift-JIS, over every single byte and every two-byte sequence, is the
    // converters' Windows form of it: python3's cp932, but with U+FFFD for
    // the bytes 80, A0 and FD to FF, which cp932 maps to U+0080 and private
    // characters. Whatever python3's plain shift_jis decodes, it decodes too.
    std::vector<QByteArray> inputs = EverySingleByte();
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            inputs.push_back(QByteArray(1, char(lead)) + char(trail));
    const std::vector<std::string> windows = PythonDecodes("cp932", inputs);
    const std::vector<std::string> plain = PythonDecodes("shift_jis", inputs);
    ASSERT_EQ(windows.size(), inputs.size());
    ASSERT_EQ(plain.size(), inputs.size());
    const QRegularExpression unmapped("(^| )(fffd|80|f8f[0-3]) ");
    int differ = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string ours = Hex(DecodeShiftJis(inputs[i]));
        const bool replaced = ours.find("fffd") != std::string::npos;
        const bool agrees =
            QString::fromStdString(windows[i]).contains(unmapped) ? replaced : ours == windows[i];
        const bool decodesPlain = plain[i].find("fffd") != std::string::npos || !replaced;
        if ((!agrees || !decodesPlain) && ++differ <= 20)
            ADD_FAILURE() << "Shift-JIS " << inputs[i].toHex().constData() << ": " << ours << " cp932 "
                          << windows[i] << " shift_jis " << plain[i];
    }
    EXPECT_EQ(differ, 0);
    // The round trip of a text in both directions.
    const QString kana = QString::fromUtf8("\xE3\x81\x82\xE3\x82\xA2\x7F\x1A");
    EXPECT_EQ(EncodeShiftJis(kana), B("\x82\xA0\x83\x41\x7F\x1A"));
    EXPECT_EQ(DecodeShiftJis(EncodeShiftJis(kana)), kana);
}

TEST(TextEncodingsTest, UnknownEncodingsGiveNullTextAndNoBytes) {
    EXPECT_TRUE(DecodeWithEncoding("no-such-encoding", "abc", 3).isNull());
    EXPECT_TRUE(DecodeWithEncoding("", "abc", 3).isNull());
    EXPECT_TRUE(EncodeWithEncoding("no-such-encoding", "abc").isEmpty());
    EXPECT_FALSE(IsValidEncoding("no-such-encoding", "abc"));
    // A known encoding gives an empty, not a null, text for no bytes.
    EXPECT_FALSE(DecodeAppleRoman(QByteArray()).isNull());
}

TEST(TextEncodingsTest, ValidityAndMarks) {
    EXPECT_TRUE(IsValidUtf8(B("caf\xC3\xA9")));
    for (const QByteArray& bad : {B("\xC3"), B("\xFF"), B("\xED\xA0\x80"), B("\xC0\xAF")})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad.toHex().constData();
    EXPECT_TRUE(IsValidEncoding("Shift-JIS", B("\x82\xA0")));
    EXPECT_FALSE(IsValidEncoding("Shift-JIS", B("\x82")));
    EXPECT_FALSE(HasUtf16Bom(B("\xFF")));
    EXPECT_TRUE(HasUtf16Bom(B("\xFE\xFF")));
    EXPECT_FALSE(HasUtf8Bom(B("\xEF\xBB")));
    EXPECT_TRUE(HasUtf8Bom(B("\xEF\xBB\xBF")));
    EXPECT_EQ(EncodeText(QString::fromUtf8("\xC3\xA9")), B("\xC3\xA9"));
    EXPECT_EQ(EncodeText("a", true), B("\xEF\xBB\xBF"
                                       "a"));
    EXPECT_EQ(EncodeUtf16("A").size(), 2);
}

TEST(TextEncodingsTest, MacRomanGuessAndDetection) {
    // 0x8E: 4 as Mac Roman, 3 as Latin-1.
    EXPECT_FALSE(LooksLikeMacRoman(B("\x8E")));
    EXPECT_TRUE(LooksLikeMacRoman(B("\x8E\x8E")));
    EXPECT_FALSE(LooksLikeMacRoman(QByteArray()));
    EXPECT_FALSE(LooksLikeMacRoman(B("plain")));

    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {B("\xFF\xFE"
           "A\0",
           4),
         "A"},
        {B("\xFE\xFF\0A", 4), "A"},
        {B("\xEF\xBB\xBF"
           "A"),
         "A"},
        {B("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9")},
        {B("\xE9"), QString(QChar(0xE9))},         // Latin-1
        {B("\x8E\x8E"), QString(2, QChar(0xE9))},  // Mac Roman
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeDetected(c.bytes), c.text) << c.bytes.toHex().constData();
    EXPECT_EQ(DecodeDetected("ab\0cd", -1), "ab");
    EXPECT_EQ(DecodeUtf16OrUtf8(B("\xEF\xBB\xBF"
                                  "x")),
              "x");
    EXPECT_EQ(DecodeUtf16OrUtf8(B("\xE9")), QString(QChar(0xFFFD)));
}

TEST(TextEncodingsTest, Sanitisers) {
    const QString e = QString(QChar(0xE9));  // precomposed
    const QString eDecomposed = QString("e") + QChar(0x301);
    EXPECT_EQ(SanitizeFileName("a\tb"), "a_b");
    EXPECT_EQ(SanitizeFileName(QString("x") + QChar(0xFFFD) + QChar(0xFFFC) + QChar(0x7F)), "x___");
    EXPECT_EQ(SanitizeFileName(e), eDecomposed);
    // Paths keep their composition on their way to the system.
    EXPECT_EQ(ToFileSystemName("Caf" + e), B("Caf\xC3\xA9"));
    EXPECT_EQ(ToFileSystemName("Caf" + eDecomposed), B("Cafe\xCC\x81"));
    EXPECT_EQ(ToFileSystemName("a\nb"), B("a_b"));

    EXPECT_EQ(SanitizeWindowsPath("\\\\?\\C:\\a?b*<>|\""), "\\\\?\\C:\\a_b_____");
    EXPECT_EQ(SanitizeWindowsPath("?a?"), "_a_");
    EXPECT_EQ(SanitizeWindowsPathComponent("a:b/c\\d"), "a_b_c_d");
    EXPECT_EQ(SanitizePathComponent("a:b/c\\d"), "a_b_c\\d");

    EXPECT_EQ(ReplaceLeadingDots("../x/.y"), "_./x/_y");
    EXPECT_EQ(ReplaceLeadingDots(".hidden"), "_hidden");
    EXPECT_EQ(ReplaceLeadingDots("/a//b.c"), "/a//b.c");
}

}  // namespace
