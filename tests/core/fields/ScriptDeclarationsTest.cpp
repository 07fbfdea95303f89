// The entry-point list and the declaration scan of scripts.
#include <gtest/gtest.h>

#include "../../../fuzz/ScriptPackageFuzzEntries.h"
#include "core/fields/ScriptDeclarations.h"
#include "support/FileTestSupport.h"

namespace {

namespace M = MarloxSupportCommon;
using filetest::TempFolder;
using filetest::WriteFile;

TEST(ScriptDeclarationsTest, TwelveEntryPointsInOrder) {
    const QStringList expected{"timerFired",
                               "jobArrived",
                               "getLibraryForProperty",
                               "getLibraryForConnectionProperty",
                               "findExternalEditorPath",
                               "validateProperties",
                               "validateConnectionProperties",
                               "httpRequestTriggeredSync",
                               "httpRequestTriggeredAsync",
                               "flowStopTriggered",
                               "flowStartTriggered",
                               "abort"};
    EXPECT_EQ(M::GetEntryPointNames(), expected);
}

TEST(ScriptDeclarationsTest, DeclaredFunctionsOutsideCommentsAndLiterals) {
    struct Case {
        const char* script;
        QStringList names;
    };
    const Case cases[] = {
        {"function jobArrived(job) {}\nfunction $prepare () {}", {"jobArrived", "$prepare"}},
        {"/* function hidden() {} */ function shown() {}", {"shown"}},
        {"// function hidden() {}\nfunction shown() {}", {"shown"}},
        {"var s = \"function hidden() {}\"; function shown() {}", {"shown"}},
        {"var s = 'function hidden()'; var t = `function also()`;", {}},
        {"var r = /function hidden\\(/; function shown\n\r\t(a) {}", {"shown"}},
        {"function twice() {} function twice() {}", {"twice", "twice"}},
        {"functionfoo() {} function  (x) {}", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::FindDeclaredFunctions(QString::fromUtf8(c.script)), c.names) << c.script;
}

// The scan stands for the literal pattern: on short texts both must agree,
// also where the pattern's heuristics drop more than a literal.
TEST(ScriptDeclarationsTest, ScanAgreesWithThePattern) {
    const char* texts[] = {
        "",         "\"\"",      "\"a\"",     "\"\\\"a\"", "'a\\'b'c'", "/* a */b", "/* open", "// x\ny",
        "a/b",      "( a / b )", "(a/b",      "a / b / c", "/\\/",      "/a\\/",    "/a\n/b/", "x = y/z;",
        "`t`x`",    "\"\n\"",    "//",        "/**/",      "/*/",       "'",        "\\'a'",   "/[/]/g",
        "//a\r\nb", "(x/ y) z",  "f(a/b, c)", "\"\\\\\"",  "/\\\\/x/",  "é/ü",      "𝄞/a/𝄞",
    };
    for (const char* text : texts) {
        const QString s = QString::fromUtf8(text);
        EXPECT_EQ(M::StripScriptLiterals(s), vandrelfuzz::StripWithPattern(s)) << text;
    }
}

// Runs of quotes, slashes and backslashes that make the pattern backtrack
// without bound stay linear in the scan.
TEST(ScriptDeclarationsTest, LongHostileTextsScanQuickly) {
    const QString texts[] = {
        QStringLiteral("/") + QString(200000, u'\\') + QStringLiteral("\n"),
        QString(200000, u'a'),
        QString(100000, u'"') + QStringLiteral("x"),
        QStringLiteral("(a") + QString(200000, u' '),
        QString(100000, u'/') + QString(100000, u'*'),
    };
    for (const QString& text : texts) EXPECT_LE(M::StripScriptLiterals(text).size(), text.size());
}

TEST(ScriptDeclarationsTest, EntryPointsOfAScriptFile) {
    TempFolder tmp;
    WriteFile(tmp.Native("main.js"),
              "function prepare() {}\nfunction timerFired(s) {}\n// function jobArrived(s, j) {}\n"
              "function JobArrived() {}\nfunction abort() {}\nfunction caf\xc3\xa9() {}\n");
    EXPECT_EQ(M::FindScriptEntryPoints(QString::fromStdString(tmp.Native("main.js"))),
              (QStringList{"timerFired", "abort"}));
    EXPECT_TRUE(M::FindScriptEntryPoints(QString()).isEmpty());
    EXPECT_TRUE(M::FindScriptEntryPoints(QString::fromStdString(tmp.Native("missing.js"))).isEmpty());
    EXPECT_TRUE(M::FindScriptEntryPoints(QString::fromStdString(tmp.Native(""))).isEmpty());
}

}  // namespace
