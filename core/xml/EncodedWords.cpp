/*
 * Decodes mail header words such as "=?utf-8?B?...?=" to text and builds Base64 ones from text. A
 * raw header goes through DecodeEncodedWords, which cuts out one word after the other, turns its
 * payload into bytes and those into text by the word's charset. Text that is already a QString
 * goes through FindEncodedWords first, and each match is then handed to that same decoder as
 * UTF-8. Nothing is kept between calls except the hex digit table, which is filled once and only
 * read afterwards.
 */
#include "core/xml/EncodedWords.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/xml/TextEncodings.h"

namespace {

constexpr unsigned char kNoDigit = 0xFF;
constexpr qsizetype kMaxWordBytes = 40;

const std::array<unsigned char, 256>& HexDigits() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> digits{};
        digits.fill(kNoDigit);
        for (int c = '0'; c <= '9'; ++c) digits[c] = static_cast<unsigned char>(c - '0');
        for (int c = 'A'; c <= 'F'; ++c) digits[c] = static_cast<unsigned char>(c - 'A' + 10);
        for (int c = 'a'; c <= 'f'; ++c) digits[c] = static_cast<unsigned char>(c - 'a' + 10);
        return digits;
    }();
    return table;
}

// Only U+0020 counts as a blank, so a run with a tab in it is kept; an empty text has nothing to
// keep and answers false.
bool HasNonBlank(const QString& text) {
    for (QChar c : text)
        if (c != u' ') return true;
    return false;
}

// Q text: "_" is a blank, "=XX" a byte; a lone "=" is malformed. A zero
// byte is consumed and dropped.
std::optional<QByteArray> DecodeQ(const QByteArray& text) {
    const auto& digits = HexDigits();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=') {
            // Both digits must exist before they are read: "=4" at the end of the text refuses the
            // word.
            if (i + 2 >= text.size()) return std::nullopt;
            const unsigned char high = digits[static_cast<unsigned char>(text[i + 1])];
            const unsigned char low = digits[static_cast<unsigned char>(text[i + 2])];
            if (high == kNoDigit || low == kNoDigit) return std::nullopt;
            // "=4A" gives 4 * 16 + 10 = 74, the letter J. A zero byte written as "=00" is added
            // here; only a literal one is dropped below.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c != '\0') {
            out += c;
        }
    }
    return out;
}

QString DecodeInCharset(const QByteArray& charset, const QByteArray& bytes) {
    if (charset.toLower().contains("ascii")) return QString::fromLatin1(bytes);
    QString text = DecodeWithEncoding(charset, bytes.constData(), static_cast<int>(bytes.size()));
    return text.isNull() ? QString::fromLatin1(bytes) : text;
}

// Where the lazy pattern "=\?.+?(\?|\*).+?\?.+?\?=" matches in a text, found
// in one pass: from each "=?" the earliest choice of every delimiter is the
// match whenever any is, and "." stops at a line feed. Tables of the next
// delimiter keep each start O(1).
std::vector<std::pair<qsizetype, qsizetype>> FindEncodedWords(const QString& text) {
    const qsizetype n = text.size();
    std::vector<std::pair<qsizetype, qsizetype>> found;
    if (n < 8) return found;
    std::vector<qsizetype> nextMark(n + 1, n), nextQuestion(n + 1, n), nextClose(n + 1, n),
        nextLine(n + 1, n);
    for (qsizetype i = n - 1; i >= 0; --i) {
        const QChar c = text[i];
        nextMark[i] = c == u'?' || c == u'*' ? i : nextMark[i + 1];
        nextQuestion[i] = c == u'?' ? i : nextQuestion[i + 1];
        nextClose[i] = c == u'?' && i + 1 < n && text[i + 1] == u'=' ? i : nextClose[i + 1];
        nextLine[i] = c == u'\n' ? i : nextLine[i + 1];
    }
    for (qsizetype s = 0; s + 1 < n;) {
        if (text[s] != u'=' || text[s + 1] != u'?') {
            ++s;
            continue;
        }
        // Each ".+?" takes at least one character, so each search begins one place past the
        // delimiter before it. In "=?a?Q?x?=" s is 0, mark 3, question 5 and close 7, which gives
        // the range 0 to 9. std::min keeps the index at n at most, where the tables hold n for
        // "not found".
        const qsizetype line = nextLine[s + 2];
        const qsizetype mark = nextMark[std::min(s + 3, n)];
        const qsizetype question = nextQuestion[std::min(mark + 2, n)];
        const qsizetype close = nextClose[std::min(question + 2, n)];
        // The whole match, its final "=" included, has to end before the next line feed.
        if (close < n && close + 2 <= line) {
            found.emplace_back(s, close + 2);
            s = close + 2;
        } else {
            ++s;
        }
    }
    return found;
}

}  // namespace

QString DecodeEncodedWords(const QByteArray& bytes, bool local8Bit) {
    if (bytes.isEmpty() || !bytes.contains("=?"))
        return local8Bit ? QString::fromLocal8Bit(bytes) : QString::fromUtf8(bytes);

    QByteArray work;
    work.reserve(bytes.size());
    // Folding can split a header over lines, so the line breaks go before the search; the input
    // stays as it was for the returns that give it back whole.
    for (char c : bytes)
        if (c != '\r' && c != '\n') work += c;

    QString result;
    qsizetype at = 0;  // the working copy is work.mid(at)
    for (;;) {
        const qsizetype start = work.indexOf("=?", at);
        if (start < 0) {
            if (at < work.size()) {
                const QString rest = QString::fromUtf8(work.constData() + at, work.size() - at);
                if (HasNonBlank(rest)) result += rest;
            }
            return result;
        }
        if (start > at) {
            const QString before = QString::fromUtf8(work.constData() + at, start - at);
            if (HasNonBlank(before)) result += before;
        }
        const qsizetype first = work.indexOf('?', start + 2);
        const qsizetype second = first < 0 ? -1 : work.indexOf('?', first + 1);
        // The search starts behind the second "?", or text that begins with an escape, as in
        // "?Q?=41?=", would close the word at once.
        const qsizetype close = second < 0 ? -1 : work.indexOf("?=", second + 1);
        if (close < 0) return QString::fromUtf8(bytes);

        const QByteArray word = work.mid(start, close + 2 - start);
        const qsizetype wordClose = close - start;
        bool quoted = true;
        qsizetype marker = word.indexOf("?Q?");
        if (marker < 0) marker = word.indexOf("?q?");
        if (marker < 0) {
            quoted = false;
            marker = word.indexOf("?B?");
            if (marker < 0) marker = word.indexOf("?b?");
        }
        if (marker < 0 || word.size() - marker < 4) return QString::fromUtf8(bytes);
        const QByteArray charset = word.mid(2, marker - 2);
        if (charset.isEmpty()) return QString::fromUtf8(bytes);
        const qsizetype textStart = marker + 3;
        // The marker may overlap the close: in "=?a?x?Q?=" it is found at 5, so the text would
        // start at 8, past the close at 7, and is taken as empty.
        const QByteArray encoded =
            textStart < wordClose ? word.mid(textStart, wordClose - textStart) : QByteArray();

        QByteArray decoded;
        if (quoted) {
            std::optional<QByteArray> q = DecodeQ(encoded);
            if (!q) return QString::fromUtf8(bytes);
            decoded = *q;
        } else {
            decoded = QByteArray::fromBase64(encoded);
        }
        result += DecodeInCharset(charset, decoded);
        at = close + 2;
    }
}

QString DecodeEncodedWordsInText(const QString& text) {
    const auto words = FindEncodedWords(text);
    if (words.empty()) return text;
    QString result;
    qsizetype at = 0;
    auto plain = [&](qsizetype end) {
        const QString piece = text.mid(at, end - at);
        if (HasNonBlank(piece)) result += piece;
    };
    for (const auto& [start, end] : words) {
        plain(start);
        // Only the one word is handed over, so a malformed one comes back as it stood and the
        // others are still decoded.
        result += DecodeEncodedWords(text.mid(start, end - start).toUtf8(), false);
        at = end;
    }
    plain(text.size());
    return result;
}

QByteArray EncodeWords(const QString& text, const QByteArray& charset) {
    QByteArray result;
    if (text.isEmpty()) return result;
    const bool utf8 = charset == "utf-8";
    QByteArray pending;
    auto flush = [&] {
        if (!result.isEmpty()) result += "\r\n ";
        result += "=?" + charset + "?B?" + pending.toBase64() + "?=";
        pending.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        const QByteArray bytes = utf8 ? character.toUtf8() : EncodeWithEncoding(charset, character);
        // Checked before the character is added, so it moves whole to the next word: 13 characters
        // of three bytes make 39, and the 14th would make 42. With nothing pending no word is
        // closed, which avoids an empty one.
        if (!pending.isEmpty() && pending.size() + bytes.size() > kMaxWordBytes) flush();
        pending += bytes;
    }
    // Runs even with nothing pending, so a text whose characters gave no bytes still yields one
    // word.
    flush();
    return result;
}
