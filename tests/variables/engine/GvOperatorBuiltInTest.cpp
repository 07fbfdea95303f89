/*
 * Pins down the results, error codes and messages of the built-in operators, from comparison and
 * truth through text and regular expressions to arithmetic. Most checks pass literal values to an
 * operator id through Apply, where Truth and Str also check the result type, or through ApplyCode
 * when a failure is expected. Where lazy evaluation, shared children or text size matter, a test
 * builds an operator graph by hand and runs EvaluateGraph on it. The last test compares the
 * regular expression results with Perl's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GvTestSupport.h"
#include "support/ToolTestSupport.h"
#include "variables/engine/GvOperatorBuiltIn.h"

using B = GvOperatorBuiltIn;
using gvtest::Bool;
using gvtest::Dbl;
using gvtest::Int;
using gvtest::Text;
using gvtest::Utf8;

namespace {

class GvOperatorBuiltInTest : public gvtest::EngineTest {
protected:
    // The type check is a non-fatal EXPECT, so a result of the wrong type is reported and still
    // converted. Without it, a text or number that happens to convert to the right truth value
    // would pass unnoticed.
    bool Truth(const GName& id, std::initializer_list<GvValue> args) {
        GvValue v = Apply(id, args);
        EXPECT_EQ(v.GetType(), GvVariant::kTypeBool);
        return v.ToBool();
    }
    std::string Str(const GName& id, std::initializer_list<GvValue> args) {
        GvValue v = Apply(id, args);
        EXPECT_EQ(v.GetType(), GvVariant::kTypeText);
        return Utf8(v.ToString());
    }
};

TEST_F(GvOperatorBuiltInTest, Comparisons) {
    // One number among the operands makes the comparison numeric, and text that is no number
    // counts as 0 there.
    EXPECT_TRUE(Truth(B::kEquals, {Text("abc"), Int(0)}));
    EXPECT_TRUE(Truth(B::kEquals, {Text("ABC"), Text("abc")}));
    // Numbers are equal within a small tolerance: a gap of 0.0004 passes here and 0.0009 below,
    // while 0.002 does not.
    EXPECT_TRUE(Truth(B::kEquals, {Int(1), Dbl(1.0004)}));
    EXPECT_FALSE(Truth(B::kEquals, {Int(1), Dbl(1.002)}));
    EXPECT_TRUE(Truth(B::kEquals, {Int(1)}));
    EXPECT_TRUE(Truth(B::kEquals, {}));
    EXPECT_TRUE(Truth(B::kEquals, {Int(2), Text("2.0005"), Dbl(2)}));
    EXPECT_FALSE(Truth(B::kEquals, {Text("a"), Text("a"), Text("b")}));
    EXPECT_TRUE(Truth(B::kEquals, {Text("2"), Dbl(2.0009)}));
    // With text on both sides no number is parsed, so "2.0" and "2" differ even though their
    // values are the same.
    EXPECT_FALSE(Truth(B::kEquals, {Text("2.0"), Text("2")}));

    // The ordering operators share the tolerance of equality: 5 and 5.0005 are neither greater nor
    // less than each other.
    EXPECT_FALSE(Truth(B::kGreaterThan, {Int(5), Dbl(5.0005)}));
    EXPECT_FALSE(Truth(B::kLessThan, {Int(5), Dbl(5.0005)}));
    EXPECT_TRUE(Truth(B::kGreaterThan, {Int(5)}));
    // The first operand is compared with each later one, not neighbour with neighbour: 5 > 3 and 5
    // > 4.99 hold, although 3 > 4.99 would fail.
    EXPECT_TRUE(Truth(B::kGreaterThan, {Int(5), Int(3), Dbl(4.99)}));
    EXPECT_FALSE(Truth(B::kGreaterThan, {Int(5), Int(3), Int(6)}));
    EXPECT_TRUE(Truth(B::kLessThan, {Int(1), Text("2")}));
    EXPECT_TRUE(Truth(B::kGreaterThan, {Int(1), Text("x")}));
}

TEST_F(GvOperatorBuiltInTest, TruthRules) {
    // Text is true when it is not empty, whatever it spells, so "false" and "0" both count as
    // true.
    EXPECT_TRUE(Truth(B::kAnd, {Text("false")}));
    EXPECT_FALSE(Truth(B::kNot, {Text("0")}));
    EXPECT_FALSE(Truth(B::kAnd, {Bool(false)}));
    EXPECT_FALSE(Truth(B::kAnd, {Int(0)}));
    EXPECT_FALSE(Truth(B::kAnd, {Text("")}));
    EXPECT_TRUE(Truth(B::kAnd, {}));
    EXPECT_FALSE(Truth(B::kOr, {}));
    EXPECT_TRUE(Truth(B::kOr, {Int(0), Dbl(0.5)}));
    EXPECT_TRUE(Truth(B::kNot, {}));
    // An unset value counts as false, and the true operand after it does not change the result.
    EXPECT_TRUE(Truth(B::kNot, {GvValue(), Bool(true)}));
}

TEST_F(GvOperatorBuiltInTest, IfAndFirst) {
    // Operands are read as condition and value pairs, and a leftover last one is the else value.
    // Here false skips "x1", 0 skips "x2", and "e" remains.
    EXPECT_EQ(Str(B::kIf, {Bool(false), Text("x1"), Int(0), Text("x2"), Text("e")}), "e");
    EXPECT_EQ(Str(B::kIf, {Bool(false), Text("x1")}), "");
    EXPECT_EQ(Str(B::kIf, {Text("e")}), "e");
    EXPECT_EQ(Str(B::kIf, {}), "");
    EXPECT_EQ(Str(B::kIf, {Text("false"), Text("yes"), Text("no")}), "yes");
    // The chosen operand keeps its dimension, the second argument of Dbl; a result rebuilt from
    // the bare number would lose it.
    GvValue length = Apply(B::kIf, {Bool(true), Dbl(7, 1)});
    EXPECT_EQ(length.GetDimension(), 1);
    GvValue first = Apply(B::kFirst, {Dbl(3, 2), Text("b")});
    EXPECT_EQ(first.GetDimension(), 2);
    EXPECT_EQ(first.ToNumber(), 3);
    GvValue none = Apply(B::kFirst, {});
    EXPECT_EQ(none.GetType(), GvVariant::kTypeBool);
    EXPECT_FALSE(none.ToBool());

    // Conditions behind the first true one are never evaluated.
    int failures = 0;
    // Child order is operand order: condition, value, then a second condition and its value. The
    // last two are Failing nodes that share the counter, so evaluating the operands up front would
    // show up here.
    GvOperatorGraph graph;
    GvOperatorPtr op = GvOperatorEngine::CreateIf();
    graph.AppendChild(op, gvtest::Leaf(Bool(true)));
    graph.AppendChild(op, gvtest::Leaf(Text("x")));
    graph.AppendChild(op, std::make_shared<gvtest::Failing>(&failures));
    graph.AppendChild(op, std::make_shared<gvtest::Failing>(&failures));
    EXPECT_EQ(Utf8(GvOperatorEngine::EvaluateGraph(environments, graph).ToString()), "x");
    EXPECT_EQ(failures, 0);
}

TEST_F(GvOperatorBuiltInTest, TextTests) {
    EXPECT_TRUE(Truth(B::kContains, {Text("abc"), Text("")}));
    EXPECT_FALSE(Truth(B::kBeginsWith, {Text(""), Text("a")}));
    EXPECT_TRUE(Truth(B::kEndsWith, {Text("Report.PDF"), Text(".pdf")}));
    // Operands after the first are alternatives, and one match is enough: "x" fails, "REP" matches
    // without regard to case. With no alternative, as in the next check, the answer is false.
    EXPECT_TRUE(Truth(B::kBeginsWith, {Text("Report"), Text("x"), Text("REP")}));
    EXPECT_FALSE(Truth(B::kBeginsWith, {Text("Report")}));
    EXPECT_FALSE(Truth(B::kEndsWith, {Text("a"), Text("ba")}));
    // Case is ignored character by character, so ß does not expand to SS, while Ö and ö do match
    // in the next check.
    EXPECT_FALSE(Truth(B::kContains, {Text("Größe"), Text("ÖSS")}));
    EXPECT_TRUE(Truth(B::kContains, {Text("Größe"), Text("RÖ")}));
    EXPECT_TRUE(Truth(B::kContains, {Int(12345), Int(34)}));
}

TEST_F(GvOperatorBuiltInTest, CaseAndWhiteSpace) {
    EXPECT_EQ(Str(B::kToLowerCase, {Text("A"), Text("B")}), "a b");
    EXPECT_EQ(Str(B::kToUpperCase, {Text("äb"), Int(1)}), "ÄB 1");
    EXPECT_EQ(Str(B::kToLowerCase, {}), "");
    EXPECT_EQ(Str(B::kSimplify, {Text(" \t one  \t two \n")}), "one two");
    // Normalize shrinks each run of white space to one space but keeps one at either end, where
    // Simplify removes it.
    EXPECT_EQ(Str(B::kNormalize, {Text("  word  ")}), " word ");
    // The operands are joined with a space before trimming: "  a " and "b " become "  a  b ", and
    // just the front of that is cut. The double space inside stays.
    EXPECT_EQ(Str(B::kTrimLeading, {Text("  a "), Text("b ")}), "a  b ");
    EXPECT_EQ(Str(B::kTrimTrailing, {Text(" a ")}), " a");
    EXPECT_EQ(Str(B::kTrim, {Text("\x0b x \r")}), "x");
    // U+000C is not trimmed, but it is space to the regular expression.
    EXPECT_EQ(Str(B::kTrim, {Text("\x0cx")}), "\x0cx");
    // The leading space survives because trimming comes before the collapse. In the opposite order
    // the new space would be trimmed too, giving "x".
    EXPECT_EQ(Str(B::kSimplify, {Text("\x0cx")}), " x");
}

TEST_F(GvOperatorBuiltInTest, Substrings) {
    // The search text comes first. After cuts at the first occurrence and Before at the last, so
    // "a-b-c" gives "b-c" and "a-b".
    EXPECT_EQ(Str(B::kSubstringAfter, {Text("-"), Text("a-b-c")}), "b-c");
    EXPECT_EQ(Str(B::kSubstringBefore, {Text("-"), Text("a-b-c")}), "a-b");
    EXPECT_EQ(Str(B::kSubstringAfter, {Text("X"), Text("axb")}), "b");
    EXPECT_EQ(Str(B::kSubstringBefore, {Text("X"), Text("AxBxC")}), "AxB");
    EXPECT_EQ(Str(B::kSubstringAfter, {Text("q"), Text("ab"), Text("cqD")}), "D");
    EXPECT_EQ(Str(B::kSubstringAfter, {Text("q"), Text("ab")}), "");
    // Occurrences are counted from the left without overlap: "aa" is found at offsets 0 and 2, and
    // the text before the last one is "aa". A search from the right would hit offset 3 and give
    // "aaa".
    EXPECT_EQ(Str(B::kSubstringBefore, {Text("aa"), Text("aaaaa")}), "aa");
    EXPECT_EQ(Str(B::kSubstringAfter, {Text("")}), "");
    // An empty search text: after gives the whole first text, before ends
    // with the empty text.
    EXPECT_EQ(Str(B::kSubstringAfter, {Text(""), Text("abc")}), "abc");
    EXPECT_EQ(Str(B::kSubstringBefore, {Text(""), Text("abc")}), "");

    // Positions start at 1 and both ends are included; an end beyond the text is clipped, as
    // "3-10" shows.
    EXPECT_EQ(Str(B::kSubstring, {Text("2-3"), Text("abcd")}), "bc");
    EXPECT_EQ(Str(B::kSubstring, {Text("3-10"), Text("abcd")}), "cd");
    // The texts are joined to "ab cd" first, so position 3 is the joining space. Characters come
    // out in text order, not in the order of the list, hence "a " and not " a".
    EXPECT_EQ(Str(B::kSubstring, {Text("3,1"), Text("ab"), Text("cd")}), "a ");
    EXPECT_EQ(Str(B::kSubstring, {Text("1-2"), Text("")}), "");
    EXPECT_EQ(Str(B::kSubstring, {Text("1")}), "");
    EXPECT_EQ(Str(B::kSubstring, {Text("x"), Text("abc")}), "");
    // Positions count characters, not bytes; counting UTF-8 bytes would cut into the two-byte ä.
    EXPECT_EQ(Str(B::kSubstring, {Text("2-"), Text("äöü")}), "öü");
}

TEST_F(GvOperatorBuiltInTest, RegularExpressions) {
    // MatchRegExp takes the text first and then patterns, and finds a match anywhere in the text.
    // SearchRegExp takes the pattern first and then texts. Both respect case, unlike the plain
    // text tests.
    EXPECT_TRUE(Truth(B::kMatchRegExp, {Text("abc123"), Text("[0-9]+")}));
    EXPECT_FALSE(Truth(B::kMatchRegExp, {Text("abc"), Text("[0-9]+"), Text("^b")}));
    EXPECT_FALSE(Truth(B::kMatchRegExp, {Text("ABC"), Text("abc")}));
    EXPECT_FALSE(Truth(B::kMatchRegExp, {Text("abc")}));
    EXPECT_EQ(Str(B::kSearchRegExp, {Text("([a-z]+)-([0-9]+)"), Text("x"), Text("ab-12")}), "ab 12");
    EXPECT_EQ(Str(B::kSearchRegExp, {Text("[0-9]+"), Text("ab-12")}), "12");
    // A group that took no part still holds its place as empty text, so "a", "" and "c" joined by
    // spaces give two spaces. Without groups the whole match is returned.
    EXPECT_EQ(Str(B::kSearchRegExp, {Text("(a)(x)?(c)"), Text("ac")}), "a  c");
    EXPECT_EQ(Str(B::kSearchRegExp, {Text("z"), Text("ab")}), "");
    EXPECT_EQ(ApplyCode(B::kSearchRegExp, {Text("("), Text("ab")}), 4380116);
    EXPECT_EQ(ApplyCode(B::kMatchRegExp, {Text("ab"), Text("[a-")}), 4380116);
    // Unused patterns are not compiled.
    EXPECT_TRUE(Truth(B::kMatchRegExp, {Text("ab"), Text("a"), Text("(")}));
}

TEST_F(GvOperatorBuiltInTest, RegularExpressionAtTheMatchersLimits) {
    // Catastrophic backtracking makes Boost give up at match time
    // (std::runtime_error: complexity, then its own stack).
    std::string subject(64, 'a');
    // The final b rules out a match, so the matcher must try every way of splitting the run of
    // a's, and their number doubles with each further a.
    subject += 'b';
    EXPECT_EQ(ApplyCode(B::kMatchRegExp, {Text(subject.c_str()), Text("^(a+)+$")}), 4380116);
    EXPECT_EQ(ApplyCode(B::kSearchRegExp, {Text("(a*)*(a*)*(a*)*b$"), Text(std::string(40, 'a').c_str())}),
              4380116);
}

TEST_F(GvOperatorBuiltInTest, Arithmetic) {
    // Addition and subtraction need equal dimensions. Multiplication adds them (1 + 1 = 2),
    // division subtracts them (1 - 1 = 0), and modulo yields 0.
    EXPECT_EQ(ApplyCode(B::kAdd, {Dbl(1, 1), Int(2)}), 4380131);
    GvValue v = Apply(B::kMultiply, {Dbl(2, 1), Dbl(3, 1)});
    EXPECT_EQ(v.GetType(), GvVariant::kTypeDouble);
    EXPECT_EQ(v.ToNumber(), 6);
    EXPECT_EQ(v.GetDimension(), 2);
    v = Apply(B::kDivide, {Dbl(6, 1), Dbl(3, 1)});
    EXPECT_EQ(v.GetDimension(), 0);
    EXPECT_EQ(v.ToNumber(), 2);
    v = Apply(B::kModulo, {Dbl(7, 1), Dbl(4, 1)});
    EXPECT_EQ(v.GetDimension(), 0);
    EXPECT_EQ(v.ToNumber(), 3);
    // The remainder takes the sign of the dividend, like % in C++.
    EXPECT_EQ(Apply(B::kModulo, {Int(-7), Int(4)}).ToNumber(), -3);
    EXPECT_EQ(ApplyCode(B::kDivide, {Int(1), Int(0)}), 4380117);
    EXPECT_EQ(ApplyCode(B::kModulo, {Int(7), Int(0)}), 4380117);
    // A zero divisor is an error for Divide and Modulo but just a false answer here. One fitting
    // divisor is enough: 12 is no multiple of 5 but is one of 4.
    EXPECT_FALSE(Truth(B::kMultipleOf, {Int(1), Int(0)}));
    EXPECT_TRUE(Truth(B::kMultipleOf, {Int(12), Int(5), Int(4)}));
    EXPECT_FALSE(Truth(B::kMultipleOf, {Int(12)}));
    EXPECT_EQ(Apply(B::kAdd, {Text(""), Int(2)}).ToNumber(), 2);
    try {
        // Empty text is accepted as 0 in a sum, but a single space is rejected. The exception is
        // caught by hand because the message is checked as well as the code.
        Apply(B::kAdd, {Text(" "), Int(2)});
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380114);
        EXPECT_EQ(Utf8(e.GetMessageText()), "Unsupported parameters while evaluating 'Add'.");
    }
    struct Named {
        GName id;
        const char* name;
    } names[] = {{B::kMultipleOf, "Multiple of"},
                 {B::kMultiply, "Multiply"},
                 {B::kSubtract, "Subtract"},
                 {B::kDivide, "Divide"},
                 {B::kModulo, "Modulo"}};
    for (const Named& n : names) {
        try {
            Apply(n.id, {Int(2), GvValue()});
            FAIL() << n.name;
        } catch (const GvException& e) {
            EXPECT_EQ(Utf8(e.GetMessageText()),
                      std::string("Unsupported parameters while evaluating '") + n.name + "'.");
        }
    }
    // With no operands each operator returns a fixed start value, still typed as a double.
    struct Empty {
        GName id;
        double value;
    } empties[] = {{B::kMultiply, 1}, {B::kAdd, 0}, {B::kSubtract, 0}, {B::kDivide, 1}, {B::kModulo, 1}};
    for (const Empty& e : empties) {
        GvValue r = Apply(e.id, {});
        EXPECT_EQ(r.GetType(), GvVariant::kTypeDouble);
        EXPECT_EQ(r.ToNumber(), e.value);
    }
    EXPECT_EQ(ApplyCode(B::kSubtract, {Dbl(10, 1), Text("2.5")}), 4380131);
    // Operands are taken off from left to right: 10 - 2.5 - 1 = 6.5.
    v = Apply(B::kSubtract, {Dbl(10, 1), Dbl(2.5, 1), Dbl(1, 1)});
    EXPECT_EQ(v.ToNumber(), 6.5);
    EXPECT_EQ(v.GetDimension(), 1);
    v = Apply(B::kDivide, {Dbl(5, 1)});
    EXPECT_EQ(v.GetDimension(), 1);
    // Modulo drops the dimension even for a single operand, whereas Divide keeps it.
    EXPECT_EQ(Apply(B::kModulo, {Dbl(5, 1)}).GetDimension(), 0);
}

// Each level doubles the text; a shared child runs once, and the length is
// capped before memory runs out.
TEST_F(GvOperatorBuiltInTest, DoublingTextsStopAtTheLengthLimit) {
    GvOperatorGraph graph;
    GvOperatorPtr at = gvtest::Leaf(Text(std::string(1000, 'x').c_str()));
    GvOperatorPtr top;
    // Each level appends the same child twice and joins the copies with a space, so a length n
    // becomes 2n + 1. Thirty levels would ask for about 10^12 characters, and evaluating each
    // child anew would run the leaf 2^30 times.
    for (int level = 0; level < 30; ++level) {
        top = GvOperatorEngine::CreateToLowerCase();
        graph.AppendChild(top, at);
        graph.AppendChild(top, at);
        at = top;
    }
    try {
        GvOperatorEngine::EvaluateGraph(environments, graph);
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380104);
        EXPECT_EQ(Utf8(e.GetMessageText()),
                  "Error while evaluating variable 'com.orvanta.operator.tolowercase'.");
    }
    // The counterpart just under the limit: two texts of kMaxTextBytes / 4 - 1 characters plus the
    // joining space make kMaxTextBytes / 2 - 1 characters, which at two bytes each is 2 bytes
    // below the cap.
    GvOperatorGraph fits;
    GvOperatorPtr leaf =
        gvtest::Leaf(Text(std::string(GvOperatorBuiltIn::kMaxTextBytes / 4 - 1, 'y').c_str()));
    GvOperatorPtr join = GvOperatorEngine::CreateTrim();
    fits.AppendChild(join, leaf);
    fits.AppendChild(join, leaf);
    GString joined = GvOperatorEngine::EvaluateGraph(environments, fits).GetText();
    // The buffer must hold the two-byte form before its length is halved, or the result would not
    // be a character count.
    joined.ToUnicode();
    EXPECT_EQ(joined.GetBuffer().GetLength() / 2, GvOperatorBuiltIn::kMaxTextBytes / 2 - 1);
}

// Perl and Boost share this syntax; Perl answers the same matches and groups.
TEST_F(GvOperatorBuiltInTest, RegularExpressionsAgreeWithPerl) {
    if (!tooltest::RequireTool("perl")) GTEST_SKIP() << "perl missing";
    struct Case {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"[0-9]+", "abc123"},
        {"([a-z]+)-([0-9]+)", "ab-12"},
        {"^a", "ba"},
        {"(x)?y", "y"},
        {"\\d{2,}", "a1b22c333"},
        {"(?i)ABC", "xabcx"},
        {"a|b(c)", "zbc"},
        {"\\bword\\b", "a word here"},
        {"(\\w+)@(\\w+)\\.com", "mail me@host.com now"},
        {"colou?r", "the color"},
        {"[[:alpha:]]+", "123abc"},
        {"(a)(b)?(c)", "ac"},
        {"x*", "abc"},
        {"(\\s+)(\\S+)$", "one two  three"},
        {"é+", "caféé"},
        {"(?:ab)+(c)", "ababc"},
        {"a{3}", "aa"},
    };
    // The script takes pattern and text in pairs. $#+ counts the groups in the pattern, even those
    // that did not match, so "(x)?y" prints an empty group and not the whole match "y".
    std::string command =
        "perl -e 'while (@ARGV) { my ($p, $t) = splice(@ARGV, 0, 2); "
        "if ($t =~ /$p/) { if ($#+ > 0) { print join(\" \", map { defined $-[$_] ? "
        "substr($t, $-[$_], $+[$_] - $-[$_]) : \"\" } 1..$#+) } else { print $& } print \"\\n\" } "
        "else { print \"<none>\\n\" } }'";
    std::string ours;
    for (const Case& c : cases) {
        // Single quotes keep $ and backslashes away from the shell, so a new case must not contain
        // a single quote itself.
        command += std::string(" '") + c.pattern + "' '" + c.text + "'";
        bool found = Truth(B::kMatchRegExp, {Text(c.text), Text(c.pattern)});
        std::string groups = Str(B::kSearchRegExp, {Text(c.pattern), Text(c.text)});
        // The marker separates no match from an empty one: "x*" matches "abc" with empty text, and
        // SearchRegExp returns "" in both situations.
        ours += found ? groups + "\n" : "<none>\n";
        if (!found) {
            EXPECT_EQ(groups, "") << c.pattern;
        }
    }
    std::string perl;
    ASSERT_TRUE(tooltest::RunTool(command, perl));
    EXPECT_EQ(ours, perl);
}

}  // namespace
