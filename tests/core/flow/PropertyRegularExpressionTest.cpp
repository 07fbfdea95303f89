/*
 * Turns property text into regular expressions and checks both the result and the warnings on the
 * way. migrateRegExpPattern fills in the missing lower bound of quantifiers such as {,3}, wraps
 * the text in anchors and logs a warning for each quantifier it rewrites; makeRegularExpression
 * first takes off a /.../i marker, then builds on the same migration. The warnings land in a host
 * message log that threads share, and taking the messages empties it. A test must therefore read
 * the log right after the calls it wants to judge, and the fixture drains it before each test
 * starts.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <thread>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "core/flow/PropertyRegularExpression.h"

using MXCore::makeRegularExpression;
using MXCore::migrateRegExpPattern;

namespace {

class PropertyRegularExpressionTest : public testing::Test {
protected:
    void SetUp() override { testhost::TakeHostMessages(); }

    // The quantifiers named by the warnings since the last call, in the
    // order they were logged.
    static std::vector<QString> WarnedQuantifiers() {
        std::vector<QString> quantifiers;
        for (const MXCore::LogMessage& message : testhost::TakeHostMessages()) {
            EXPECT_EQ(message.severity, MXCore::Severity::Warning);
            // The quantifier is the text between the first two single quotes, so start is the
            // index just after the opening one. This relies on the message quoting the quantifier
            // before the pattern. Without any quote, start is 0 and the length -1, which mid()
            // takes as the whole text, so the comparison fails and shows the message.
            const qsizetype start = message.operation.indexOf(u'\'') + 1;
            quantifiers.push_back(
                message.operation.mid(start, message.operation.indexOf(u'\'', start) - start));
        }
        return quantifiers;
    }
};

// The non-capturing group keeps an alternation within both anchors: \Aa|b\z would accept "ax",
// while \A(?:a|b)\z accepts just "a" or "b".
QString Anchored(const QString& body) { return QStringLiteral("\\A(?:") + body + QStringLiteral(")\\z"); }

TEST_F(PropertyRegularExpressionTest, RewritesEveryEmptyLowerBoundAndWarnsLastFirst) {
    // The warned lists run from right to left, the order of logging: x{,2}y{,5} reports {,5}
    // before {,2}. A quantifier counts when digits and a closing brace follow the comma directly,
    // which is why {,}, {,x}, {,12 and { ,3} stay as they are.
    const struct {
        const char* pattern;
        const char* migrated;
        std::vector<QString> warned;
    } cases[] = {
        {"a{,3}", "a{0,3}", {"{,3}"}},
        {"x{,2}y{,5}", "x{0,2}y{0,5}", {"{,5}", "{,2}"}},
        {"{,1}{,22}{,333}", "{0,1}{0,22}{0,333}", {"{,333}", "{,22}", "{,1}"}},
        {"{{,1}}", "{{0,1}}", {"{,1}"}},
        {"[0-9]{,12}x", "[0-9]{0,12}x", {"{,12}"}},
        // Nothing to migrate: valid or not, the text only gains its anchors.
        {"abc", "abc", {}},
        {"{2,5}{3}", "{2,5}{3}", {}},
        {"{,}{,x}{,12", "{,}{,x}{,12", {}},
        {"{ ,3}", "{ ,3}", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(migrateRegExpPattern(c.pattern, QString()), Anchored(c.migrated)) << c.pattern;
        // Reading the log also empties it, so the next case starts without the warnings of this
        // one.
        EXPECT_EQ(WarnedQuantifiers(), c.warned) << c.pattern;
    }
}

TEST_F(PropertyRegularExpressionTest, WarningNamesThePropertyOnlyWhenGiven) {
    const QString tail = QStringLiteral(
        " for compatibility; legacy apps will continue using the corrected value; update the property to "
        "stop warnings, while Node.js apps/scripts require a manual update.");
    // Two quantifiers here and one in the next call make the three messages expected below.
    migrateRegExpPattern("x{,2}y{,5}", "IncludeMask");
    migrateRegExpPattern("x{,2}", QString());
    const auto got = testhost::TakeHostMessages();
    // Stops the test on a wrong count, as the lines below index up to got[2].
    ASSERT_EQ(got.size(), 3u);
    // The pattern in the message is always the one passed in, not the
    // partly rewritten one.
    EXPECT_EQ(got[0].operation,
              QStringLiteral("Regular Expression Migration Required: Invalid quantifier '{,5}' "
                             "found in pattern 'x{,2}y{,5}' (property 'IncludeMask'). "
                             "Replace with '{0,5}'") +
                  tail);
    EXPECT_EQ(got[1].operation,
              QStringLiteral("Regular Expression Migration Required: Invalid quantifier '{,2}' "
                             "found in pattern 'x{,2}y{,5}' (property 'IncludeMask'). "
                             "Replace with '{0,2}'") +
                  tail);
    const QList<QString> named{"RegEx Migration", "Qt6.3 Compatibility", "Property: IncludeMask"};
    EXPECT_EQ(got[0].arguments, named);
    EXPECT_EQ(got[1].arguments, named);
    EXPECT_EQ(got[2].operation,
              QStringLiteral("Regular Expression Migration Required: Invalid quantifier '{,2}' "
                             "found in pattern 'x{,2}'. Replace with '{0,2}'") +
                  tail);
    // Without a property name the third argument is left out, not passed as an empty "Property: "
    // entry.
    EXPECT_EQ(got[2].arguments, (QList<QString>{"RegEx Migration", "Qt6.3 Compatibility"}));
    for (const auto& message : got) EXPECT_EQ(message.severity, MXCore::Severity::Warning);
}

TEST_F(PropertyRegularExpressionTest, PlaceholdersInThePatternStayAsTheyAre) {
    // Text built with chained QString::arg() calls would have the %1 in an inserted pattern filled
    // by the next argument. The pattern and the name both carry such markers to show that they
    // come through unchanged.
    migrateRegExpPattern("%1%2{,4}%4", "Mask %3");
    const auto got = testhost::TakeHostMessages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(
        got[0].operation.contains("in pattern '%1%2{,4}%4' (property 'Mask %3'). Replace with '{0,4}'"))
        << got[0].operation.toStdString();
    // value(2) gives an empty string when the list is too short, so a missing entry fails the
    // comparison and does not end the run.
    EXPECT_EQ(got[0].arguments.value(2), QStringLiteral("Property: Mask %3"));
}

TEST_F(PropertyRegularExpressionTest, WarnsAgainEachTime) {
    // The same pattern and property go in three times; no record of earlier warnings holds back
    // the repeats.
    for (int i = 0; i < 3; ++i) migrateRegExpPattern("a{,3}", "SkipTheseFolders");
    EXPECT_EQ(WarnedQuantifiers().size(), 3u);
}

TEST_F(PropertyRegularExpressionTest, CaseMarkerAndAnchoring) {
    // pattern is the text expected between the anchors, so "/REPORT/i" leaves REPORT but
    // "/report/" keeps its slashes. missesWholeText often contains a match, as "Reports" does, and
    // fails because the anchors demand the whole text.
    const struct {
        const char* value;
        const char* pattern;
        bool ignoresCase;
        const char* matches;
        const char* missesWholeText;
    } cases[] = {
        {"/REPORT/i", "REPORT", true, "Report", "Reports"},
        {"/report/", "/report/", false, "/report/", "report"},
        {"report", "report", false, "report", "Report"},
        {".*\\.pdf", ".*\\.pdf", false, "a.pdf", "a.pdf.txt"},
        // The marker is checked with case; "/I" is no marker.
        {"/abc/I", "/abc/I", false, "/abc/I", "abc"},
        // The shortest marked value is an empty pattern that ignores case.
        {"//i", "", true, "", "i"},
        // Two characters cannot hold both slashes of the marker.
        {"/i", "/i", false, "/i", "i"},
    };
    for (const auto& c : cases) {
        const QRegularExpression expression = makeRegularExpression(c.value);
        EXPECT_TRUE(expression.isValid()) << c.value;
        EXPECT_EQ(expression.pattern(), Anchored(c.pattern)) << c.value;
        EXPECT_EQ(bool(expression.patternOptions() & QRegularExpression::CaseInsensitiveOption),
                  c.ignoresCase)
            << c.value;
        EXPECT_TRUE(expression.match(c.matches).hasMatch()) << c.value << " on " << c.matches;
        EXPECT_FALSE(expression.match(c.missesWholeText).hasMatch())
            << c.value << " on " << c.missesWholeText;
    }
    // None of the values holds a quantifier to migrate, so the whole loop must leave the log
    // empty.
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
}

TEST_F(PropertyRegularExpressionTest, MarkedValueIsMigratedWithoutItsMarkerOrAName) {
    // The marker comes off before the migration, so the warning quotes ab{,2}c without slashes.
    // With {0,2} the b may be missing, hence "ac" matches too.
    const QRegularExpression expression = makeRegularExpression("/ab{,2}c/i");
    EXPECT_EQ(expression.pattern(), Anchored("ab{0,2}c"));
    EXPECT_TRUE(expression.match("ABBC").hasMatch());
    EXPECT_TRUE(expression.match("ac").hasMatch());
    const auto got = testhost::TakeHostMessages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].operation.contains("in pattern 'ab{,2}c'. Replace with '{0,2}'"))
        << got[0].operation.toStdString();
    EXPECT_EQ(got[0].arguments.size(), 2);
}

TEST_F(PropertyRegularExpressionTest, InvalidPatternMatchesNothingAndIsNotReported) {
    // The second value loses its marker and leaves "[a-", an unclosed class. The third is migrated
    // to "a{0,2}(" first and is still invalid for its open parenthesis, so its warning is logged
    // all the same.
    for (const char* value : {"(abc", "/[a-/i", "a{,2}("}) {
        const QRegularExpression expression = makeRegularExpression(value);
        EXPECT_FALSE(expression.isValid()) << value;
        EXPECT_FALSE(expression.match("abc").hasMatch()) << value;
        EXPECT_FALSE(expression.match("").hasMatch()) << value;
    }
    // Only the migrated quantifier of the last one is told.
    EXPECT_EQ(WarnedQuantifiers(), std::vector<QString>{"{,2}"});
}

TEST_F(PropertyRegularExpressionTest, ConcurrentMigrationsEachWarnOnce) {
    constexpr int kThreads = 4, kRounds = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const QString name = QStringLiteral("Mask%1").arg(t);
            for (int i = 0; i < kRounds; ++i) {
                EXPECT_EQ(migrateRegExpPattern("x{,2}y", name), Anchored("x{0,2}y"));
                EXPECT_TRUE(makeRegularExpression("/A{,1}/i").match("a").hasMatch());
            }
        });
    for (std::thread& thread : threads) thread.join();
    // The log is read after all joins, when no thread can still add to it.
    const auto got = testhost::TakeHostMessages();
    // Each round logs one warning from either call: 2 * 4 * 50 = 400. A lost or doubled entry
    // under contention changes the sum.
    EXPECT_EQ(got.size(), size_t(2 * kThreads * kRounds));
    int named = 0;
    // Three arguments mark a warning with a property name; makeRegularExpression passes none, so
    // 200 of the 400 count here.
    for (const auto& message : got) named += message.arguments.size() == 3;
    EXPECT_EQ(named, kThreads * kRounds);
}

}  // namespace
