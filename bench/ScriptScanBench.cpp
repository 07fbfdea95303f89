// The declaration scan of a generated 200 KB script (functions, comments,
// strings, regular expressions and divisions): the library's linear scanner
// beside the same cleaning pattern run through QRegularExpression, the form
// a user would write, each followed by the same declaration search.
#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QString>

#include "core/fields/ScriptDeclarations.h"

namespace {

// Each round declares one real function, stepN. The names oldN, in a comment, and fakeN, in a
// string, are decoys that a search of the uncleaned text would also return.
QString Script() {
    QString text;
    // The size is checked between whole blocks, so the text ends with a complete function,
    // slightly past 204,800 characters.
    for (int i = 0; text.size() < 200 * 1024; ++i) {
        const QString n = QString::number(i);
        text += "// helper " + n + " (see function old" + n + "())\n";
        text += "function step" + n + "(job, s) {\n";
        text += "    /* the ratio of pages, not sheets */ var r = pages / sheets;\n";
        text += "    var name = \"job_" + n + ".pdf\", tag = 'a\\'b', t = `t" + n + "`;\n";
        text += "    if (/^[a-z]+\\/x/.test(name)) { s.log(\"function fake" + n + "()\"); }\n";
        text += "    return (r / 2) + count / total;\n}\n";
    }
    return text;
}

// Empty literals need their own alternative ahead of the general one, which wants a character
// before the closing delimiter and would run from "" on to the next quote. That character may not
// be a backslash, so 'a\'b' goes as one literal.
const QRegularExpression& Pattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:\/\*.*?\*\/)|(?:(["'`])\1)|(?:\/\/.*?$)|(?:([/"'`]).*?[^\\]\2))"
                       R"(|(?:\/(?:\\.|[^\/\n])*\/)|(?:\(\s*\w+\s*\/\s*\w+\s*\))|(?:\w+\s*\/\s*\w+))"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
    return pattern;
}

QStringList Declarations(const QString& cleaned) {
    static const QRegularExpression declaration(QStringLiteral(R"(function[\s\n\r]+(\$?\w+)[\s\n\r]*\()"),
                                                QRegularExpression::MultilineOption);
    QStringList names;
    QRegularExpressionMatchIterator it = declaration.globalMatch(cleaned);
    while (it.hasNext()) names.append(it.next().captured(1));
    return names;
}

void BM_LibraryScan(benchmark::State& state) {
    const QString script = Script();
    for (auto _ : state) benchmark::DoNotOptimize(MarloxSupportCommon::FindDeclaredFunctions(script));
    // QString holds UTF-16, two bytes a character: 204,800 characters count as 409,600 bytes.
    state.SetBytesProcessed(state.iterations() * script.size() * 2);
}
BENCHMARK(BM_LibraryScan)->Unit(benchmark::kMillisecond);

void BM_RegularExpression(benchmark::State& state) {
    const QString script = Script();
    // Compared once, untimed; a difference in names or their order skips the loop below.
    if (Declarations(QString(script).remove(Pattern())) != MarloxSupportCommon::FindDeclaredFunctions(script))
        state.SkipWithError("the two scans disagree");
    // remove() edits in place, so each iteration cleans a fresh copy, and that copying is timed
    // too.
    for (auto _ : state) benchmark::DoNotOptimize(Declarations(QString(script).remove(Pattern())));
    state.SetBytesProcessed(state.iterations() * script.size() * 2);
}
BENCHMARK(BM_RegularExpression)->Unit(benchmark::kMillisecond);

}  // namespace
