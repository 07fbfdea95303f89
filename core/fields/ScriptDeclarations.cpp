#include "core/fields/ScriptDeclarations.h"

#include <QRegularExpression>
#include <vector>

#include "core/runtime/platform/BoundedFileRead.h"

namespace MarloxSupportCommon {

namespace {

constexpr qsizetype kNone = -1;

bool IsWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsSpaceChar(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The scan behind StripScriptLiterals. At each position it tries, in this
// order: a block comment, an empty string, a line comment, a quoted or
// slashed literal up to the next unescaped same character, a regular
// expression literal, a parenthesised division of two words and a division
// of two words; the first that matches is dropped and the scan goes on after
// it. The searches for a closing character only move forward (each keeps
// its last answer), so no part of the text is searched twice.
class LiteralScanner {
public:
    explicit LiteralScanner(const QString& text) : s(text.constData()), n(text.size()) {
        for (qsizetype& close : closing) close = kUnsearched;
    }

    QString strip() {
        QString out;
        out.reserve(n);
        qsizetype kept = 0;
        qsizetype i = 0;
        while (i < n) {
            const qsizetype end = matchAt(i);
            if (end == kNone) {
                ++i;
                continue;
            }
            out.append(s + kept, i - kept);
            kept = i = end;
        }
        out.append(s + kept, n - kept);
        return out;
    }

private:
    static constexpr char16_t kQuotes[4] = {u'/', u'"', u'\'', u'`'};
    static constexpr qsizetype kUnsearched = -2;

    char16_t at(qsizetype p) const { return s[p].unicode(); }

    static int quoteIndex(char16_t c) {
        for (int q = 0; q < 4; ++q)
            if (kQuotes[q] == c) return q;
        return -1;
    }

    // The first position from `from` on where the test holds, or n; the last
    // answer is kept in cursor and reused while it still lies ahead.
    template <typename Test>
    qsizetype forward(qsizetype& cursor, qsizetype from, Test test) const {
        if (cursor >= from) return cursor;
        qsizetype p = from;
        while (p < n && !test(p)) ++p;
        cursor = p;
        return p;
    }

    qsizetype closingQuote(int q, qsizetype from) {
        const char16_t quote = kQuotes[q];
        return forward(closing[q], from, [&](qsizetype p) { return at(p) == quote && at(p - 1) != u'\\'; });
    }
    qsizetype commentClose(qsizetype from) {
        return forward(commentEnd, from,
                       [&](qsizetype p) { return at(p) == u'*' && p + 1 < n && at(p + 1) == u'/'; });
    }
    qsizetype lineEnd(qsizetype from) {
        return forward(lineFeed, from, [&](qsizetype p) { return at(p) == u'\n'; });
    }

    qsizetype wordEnd(qsizetype p) const {
        while (p < n && IsWordChar(at(p))) ++p;
        return p;
    }
    qsizetype spaceEnd(qsizetype p) const {
        while (p < n && IsSpaceChar(at(p))) ++p;
        return p;
    }

    // The end of "(?:\\.|[^/\n])*/" from each position, as a backtracking
    // matcher finds it (an escape pair first, then one plain character, then
    // the closing slash), computed from the right once it is first needed.
    qsizetype regexLiteralEnd(qsizetype from) {
        if (regexEnd.empty() || from < regexFrom) {
            const qsizetype first = from;
            std::vector<qsizetype> ends(static_cast<size_t>(n - first) + 2, kNone);
            for (qsizetype p = n - 1; p >= first; --p) {
                const char16_t c = at(p);
                const auto end = [&](qsizetype q) { return ends[static_cast<size_t>(q - first)]; };
                qsizetype result = kNone;
                if (c == u'\\' && p + 1 < n) result = end(p + 2);
                if (result == kNone && c != u'/' && c != u'\n') result = end(p + 1);
                if (result == kNone && c == u'/') result = p + 1;
                ends[static_cast<size_t>(p - first)] = result;
            }
            regexEnd = std::move(ends);
            regexFrom = first;
        }
        return regexEnd[static_cast<size_t>(from - regexFrom)];
    }

    // "\w+\s*/\s*\w+" from p: the end of the second word, or kNone.
    qsizetype divisionEnd(qsizetype p) const {
        const qsizetype first = wordEnd(p);
        if (first == p) return kNone;
        const qsizetype slash = spaceEnd(first);
        if (slash >= n || at(slash) != u'/') return kNone;
        const qsizetype word = spaceEnd(slash + 1);
        const qsizetype second = wordEnd(word);
        return second == word ? kNone : second;
    }

    // The end of the match that starts at i, or kNone.
    qsizetype matchAt(qsizetype i) {
        const char16_t c = at(i);
        const char16_t next = i + 1 < n ? at(i + 1) : u'\0';
        const bool followsFailedWord = i == failedAt + 1 && IsWordChar(at(failedAt)) && IsWordChar(c);
        qsizetype end = kNone;
        const int q = quoteIndex(c);
        if (c == u'/' && next == u'*' && i + 2 <= n) {
            const qsizetype close = commentClose(i + 2);
            if (close < n) return close + 2;
        }
        if (q > 0 && next == c) return i + 2;
        if (c == u'/' && next == u'/') return lineEnd(i + 2);
        if (q >= 0 && i + 2 <= n) {
            const qsizetype close = closingQuote(q, i + 2);
            if (close < n) return close + 1;
        }
        if (c == u'/' && i + 1 <= n && (end = regexLiteralEnd(i + 1)) != kNone) return end;
        if (c == u'(') {
            const qsizetype division = divisionEnd(spaceEnd(i + 1));
            if (division != kNone) {
                const qsizetype close = spaceEnd(division);
                if (close < n && at(close) == u')') return close + 1;
            }
        }
        // Inside a word whose start found no division, none is found either.
        if (!followsFailedWord && (end = divisionEnd(i)) != kNone) return end;
        failedAt = i;
        return kNone;
    }

    const QChar* s;
    const qsizetype n;
    qsizetype closing[4];
    qsizetype commentEnd = kUnsearched;
    qsizetype lineFeed = kUnsearched;
    qsizetype failedAt = -2;
    std::vector<qsizetype> regexEnd;
    qsizetype regexFrom = 0;
};

}  // namespace

QStringList GetEntryPointNames() {
    static const QStringList names{
        QStringLiteral("timerFired"),
        QStringLiteral("jobArrived"),
        QStringLiteral("getLibraryForProperty"),
        QStringLiteral("getLibraryForConnectionProperty"),
        QStringLiteral("findExternalEditorPath"),
        QStringLiteral("validateProperties"),
        QStringLiteral("validateConnectionProperties"),
        QStringLiteral("httpRequestTriggeredSync"),
        QStringLiteral("httpRequestTriggeredAsync"),
        QStringLiteral("flowStopTriggered"),
        QStringLiteral("flowStartTriggered"),
        QStringLiteral("abort"),
    };
    return names;
}

QString StripScriptLiterals(const QString& script) { return LiteralScanner(script).strip(); }

QStringList FindDeclaredFunctions(const QString& script) {
    static const QRegularExpression declaration(QStringLiteral(R"(function[\s\n\r]+(\$?\w+)[\s\n\r]*\()"),
                                                QRegularExpression::MultilineOption);
    const QString cleaned = StripScriptLiterals(script);
    QStringList names;
    QRegularExpressionMatchIterator matches = declaration.globalMatch(cleaned);
    while (matches.hasNext()) names.append(matches.next().captured(1));
    return names;
}

QStringList FindScriptEntryPoints(const QString& path) {
    if (path.isEmpty()) return {};
    QByteArray bytes;
    if (!BoundedFileRead::Read(path, FileBounds::kScriptPart, bytes).isEmpty()) return {};
    const QString text = QString::fromUtf8(bytes);
    const QStringList entryPoints = GetEntryPointNames();
    QStringList found;
    for (const QString& name : FindDeclaredFunctions(text))
        if (entryPoints.contains(name)) found.append(name);
    return found;
}

}  // namespace MarloxSupportCommon
