#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/xml/EncodedWords.h"
#include "support/ToolTestSupport.h"

namespace {

QString Latin1(const char* text) { return QString::fromLatin1(text); }

TEST(EncodedWordsTest, DecodesRawHeaderValues) {
    struct Case {
        QByteArray input;
        QString expected;
    };
    const Case cases[] = {
        {"=?utf-8?B?SGk=?=", "Hi"},
        {"=?ISO-8859-1?Q?caf=E9?=", QString::fromUtf8("caf\xC3\xA9")},
        {"=?utf-8?q?a_b?=", "a b"},
        {"=?utf-8?Q?caf=c3=a9?=", QString::fromUtf8("caf\xC3\xA9")},
        // Blank-only runs between words go; other text stays.
        {"=?utf-8?B?SGk=?=   =?utf-8?B?SGk=?=", "HiHi"},
        {"=?utf-8?B?SGk=?= and =?utf-8?B?SGk=?=", "Hi and Hi"},
        {"Re: =?utf-8?Q?x?=", "Re: x"},
        // The header is unfolded first.
        {"=?utf-8?B?SG\r\n k=?=", "Hi"},
        {"=?us-ascii?Q?x=E9?=", Latin1("x\xE9")},
        {"=?no-such-charset?Q?x=E9?=", Latin1("x\xE9")},
        // Base64 skips what is outside its alphabet.
        {"=?utf-8?B?S!G k=?=", "Hi"},
        // Malformed words give back the whole input, CR and LF kept.
        {"=?utf-8?X?abc?=", "=?utf-8?X?abc?="},
        {"x =?utf-8?X?abc?=\r\n", "x =?utf-8?X?abc?=\r\n"},
        {"=?"
         "?Q?abc?=",
         "=?"
         "?Q?abc?="},
        {"=?utf-8?Q?a=Zb?=", "=?utf-8?Q?a=Zb?="},
        {"=?utf-8?Q?a=4?=", "=?utf-8?Q?a=4?="},
        {"=?utf-8?Q?abc", "=?utf-8?Q?abc"},
        {"=?utf-8?B?SGk=?= =?utf-8?Q?bad=?=", "=?utf-8?B?SGk=?= =?utf-8?Q?bad=?="},
        // A zero byte inside Q text is dropped.
        {QByteArray("=?utf-8?Q?a\0b?=", 15), "ab"},
        // Without "=?" the bytes are UTF-8, CR and LF kept.
        {"plain\r\ntext", "plain\r\ntext"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeEncodedWords(c.input, false), c.expected) << c.input.toStdString();

    EXPECT_EQ(DecodeEncodedWords(QByteArray("caf\xE9"), true), QString::fromLocal8Bit(QByteArray("caf\xE9")));
    EXPECT_EQ(DecodeEncodedWords(QByteArray("caf\xC3\xA9"), false), QString::fromUtf8("caf\xC3\xA9"));
}

// What the pattern "=\?.+?(\?|\*).+?\?.+?\?=" would make of a text, matched
// by Qt's regular expressions.
QString DecodeByPattern(const QString& text) {
    static const QRegularExpression pattern(R"(=\?.+?(\?|\*).+?\?.+?\?=)");
    QString result;
    qsizetype at = 0;
    bool any = false;
    auto plain = [&](qsizetype end) {
        const QString piece = text.mid(at, end - at);
        if (piece.contains(QRegularExpression("[^ ]"))) result += piece;
    };
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        any = true;
        plain(m.capturedStart());
        result += DecodeEncodedWords(m.captured().toUtf8(), false);
        at = m.capturedEnd();
    }
    if (!any) return text;
    plain(text.size());
    return result;
}

TEST(EncodedWordsTest, DecodesWordsInsideTextAsThePatternFindsThem) {
    const char* texts[] = {
        "no words here",
        "=?utf-8?B?SGk=?=",
        "Subject =?utf-8?Q?a_b?= tail",
        "=?utf-8?B?SGk=?=  =?utf-8?B?SGk=?=",
        "=?utf-8*en?Q?x?=",
        "=?utf-8?Q?x?= \n =?utf-8?Q?y?=",
        "=?utf\n-8?Q?x?=",
        "=?utf-8?Q?x\r?=",
        "=?=?=?=?=?",
        "=?a?b?c?=?d?e?=",
        "=?a?b?c?d?e?=",
        "=?a??b?c?=",
        "=?a*?b?c?=x=?q?Q?r?=",
        "=?utf-8?X?abc?= =?utf-8?B?SGk=?=",
        "  =?utf-8?B?SGk=?=  ",
        "=?a?b?"
        "?=?c?d?e?=",
    };
    for (const char* text : texts) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(DecodeEncodedWordsInText(t), DecodeByPattern(t)) << text;
    }
    EXPECT_EQ(DecodeEncodedWordsInText("Subject =?utf-8?Q?a_b?= tail"), "Subject a b tail");
    EXPECT_EQ(DecodeEncodedWordsInText("=?utf-8?B?SGk=?=  =?utf-8?B?SGk=?="), "HiHi");
}

TEST(EncodedWordsTest, EncodesBase64WordsOfAtMostFortyBytes) {
    EXPECT_EQ(EncodeWords("", "utf-8"), QByteArray());
    EXPECT_EQ(EncodeWords("Hi", "utf-8"), QByteArray("=?utf-8?B?SGk=?="));

    const QByteArray two = EncodeWords(QString(41, u'a'), "utf-8");
    const QList<QByteArray> words = two.split('\n');
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0], "=?utf-8?B?" + QByteArray(40, 'a').toBase64() + "?=\r");
    EXPECT_EQ(words[1], " =?utf-8?B?" + QByteArray("a").toBase64() + "?=");

    // 39 ASCII bytes and a four-byte character: the character opens the
    // second word whole.
    const QString astral = QString(39, u'x') + QString::fromUcs4(U"\U0001F600");
    const QByteArray split = EncodeWords(astral, "utf-8");
    EXPECT_EQ(split, "=?utf-8?B?" + QByteArray(39, 'x').toBase64() + "?=\r\n =?utf-8?B?" +
                         QByteArray("\xF0\x9F\x98\x80").toBase64() + "?=");
    EXPECT_EQ(DecodeEncodedWords(split, false), astral);

    EXPECT_EQ(EncodeWords(Latin1("caf\xE9"), "ISO-8859-1"),
              "=?ISO-8859-1?B?" + QByteArray("caf\xE9").toBase64() + "?=");
    EXPECT_EQ(EncodeWords("abc", "no-such-charset"), QByteArray("=?no-such-charset?B?"
                                                                "?="));
}

TEST(EncodedWordsTest, AgreesWithPythonsEmailHeaders) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is not installed");
    const QList<QByteArray> words = {
        "=?utf-8?B?SGk=?=",     "=?ISO-8859-1?Q?caf=E9?=", "=?utf-8?q?a_b?=",       "=?utf-8?Q?=E2=82=AC_5?=",
        "=?iso-8859-2?Q?=B1?=", "=?windows-1252?B?gA==?=", "=?koi8-r?B?8NLJ18XU?=", "=?utf-8?b?w7xiZXI=?="};
    const QString texts[] = {QString::fromUtf8("\xC3\xBC"
                                               "ber alles"),
                             QString(100, u'z'),
                             QString::fromUcs4(U"\U0001F600 \u00E9t\u00E9 \u4E2D\u6587") + QString(30, u'q'),
                             "plain"};
    QJsonArray input;
    for (const QByteArray& w : words) input.append(QString::fromLatin1(w));
    for (const QString& t : texts) input.append(QString::fromLatin1(EncodeWords(t, "utf-8")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile json(dir.filePath("in.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(input).toJson());
    json.close();
    QFile script(dir.filePath("decode.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "import json, sys\n"
        "from email.header import decode_header\n"
        "out = []\n"
        "for h in json.load(open(sys.argv[1])):\n"
        "    out.append(''.join(b.decode(c or 'ascii') if isinstance(b, bytes) else b\n"
        "                       for b, c in decode_header(h)))\n"
        "sys.stdout.write(json.dumps(out))\n");
    script.close();
    std::string out;
    if (!tooltest::RunTool(
            "python3 '" + script.fileName().toStdString() + "' '" + json.fileName().toStdString() + "'", out))
        TOOLTEST_ORACLE_UNAVAILABLE("python3 could not decode the headers");
    const QJsonArray decoded = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
    ASSERT_EQ(decoded.size(), input.size());
    int i = 0;
    for (const QByteArray& w : words) {
        EXPECT_EQ(DecodeEncodedWords(w, false), decoded[i].toString()) << w.toStdString();
        ++i;
    }
    for (const QString& t : texts) {
        EXPECT_EQ(decoded[i].toString(), t);
        ++i;
    }
}

}  // namespace
