#pragma once

// The body of the fuzz target for encoded words: the bytes are decoded as a
// raw header and as a text; their text encoded as words must decode back to
// itself, and short texts must split into words as the regular expression
// does. Shared with the test that replays its seeds. Answers false when an
// invariant breaks.

#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/xml/EncodedWords.h"

namespace vandrelfuzz {

inline bool HasNonBlankText(const QString& text) {
    for (QChar c : text)
        if (c != u' ') return true;
    return false;
}

// What the expression "=\?.+?(\?|\*).+?\?.+?\?=" makes of a text.
inline QString DecodeByExpression(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(=\?.+?(\?|\*).+?\?.+?\?=)"));
    QString result;
    qsizetype at = 0;
    bool any = false;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        any = true;
        const QString before = text.mid(at, m.capturedStart() - at);
        if (HasNonBlankText(before)) result += before;
        result += DecodeEncodedWords(m.captured().toUtf8(), false);
        at = m.capturedEnd();
    }
    if (!any) return text;
    const QString rest = text.mid(at);
    if (HasNonBlankText(rest)) result += rest;
    return result;
}

inline bool FuzzEncodedWords(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    DecodeEncodedWords(bytes, false);
    DecodeEncodedWords(bytes, true);
    const QString text = QString::fromUtf8(bytes);
    const QString inText = DecodeEncodedWordsInText(text);
    // The expression backtracks cubically; short texts only.
    if (text.size() <= 32 && inText != DecodeByExpression(text)) return false;
    if (!text.isEmpty() && DecodeEncodedWords(EncodeWords(text, "utf-8"), false) != text) return false;
    return true;
}

}  // namespace vandrelfuzz
