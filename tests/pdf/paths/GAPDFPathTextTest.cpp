#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../../../fuzz/PDFPathFuzzEntries.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/objects/GAException.h"
#include "pdf/paths/GAPDFPathExpression.h"
#include "support/FuzzReplay.h"
#include "support/SmallStack.h"
#include "support/TestPaths.h"

namespace {

using C = GAPDFPathComponent;
using E = GAPDFPathExpression;

class PathTextTest : public testing::Test {
protected:
    static void SetUpTestSuite() { GARegisterMessages(); }
};

E Parsed(const std::string& text) {
    E e;
    e.Parse(GBuffer(text.data(), static_cast<int>(text.size())));
    return e;
}

std::string Printed(const E& e) {
    GBuffer text;
    e.ToString(text);
    return std::string(text.GetData(), text.GetLength());
}

C Key(const std::string& bytes) {
    GName name;
    name.Assign(GBuffer(bytes.data(), static_cast<int>(bytes.size())));
    return C(name);
}

C Idx(int32_t i) { return C(i); }

C Grp(const E& e) { return C(e); }

TEST_F(PathTextTest, ParsesToComponents) {
    struct Case {
        const char* text;
        E expected;
    };
    const std::vector<Case> cases = {
        {"/Root/Pages", E{Key("Root"), Key("Pages")}},
        {"/Root /Pages", E{Key("Root"), Key("Pages")}},
        {"/Root\\/Pages", E{Key("Root/Pages")}},
        {"/A#20B", E{Key("A B")}},
        {"/A\\{\\}", E{Key("A{}")}},
        {"/A\\t\\n\\r\\f", E{Key("A\t\n\r\f")}},
        {"/a{b}~\x01\xff", E{Key("a{b}~\x01\xff")}},
        {"/Kids [ 12 ]", E{Key("Kids"), Idx(12)}},
        {"[5 ...]", E{Idx(5), C(C::AnyIndex)}},
        {"[ ... ]", E{C(C::AnyIndex)}},
        {"/...", E{C(C::AnyKey)}},
        {"...", E{C(C::AnyStep)}},
        {"/A...", E{Key("A"), C(C::AnyStep)}},
        {"/ /A", E{Key(""), Key("A")}},
        {"/A /", E{Key("A"), Key("")}},
        {"( /A )", E{Key("A")}},
        {"( /A /B )", E{Key("A"), Key("B")}},
        {"( /A /B )*", E{Grp(E{Key("A"), Key("B")}), C(C::ZeroOrMore)}},
        {"( /A /B ) /C", E{Key("A"), Key("B"), Key("C")}},
        {"/A+ /B?", E{Key("A"), C(C::OneOrMore), Key("B"), C(C::Optional)}},
        {"* /A", E{Key("A")}},
        {"/A | /B | /C", E{Grp(E{Key("A"), Key("B"), Key("C")}), C(C::Or)}},
        {"/A |", E{Grp(E{Key("A"), C(C::Or)}), C(C::Or)}},
        {"/x /a | /b /c", E{Key("x"), Grp(E{Key("a"), Key("b")}), C(C::Or), Key("c")}},
        {"( /a /b ) | /c", E{Grp(E{Grp(E{Key("a"), Key("b")}), Key("c")}), C(C::Or)}},
        {"/a* | /b", E{Grp(E{Key("a"), C(C::ZeroOrMore), Key("b")}), C(C::Or)}},
        {"{ type = string | dict }", E{C(C::Types{0x050})}},
        {"{ string }", E{C(C::Types{0x010})}},
        {"{ type = foo }", E{C(C::Types{0})}},
        {"/Title { type = string }", E{Key("Title"), C(C::Types{0x010})}},
        {"/a | /b { name }", E{C(C::Types{0x008}), Grp(E{Key("a"), Key("b")}), C(C::Or)}},
        {"((((((((/a))))))))", E{Key("a")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parsed(c.text), c.expected);
    }
}

TEST_F(PathTextTest, PrintsCanonicalText) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"/Root/Pages[...]", "/Root /Pages [...]"},
        {"/Root /Pages /Kids [...] /Annots [0]", "/Root /Pages /Kids [...] /Annots [0]"},
        {"(/Kids[...])*", "( /Kids [...] )*"},
        {"/Title|/Subject", "/Title | /Subject"},
        {"/A#e9", "/A#e9"},
        {"/A\\ B\\#\\(\\)\\*\\+\\.\\/\\?\\[\\\\\\]\\|", "/A\\ B\\#\\(\\)\\*\\+\\.\\/\\?\\[\\\\\\]\\|"},
        {"/a{b}", "/a\\{b\\}"},
        {"/a#20", "/a\\ "},
        {"/a\\\\ ", "/a\\\\"},
        {"/\\t\\n\\f\\r#08#0b", "/\\t\\n\\f\\r#08#0b"},
        {"{string|dict}", "{ type = string|dict }"},
        {"{ type = doc | null | bool | number | name | array | stream }",
         "{ type = null|bool|number|name|array|stream|doc }"},
        {"/.../A[...]...", "/... /A [...] ..."},
        {"/a**", "( /a )* *"},
        {"( /a /b )+?*", "( /a /b )+ ? *"},
        {"( /a /b ) | /c", "( /a /b ) | /c"},
        {"( /a | /b ) | /c", "( /a | /b ) | /c"},
        {"/a |", "/a |"},
        {"( /a | /b )*", "( /a | /b )*"},
        {"( /a /b ) { dict }", "( /a /b ) { type = dict }"},
        {"( /a | /b ) { dict } /c", "( /a | /b ) { type = dict } /c"},
        {"/a | { dict } /b", "{ type = dict } /a | /b"},
        // A choice left open inside parentheses chooses nothing.
        {"/x ( /a | ) { dict }", "/x /a { type = dict }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const E parsed = Parsed(c.text);
        EXPECT_EQ(Printed(parsed), c.printed);
        EXPECT_EQ(Parsed(c.printed), parsed);
    }
}

// Texts whose parse prints as a text that reads back as the same
// expression: choices left open or nested, bars with no alternative after
// them, and type tests inside choices.
TEST_F(PathTextTest, OpenAndNestedChoicesReadBackAsParsed) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"/x ( /a | ( /b | /c | ) ) /y", "/x ( /a | ( /b | /c | ) ) /y"},
        {"/x ( /a | ( /b | ( /c | /d | ) ) ) /y", "/x ( /a | ( /b | ( /c | /d | ) ) ) /y"},
        {"( /a | ( /b | /c ) ) /y", "( /a | ( /b | /c ) ) /y"},
        {"/x ( /c /a | ) /y", "/x /c /a /y"},
        {"/a | ( /b | /c | ) /y", "/a | ( /b /c ) | /y"},
        {"( /a /b ) |", "/a /b"},
        {"( /a /b ) | | /c", "( /a /b ) | /c"},
        {"/a | + /b", "/a | /b"},
        {"/a | | ( /b | )", "/a | /b"},
        {"/x | ( { dict } )", "/x | ( { type = dict } )"},
        {"( /a /b ) { dict }*", "( /a /b ) { type = dict } *"},
        {"( /a | /b ) { dict } | /c", "( /a | /b ) { type = dict } | /c"},
        {"( /a | { dict } ) /y", "{ type = dict } /a /y"},
        // A type test read while a choice after a group is open goes
        // ahead of the choice; the group stays.
        {"( /a /b ) { dict } | /c /d | { name }", "( /a /b ) { type = dict } | /c ( { type = name } ) /d |"},
        {"( /a /b ) { dict } | /c ( { name } | /d )",
         "( /a /b ) { type = dict } | /c ( { type = name } | /d )"},
        // A choice whose Or gave way to the alternative after it.
        {"/a | ( /b | ( /c /d ) ) /y", "/a | ( /b | ( /c /d ) ) /y"},
        {"/a | ( ( /b /c ) | /d ) /y", "/a | ( ( /b /c ) | /d ) /y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const E parsed = Parsed(c.text);
        EXPECT_EQ(Printed(parsed), c.printed);
        EXPECT_EQ(Parsed(c.printed), parsed);
    }
    // A bar left open after a group would make the group a choice of its
    // steps; a "|" with nothing after it adds no alternative.
    EXPECT_EQ(Parsed("( /a /b ) |"), (E{Key("a"), Key("b")}));
    EXPECT_EQ(Parsed("/x | ( /a /b ) |"), (E{Grp(E{Key("x"), Grp(E{Key("a"), Key("b")})}), C(C::Or)}));
    EXPECT_EQ(Parsed("/a | | /b"), (E{Grp(E{Key("a"), Key("b")}), C(C::Or)}));
    EXPECT_EQ(Parsed("/a | *"), (E{Grp(E{Key("a"), C(C::Or)}), C(C::Or)}));
    // The choice that gives way to the step after it stays as the syntax
    // reads it.
    EXPECT_EQ(Parsed("/a | ( /b | /c ) /y"),
              (E{Grp(E{Key("a"), Grp(E{Key("b"), Key("c")}), Key("y")}), C(C::Or)}));
}

TEST_F(PathTextTest, PrintsBuiltExpressions) {
    EXPECT_EQ(Printed(E{Key("Root"), Key("Pages"), C(C::AnyIndex)}), "/Root /Pages [...]");
    EXPECT_EQ(Printed(E{Grp(E{Key("Kids"), C(C::AnyIndex)}), C(C::ZeroOrMore)}), "( /Kids [...] )*");
    EXPECT_EQ(Printed(E{Grp(E{Key("Title"), Key("Subject")}), C(C::Or)}), "/Title | /Subject");
    EXPECT_EQ(Printed(E{Key("\xe9")}), "/#e9");
    EXPECT_EQ(Parsed("/#e9"), E{Key("\xe9")});
    // An alternative of several steps keeps its parentheses, so that the
    // text reads back as the same choice.
    const E choice{Grp(E{Grp(E{Key("A"), Key("B")}), Key("C")}), C(C::Or)};
    EXPECT_EQ(Printed(choice), "( /A /B ) | /C");
    EXPECT_EQ(Parsed(Printed(choice)), choice);
    EXPECT_EQ(Printed(E{C(), C(C::Or), Idx(3)}), "[3]");
    EXPECT_EQ(Printed(E{}), "");
    GString text("stale");
    E{Key("A")}.ToString(text);
    EXPECT_EQ(text.ToBuffer(GEncoding::GetUTF8()), GBuffer("/A"));
    E fromString;
    fromString.Parse(GString("/A [1]"));
    EXPECT_EQ(fromString, (E{Key("A"), Idx(1)}));
}

TEST_F(PathTextTest, ErrorsCarryTheirCodesAndTexts) {
    struct Case {
        const char* text;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"/A\\x", 1000400, "Unsupported escape sequence for key in path expression"},
        {"/A\\", 1000401, "Unfinished escape sequence at end of path expression"},
        {"/A#2", 1000402, "# not followed by two hexadecimal characters"},
        {"/A#g0", 1000402, "# not followed by two hexadecimal characters"},
        {"[12 3]", 1000403, "Second number in array index"},
        {"[... 3]", 1000403, "Second number in array index"},
        {"[..]", 1000404, "Syntax error in array wildcard index"},
        {"[]", 1000405, "Empty array index"},
        {"[1x]", 1000406, "Syntax error in array index"},
        {"[99999999999]", 1000406, "Syntax error in array index"},
        {"[1", 1000407, "Unterminated array index"},
        {"/A )", 1000408, "Too many closing parentheses"},
        {"| /A", 1000409, "OR operator without preceding component"},
        {"/A x", 1000410, "Syntax error in path expression"},
        {"{ type = foo | dict }", 1000410, "Syntax error in path expression"},
        {"{ type = dict", 1000410, "Syntax error in path expression"},
        {"{ dict = }", 1000410, "Syntax error in path expression"},
        {"( /A", 1000411, "Missing closing parentheses"},
        {"..", 1000412, "Wildcard syntax error"},
        {"/..", 1000412, "Wildcard syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        E e{Key("old")};
        try {
            e.Parse(GBuffer(c.text));
            ADD_FAILURE() << "parsed";
        } catch (const GASimpleException& x) {
            EXPECT_EQ(x.GetCode(), c.code);
            EXPECT_EQ(x.GetMessageText().ToBuffer(GEncoding::GetUTF8()), GBuffer(c.message));
        }
        EXPECT_NE(e, E{Key("old")});
    }
}

TEST_F(PathTextTest, ErrorsKeepTheTopLevelReadBefore) {
    E e;
    EXPECT_THROW(e.Parse(GBuffer("/A /B | /C ( /D /E")), GASimpleException);
    EXPECT_EQ(e, (E{Key("A"), Grp(E{Key("B"), Key("C")}), C(C::Or)}));
    EXPECT_THROW(e.Parse(GBuffer("/A [1")), GASimpleException);
    EXPECT_EQ(e, E{Key("A")});
}

std::string Repeat(const std::string& piece, int n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST_F(PathTextTest, LongAndDeepTextsOnASmallStackThread) {
    testsupport::OnSmallStack([] {
        // Parentheses that leave no group behind cost no depth, but open at
        // most 4 * kMaxNesting deep.
        const int open = 4 * GAPDFPathExpression::kMaxNesting;
        EXPECT_EQ(Parsed(Repeat("(", open) + "/a" + Repeat(")", open)), E{Key("a")});
        try {
            Parsed(Repeat("(", open + 1) + "/a" + Repeat(")", open + 1));
            ADD_FAILURE() << "parsed";
        } catch (const GASimpleException& x) {
            EXPECT_EQ(x.GetCode(), 1000410);
        }
        // A long text inside them costs no more than that many times its
        // length.
        const E wide = Parsed(Repeat("(", open) + Repeat("/a /b ", 2000) + Repeat(")", open));
        EXPECT_EQ(wide.GetCount(), 4000);
        const E many = Parsed(Repeat("/a [1] ", 50000));
        EXPECT_EQ(many.GetCount(), 100000);
        EXPECT_EQ(Parsed(Printed(many)), many);
        // A run of repetitions prints as nested parentheses; the pattern
        // stays flat.
        const E stars = Parsed("/a" + Repeat("*", 20000));
        EXPECT_TRUE(stars.Matches(E{Key("a"), Key("a")}));
        // Groups kept inside groups are refused past the limit.
        const int limit = GAPDFPathExpression::kMaxNesting;
        const std::string nested = Repeat("( /a ", limit - 1) + Repeat(")* ", limit - 1);
        const E ok = Parsed(nested);
        EXPECT_EQ(Parsed(Printed(ok)), ok);
        const std::string deep = Repeat("( /a ", limit + 10) + Repeat(")* ", limit + 10);
        try {
            Parsed(deep);
            ADD_FAILURE() << "parsed";
        } catch (const GASimpleException& x) {
            EXPECT_EQ(x.GetCode(), 1000410);
        }
    });
}

TEST_F(PathTextTest, RegexTextOfComponents) {
    struct Case {
        E expression;
        const char* regex;
    };
    const Case cases[] = {
        {E{Key("A"), Grp(E{Key("B"), C(C::AnyIndex)}), C(C::ZeroOrMore)}, "/41(?:/42\\[[0-9]+\\])*"},
        {E{Grp(E{Key("A"), Key("B")}), C(C::Or)}, "(?:/41|/42)"},
        {E{C(C::AnyKey), Idx(3), C(C::Optional)}, "/(?:[a-f0-9])+(?:\\[3\\])?"},
        {E{C(C::AnyStep)}, "(?:(?:\\[[0-9]+\\])|(?:/(?:[a-f0-9])+))"},
        {E{Key("A"), C(C::OneOrMore), C(C::OneOrMore)}, "(?:/41)+"},
        {E{Key("A"), C(C::OneOrMore), C(C::Optional)}, "(?:/41)*"},
        {E{C(), C(C::Types{16}), C(C::Or)}, ""},
    };
    for (const Case& c : cases) {
        GBuffer out;
        c.expression.CompileToRegex(out);
        EXPECT_EQ(std::string(out.GetData(), out.GetLength()), c.regex);
    }
    GBuffer subject;
    E::SubjectText(E{Key("A"), Key("B"), Idx(3)}, subject);
    EXPECT_EQ(subject, GBuffer("/41/42[3]"));
}

TEST_F(PathTextTest, MatchesPaths) {
    struct Case {
        const char* expression;
        E path;
        bool matches;
        bool prefix;
    };
    const Case cases[] = {
        {"", E{}, true, true},
        {"", E{Key("A")}, false, false},
        {"... *", E{}, true, true},
        {"... *", E{Key("Root"), Idx(3), Key("x")}, true, true},
        {"/Kids [...]", E{Key("Kids"), Idx(0)}, true, true},
        {"/Kids [...]", E{Key("Kids"), Idx(12)}, true, true},
        {"/Kids [...]", E{Key("Kids")}, false, true},
        {"/Kids [...]", E{Key("Annots")}, false, false},
        {"/Title", E{Key("title")}, false, false},
        {"/Title { string }", E{Key("Title")}, true, true},
        {"[3]", E{Idx(3)}, true, true},
        {"[3]", E{Idx(13)}, false, false},
        {"/Root ( /Kids [...] )* /Annots",
         E{Key("Root"), Key("Kids"), Idx(1), Key("Kids"), Idx(0), Key("Annots")}, true, true},
        {"/Info /Title | /Subject", E{Key("Info"), Key("Subject")}, true, true},
        {"/Info /Title | /Subject", E{Key("Info"), Key("Author")}, false, false},
        {"/a /... /c", E{Key("a"), Key("\x01\xff"), Key("c")}, true, true},
        {"/a /... /c", E{Key("a"), Idx(0), Key("c")}, false, false},
        {"( /a /b ) | /c", E{Key("a"), Key("b")}, true, true},
        {"( /a /b ) | /c", E{Key("a")}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const E e = Parsed(c.expression);
        EXPECT_EQ(e.Matches(c.path), c.matches);
        EXPECT_EQ(e.MatchesPrefix(c.path), c.prefix);
        EXPECT_TRUE(e.MatchesPrefix(E{}));
    }
}

TEST_F(PathTextTest, ChangedExpressionsCompileAnew) {
    E e{Key("A")};
    EXPECT_TRUE(e.Matches(E{Key("A")}));
    e.Append(Key("B"));
    EXPECT_FALSE(e.Matches(E{Key("A")}));
    EXPECT_TRUE(e.Matches(E{Key("A"), Key("B")}));
    e.Parse(GBuffer("[1]"));
    EXPECT_TRUE(e.Matches(E{Idx(1)}));
    e = E{Idx(2)};
    EXPECT_TRUE(e.Matches(E{Idx(2)}));
    E copy(e);
    e.RemoveLast();
    EXPECT_TRUE(copy.Matches(E{Idx(2)}));
    EXPECT_TRUE(e.Matches(E{}));
    // One expression at a time at the same place.
    for (int i = 0; i < 3; ++i) {
        auto* fresh = new E{Idx(i)};
        EXPECT_TRUE(fresh->Matches(E{Idx(i)}));
        delete fresh;
    }
}

TEST_F(PathTextTest, ConcurrentMatchesShareOnePattern) {
    const E table = Parsed("/Root ( /Kids [...] )* /Annots [...] /Contents");
    std::vector<std::thread> threads;
    std::vector<int> hits(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                hits[t] += table.Matches(
                    E{Key("Root"), Key("Kids"), Idx(i), Key("Annots"), Idx(0), Key("Contents")});
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int h : hits) EXPECT_EQ(h, 200);
}

TEST(PDFPathFuzzCorpusReplay, PathExpression) {
    GARegisterMessages();
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PDFPathFuzz", vandrelfuzz::FuzzPathExpression);
    EXPECT_TRUE(vandrelfuzz::FuzzPathExpression(nullptr, 0));
}

}  // namespace
