#include "core/fields/ScriptDeclarations.h"

#include <QFile>
#include <QRegularExpression>
#include <vector>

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
// it. Every lookup is a table built once from the right, so no position is
// scanned twice.
class LiteralScanner {
public:
    explicit LiteralScanner(const QString& text) : s(text), n(text.size()) {
        const size_t size = static_cast<size_t>(n) + 1;
        wordEnd.assign(size, 0);
        spaceEnd.assign(size, 0);
        lineEnd.assign(size, 0);
        commentEnd.assign(size, kNone);
        regexEnd.assign(size + 1, kNone);
        for (auto& close : closing) close.assign(size, kNone);
        wordEnd[n] = spaceEnd[n] = lineEnd[n] = n;
        for (qsizetype p = n - 1; p >= 0; --p) {
            const char16_t c = at(p);
            wordEnd[p] = IsWordChar(c) ? wordEnd[p + 1] : p;
            spaceEnd[p] = IsSpaceChar(c) ? spaceEnd[p + 1] : p;
            lineEnd[p] = c == u'\n' ? p : lineEnd[p + 1];
            commentEnd[p] = (c == u'*' && p + 1 < n && at(p + 1) == u'/') ? p + 2 : commentEnd[p + 1];
            for (int q = 0; q < 4; ++q)
                closing[q][p] = (c == kQuotes[q] && p >= 1 && at(p - 1) != u'\\') ? p : closing[q][p + 1];
            // The loop of "(?:\\.|[^/\n])*/" from p: an escape pair first,
            // then one plain character, then the closing slash, as a
            // backtracking matcher tries them.
            qsizetype end = kNone;
            if (c == u'\\' && p + 1 < n) end = regexEnd[p + 2];
            if (end == kNone && c != u'/' && c != u'\n') end = regexEnd[p + 1];
            if (end == kNone && c == u'/') end = p + 1;
            regexEnd[p] = end;
        }
    }

    QString strip() const {
        QString out;
        out.reserve(n);
        qsizetype i = 0;
        while (i < n) {
            const qsizetype end = matchAt(i);
            if (end == kNone) {
                out.append(s.at(i));
                ++i;
            } else {
                i = end;
            }
        }
        return out;
    }

private:
    static constexpr char16_t kQuotes[4] = {u'/', u'"', u'\'', u'`'};

    char16_t at(qsizetype p) const { return s.at(p).unicode(); }

    static int quoteIndex(char16_t c) {
        for (int q = 0; q < 4; ++q)
            if (kQuotes[q] == c) return q;
        return -1;
    }

    // The end of the match that starts at i, or kNone.
    qsizetype matchAt(qsizetype i) const {
        const char16_t c = at(i);
        const char16_t next = i + 1 < n ? at(i + 1) : u'\0';
        if (c == u'/' && next == u'*' && i + 2 <= n && commentEnd[i + 2] != kNone) return commentEnd[i + 2];
        const int q = quoteIndex(c);
        if (q > 0 && i + 1 < n && next == c) return i + 2;
        if (c == u'/' && i + 1 < n && next == u'/') return lineEnd[i + 2];
        if (q >= 0 && i + 2 <= n && closing[q][i + 2] != kNone) return closing[q][i + 2] + 1;
        if (c == u'/' && regexEnd[i + 1] != kNone) return regexEnd[i + 1];
        if (c == u'(') {
            const qsizetype end = divisionEnd(spaceEnd[i + 1]);
            if (end != kNone) {
                const qsizetype close = spaceEnd[end];
                if (close < n && at(close) == u')') return close + 1;
            }
        }
        return divisionEnd(i);
    }

    // "\w+\s*/\s*\w+" from p: the end of the second word, or kNone.
    qsizetype divisionEnd(qsizetype p) const {
        if (p >= n || wordEnd[p] == p) return kNone;
        const qsizetype slash = spaceEnd[wordEnd[p]];
        if (slash >= n || at(slash) != u'/') return kNone;
        const qsizetype word = spaceEnd[slash + 1];
        if (word >= n || wordEnd[word] == word) return kNone;
        return wordEnd[word];
    }

    const QString& s;
    const qsizetype n;
    std::vector<qsizetype> wordEnd;
    std::vector<qsizetype> spaceEnd;
    std::vector<qsizetype> lineEnd;
    std::vector<qsizetype> commentEnd;
    std::vector<qsizetype> regexEnd;
    std::vector<qsizetype> closing[4];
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
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QStringList entryPoints = GetEntryPointNames();
    QStringList found;
    for (const QString& name : FindDeclaredFunctions(text))
        if (entryPoints.contains(name)) found.append(name);
    return found;
}

}  // namespace MarloxSupportCommon
