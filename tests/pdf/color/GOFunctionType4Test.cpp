/*
 * Checks PDF calculator functions (FunctionType 4) from the operator name table through the
 * compiled byte code and its stack up to whole functions with Domain and Range. The shared path
 * compiles program text from a memory stream, runs it on the inputs and turns the remaining stack
 * into a string such as "i3 r0.5", which is compared with the expected one. The letter carries the
 * entry's type, so the integer 3 and the real 3 differ. Faults are compared by error code. The
 * locale check does the same work in a forked child and gets the result strings back through a
 * pipe.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FunctionTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/color/GOCalculatorNames.h"
#include "pdf/color/GOCalculatorProgram.h"
#include "pdf/color/GOFunctionType4.h"
#include "support/ExceptionTestSupport.h"

namespace {

// The entries a program left, bottom first: i3 r0.5 b1.
std::string Entries(const GOCalculatorProgram& compiled) {
    std::string out;
    for (int32_t i = 0; i < compiled.GetDepth(); ++i) {
        const GOCalculatorProgram::Entry& e = compiled.GetEntry(i);
        // Ten significant digits keep the text short enough for 64 bytes and hide rounding noise
        // in the last places: the sine of 30 degrees may be a hair under 0.5 and still prints as
        // r0.5.
        char value[64];
        // Reals sit in their own member; integers and booleans share the integer member, so the
        // kind alone decides between i1 and b1.
        if (e.kind == GOCalculatorProgram::kReal)
            std::snprintf(value, sizeof value, "r%.10g", e.real);
        else
            std::snprintf(value, sizeof value, "%c%d", e.kind == GOCalculatorProgram::kInteger ? 'i' : 'b',
                          e.integer);
        out += (out.empty() ? "" : " ") + std::string(value);
    }
    return out;
}

// Fills a program owned by the caller, so the caller can read its stack after the text and the
// stream are gone. Exceptions from compiling or running pass through; the callers catch them where
// a fault is expected.
void CompileAndRun(GOCalculatorProgram& compiled, const std::string& program,
                   const std::vector<double>& inputs) {
    // The size is passed along, so NUL bytes inside the program text reach the compiler instead of
    // ending the text.
    GBuffer text(program.data(), static_cast<int>(program.size()));
    GMemoryInStream source(text);
    compiled.Compile(source);
    compiled.Run(inputs.data(), static_cast<int32_t>(inputs.size()));
}

// The stack a program leaves.
std::string Stack(const std::string& program, const std::vector<double>& inputs = {}) {
    // A new program for each call, so no entry of an earlier run can show up in the result.
    GOCalculatorProgram compiled;
    CompileAndRun(compiled, program, inputs);
    return Entries(compiled);
}

using CalculatorTest = FunctionTest;

// An operator's code is its position in this table, and the compiler writes that code into the
// byte code, so "and" is 0, "true" 40 and "false" 41. Moving a word changes compiled programs; the
// next test expects the 40 for "true".
TEST_F(CalculatorTest, TheOperatorTableInItsOrder) {
    const char* words[] = {"and", "or",    "xor",  "not",      "if",      "ifelse", "eq",   "ge",    "gt",
                           "le",  "lt",    "ne",   "pop",      "dup",     "copy",   "exch", "index", "roll",
                           "abs", "add",   "atan", "bitshift", "ceiling", "cos",    "cvi",  "cvr",   "div",
                           "exp", "floor", "idiv", "ln",       "log",     "mod",    "mul",  "neg",   "round",
                           "sin", "sqrt",  "sub",  "truncate", "true",    "false"};
    ASSERT_EQ(GOCalculatorNames::Count(), 42u);
    for (int code = 0; code < 42; ++code) {
        EXPECT_STREQ(GOCalculatorNames::Name(code), words[code]);
        EXPECT_EQ(GOCalculatorNames::Find(words[code]), code);
    }
    // Find matches whole words, so a longer word that starts with an operator is unknown. Name
    // answers null one past the last code.
    EXPECT_EQ(GOCalculatorNames::Find("roll2"), -1);
    EXPECT_EQ(GOCalculatorNames::Name(42), nullptr);
}

// Pins the byte layout. An integer takes 1 + 4 bytes (0 to 4), a real 1 + 8 (5 to 13), "true" 1
// (14). The conditional jump fills 15 to 19, the first block 20 to 24, the jump over the second
// block 25 to 29 and the second block 30 to 34, which makes 35 bytes.
TEST_F(CalculatorTest, CodeHoldsJumpsAndLiterals) {
    GBuffer text("{ 1 2.5 true { 1 } { 2 } ifelse }");
    GMemoryInStream source(text);
    GOCalculatorProgram program;
    program.Compile(source);
    const std::vector<uint8_t>& code = program.GetCode();
    ASSERT_EQ(code.size(), 35u);
    EXPECT_EQ(code[0], GOCalculatorProgram::kPushInteger);
    EXPECT_EQ(code[0], 49);
    EXPECT_EQ(code[5], GOCalculatorProgram::kPushReal);
    EXPECT_EQ(code[5], 48);
    double real;
    // Operands follow their opcode without padding, so this double starts at offset 6; memcpy
    // reads it where a cast pointer would be misaligned.
    std::memcpy(&real, &code[6], 8);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(code[14], 40);
    EXPECT_EQ(code[15], GOCalculatorProgram::kJumpIfFalse);
    EXPECT_EQ(code[15], 46);
    int32_t to;
    std::memcpy(&to, &code[16], 4);
    // Jump targets are offsets from the start of the code. A false condition goes to 30, the first
    // byte of the second block.
    EXPECT_EQ(to, 30);
    EXPECT_EQ(code[25], GOCalculatorProgram::kJump);
    EXPECT_EQ(code[25], 45);
    std::memcpy(&to, &code[26], 4);
    // After the first block the jump goes to 35, the end of the code, and so skips the second
    // block.
    EXPECT_EQ(to, 35);
    // The program has not been run yet; the first 1024 entries are there all the same.
    EXPECT_EQ(program.GetStackCapacity(), 1024);
}

// NUL and form feed are white space in PDF, as space, tab and the line ends
// are: each ends a word, alone or in a run, also before a brace.
TEST_F(CalculatorTest, NulAndFormFeedEndWords) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after an embedded NUL, where a plain literal would be cut at
    // the first one. An octal escape takes at most three digits, so \0002 is a NUL followed by the
    // digit 2.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ 1\0002 add }"s, "i3"},
        {"{ 2\f3\fmul }", "i6"},
        {"{\0001 2\0\f\0exch\f}"s, "i2 i1"},
        {"{ 4\0dup\0mul }"s, "i16"},
        {"{ 1.5\f2\0sub }"s, "r-0.5"},
        {"{ true\f{ 1 }\0{ 2 }\fifelse\0}"s, "i1"},
        {"{ 3\f% a comment\n4\0add }"s, "i7"},
    };
    for (const auto& [program, stack] : cases) {
        SCOPED_TRACE(program);
        EXPECT_EQ(Stack(program), stack);
    }
}

// Each row shows results with their types. Integers wrap at 32 bits (65536 times 65536 gives 0),
// while cvi, round and truncate stop at the limits (1e20 gives 2147483647). Division by zero gives
// 0 and no error. idiv and mod cut toward zero: -7 by 2 gives -3 and -1, since -3 * 2 - 1 is -7.
TEST_F(CalculatorTest, OperatorsGiveTheirResults) {
    // Roll counts are reduced modulo the group size: for 3 entries -2147483648 acts as 1, so 1 2 3
    // becomes 3 1 2. In "5 4 -3 roll" the 5 is still data; the group 2 3 4 5 moves down by three,
    // which equals up by one. A shift by 33 acts as a shift by 1. An integer literal too large for
    // 32 bits, such as 4294967296, becomes a real.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ 3 2 idiv }", "i1"},
        {"{ -7 2 idiv -7 2 mod }", "i-3 i-1"},
        {"{ 1 0 div }", "r0"},
        {"{ 7 0 mod 7 0 idiv }", "i0 i0"},
        {"{ -2147483648 -1 idiv }", "i-2147483648"},
        {"{ -2147483648 -1 mod }", "i0"},
        {"{ 2147483647 1 add }", "i-2147483648"},
        {"{ 65536 65536 mul }", "i0"},
        {"{ -2.6 round 2.5 round 2.7 truncate -2.7 truncate }", "i-3 i3 i2 i-2"},
        {"{ 1e20 cvi -1e20 cvi 1e20 round -1e20 truncate }",
         "i2147483647 i-2147483648 i2147483647 i-2147483648"},
        {"{ 5 round true truncate }", "i5 b1"},
        {"{ 2.9 cvi -2.9 cvi 3 cvr }", "i2 i-2 r3"},
        {"{ 1 2 3 3 1 roll }", "i3 i1 i2"},
        {"{ 1 2 3 3 -1 roll }", "i2 i3 i1"},
        {"{ 1 2 3 4 4 2 roll }", "i3 i4 i1 i2"},
        {"{ 1 2 3 4 5 4 -3 roll }", "i1 i5 i2 i3 i4"},
        {"{ 1 2 3 3 -2147483648 roll }", "i3 i1 i2"},
        {"{ 1 2 0 1 roll 2 0 roll }", "i1 i2"},
        {"{ 1 2 3 2 copy }", "i1 i2 i3 i2 i3"},
        {"{ 1 2 0 copy 1 -1 copy }", "i1 i2 i1"},
        {"{ 1 2 3 1 index }", "i1 i2 i3 i2"},
        {"{ 1 2 exch }", "i2 i1"},
        {"{ 1 pop 2 dup }", "i2 i2"},
        {"{ 1 -1 bitshift 1 33 bitshift -8 -1 bitshift 1 31 bitshift }", "i0 i2 i-4 i-2147483648"},
        {"{ 1 1 atan -1 0 atan 0 1 atan }", "r45 r270 r0"},
        {"{ 90 sin 180 cos 30 sin }", "r1 r-1 r0.5"},
        {"{ true 1 eq 1 1.0 eq 2 1 gt 1 2 lt 2 2 ge 2 2 le 1 2 ne false 0 ne }", "b1 b1 b1 b1 b1 b1 b1 b0"},
        {"{ 12 10 and 12 10 or 12 10 xor 1 not }", "i8 i14 i6 i-2"},
        {"{ true false and true false or true true xor true not }", "b0 b1 b0 b0"},
        {"{ 5 abs -5 abs -2.5 abs -2147483648 abs }", "i5 i5 r2.5 i-2147483648"},
        {"{ 3 neg 2.5 neg true neg -2147483648 neg }", "i-3 r-2.5 r-1 i-2147483648"},
        {"{ 3 ceiling 2.2 ceiling -2.2 floor }", "r3 r3 r-3"},
        {"{ 4 sqrt 100 log 1 ln 2 3 exp }", "r2 r2 r0 r8"},
        {"{ 1 2.5 add 3 1 sub 2 0.5 mul }", "r3.5 i2 r1"},
        {"{ true { 1 } { 2 } ifelse false { 3 } { 4 } ifelse }", "i1 i4"},
        {"{ false { 1 } if 5 true { 6 } if }", "i5 i6"},
        {"{ true { false { 1 } { true { 2 } if } ifelse } if }", "i2"},
        // Numbers read as PostScript reads them.
        {"{ 1e5 2.5e2 +5 .5 -.5 3abc 1E-1 4294967296 }", "r100000 r250 i5 r0.5 r-0.5 i3 r0.1 r4294967296"},
        // A comment is white space: it ends the word before it.
        {"{ 1 2%c\nadd }", "i3"},
        {"{ 1 2 % two\r\n\r\n  add }", "i3"},
        {"{true{1 2 add}if false{0}{1 2 sub}ifelse}", "i3 i-1"},
        // The text after the closing brace is never read.
        {"{ 7 } 8 } garbage {", "i7"},
    };
    for (const auto& [program, stack] : cases) {
        SCOPED_TRACE(program);
        std::string got;
        // An exception becomes a nonzero code here and leaves the string empty, so one bad row
        // fails by itself and the rows after it still run.
        EXPECT_EQ(testsupport::CodeOf([&] { got = Stack(program); }), 0);
        EXPECT_EQ(got, stack);
    }
}

// Compiling and running happen in one call, so a syntax fault such as a missing brace and a
// run-time fault such as an empty stack must give the same code, 1122000.
TEST_F(CalculatorTest, EveryFaultIsTheSameError) {
    // Opens kMaxNesting blocks inside the program's own braces, one more than allowed; the
    // matching tail closes each of them with an if.
    std::string deep;
    for (int i = 0; i < GOCalculatorProgram::kMaxNesting; ++i) deep += "true { ";
    std::string closing;
    for (int i = 0; i < GOCalculatorProgram::kMaxNesting; ++i) closing += " } if";
    std::string grow = "{ 1";
    // Doubles the stack: starting from one entry, "1 copy" leaves 2, "2 copy" leaves 4, and so on.
    // The last n is the largest power of two not above kMaxStack, so that copy would need 2n
    // entries, more than the limit.
    for (int n = 1; n <= GOCalculatorProgram::kMaxStack; n *= 2) grow += " " + std::to_string(n) + " copy";
    grow += " }";
    const std::vector<std::string> programs = {
        "2 mul",
        "{ 2 mul",
        "",
        "{ foo }",
        "{ 1 if }",
        "{ if }",
        "{ ifelse }",
        "{ true { 1 } }",
        "{ true { 1 } { 2 } if }",
        "{ true { 1 } ifelse }",
        "{ 1 { 2 } if }",
        "{ pop }",
        "{ dup }",
        "{ 1 exch }",
        "{ 1 add }",
        "{ neg }",
        "{ 1 2 5 copy }",
        "{ 1 copy }",
        "{ 1 2 3 3 index }",
        "{ 1 2 -1 index }",
        "{ 1 2 3 4 1 roll }",
        "{ 1 roll }",
        "{ true 1 and }",
        "{ 1.5 2 or }",
        "{ 1.5 not }",
        "{ { 1 } }",
        "{ 1 " + std::string(5000, '7') + " }",
        "{ " + deep + "1" + closing + " }",
        grow,
    };
    for (const std::string& program : programs) {
        // Cut to 60 characters because some programs run to thousands.
        SCOPED_TRACE(program.substr(0, 60));
        EXPECT_EQ(testsupport::CodeOf([&] { (void)Stack(program); }), 1122000);
    }
    // One level less nests.
    std::string fine;
    // Starts at 1 and so opens kMaxNesting - 1 blocks. Together with the failing program above
    // this fixes the limit from both sides.
    for (int i = 1; i < GOCalculatorProgram::kMaxNesting; ++i) fine += "true { ";
    std::string end;
    for (int i = 1; i < GOCalculatorProgram::kMaxNesting; ++i) end += " } if";
    EXPECT_EQ(Stack("{ " + fine + "1" + end + " }"), "i1");
}

// Inputs are clipped to Domain before the run and outputs to Range after it: 3 enters the empty
// program as 1, and 0.75 doubled to 1.5 leaves as 1. The number of Range pairs says how many
// entries are taken from the top, so "1 2 3" with one pair gives 3. They come out in stack order,
// the deepest first.
TEST_F(CalculatorTest, FunctionsClipAndTakeTheTopEntries) {
    auto f = [&](const std::string& entries, const std::string& program) {
        return Function("<< /FunctionType 4 " + entries + " >>stream\n" + program);
    };
    struct Case {
        std::string entries;
        std::string program;
        std::vector<double> in;
        std::vector<double> out;
    };
    const std::vector<Case> cases = {
        {"/Domain [0 1] /Range [0 1]", "{ 2 mul }", {0.75}, {1}},
        {"/Domain [0 1] /Range [0 1]", "{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", {0.6}, {1}},
        {"/Domain [0 1] /Range [0 1]", "{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", {0.5}, {0}},
        {"/Domain [0 1] /Range [0 1]", "{ }", {3}, {1}},
        {"/Domain [0 1] /Range [0 1 0 2]", "{ dup 2 mul }", {0.75}, {0.75, 1.5}},
        {"/Domain [0 1] /Range [0 10]", "{ 1 2 3 }", {0.5}, {3}},
        {"/Domain [0 1 0 1] /Range [-1 1]", "{ sub }", {0.25, 1}, {-0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GRef<GOFunction> function = f(c.entries, c.program);
        EXPECT_VALUES_NEAR(Eval(*function, c.in), c.out, 1e-12);
        // Compiled once, the same again.
        EXPECT_VALUES_NEAR(Eval(*function, c.in), c.out, 1e-12);
    }
    // Two Range pairs ask for two results, but the program leaves one entry.
    GRef<GOFunction> two = f("/Domain [0 1] /Range [0 1 0 1]", "{ 2 mul }");
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*two, {0.5}); }), 1122000);
    // Two inputs for a Domain with one pair are refused, even though the program itself would
    // accept them.
    GRef<GOFunction> inputs = f("/Domain [0 1] /Range [0 1]", "{ }");
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*inputs, {0.5, 0.5}); }), 1122000);
    // Making the function does not raise; the broken program shows at evaluation. The second call
    // must raise again, so a failed compile may not be remembered as a finished one.
    GRef<GOFunction> broken = f("/Domain [0 1] /Range [0 1]", "{ 1 add");
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*broken, {0.5}); }), 1122000);
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*broken, {0.5}); }), 1122000);
    // The stack grows past its first 1024 entries in steps.
    GRef<GOFunction> many = f("/Domain [0 1] /Range [0 1]",
                              "{ 1 1 copy 2 copy 4 copy 8 copy 16 copy 32 copy 64 copy "
                              "128 copy 256 copy 512 copy 1024 copy }");
    EXPECT_VALUES_NEAR(Eval(*many, {0.5}), std::vector<double>{1}, 0);
    // The input lies below the copied ones, so after "n copy" the depth is 2n + 1, and 2049 at the
    // end. That is one entry past 2048 and needs a third step of 1024.
    EXPECT_EQ(static_cast<GOFunctionType4*>(many.Get())->GetProgram().GetStackCapacity(), 2048 + 1024);
}

// The stacks the programs leave, evaluated in a child process under a
// locale whose decimal point is a comma (made for the test), so that the
// C library's locale cache stays out of this process; with what the locale's
// own formatted reading makes of "0.5". Empty when no such locale can be made.
std::string StacksUnderGermanLocale(const std::string& folder, const std::vector<std::string>& programs) {
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    // A nonzero exit of localedef is accepted as long as the numeric category was written, since
    // that is the part the test depends on.
    if (std::system(command.c_str()) != 0 && !std::ifstream(folder + "/de_DE.UTF-8/LC_NUMERIC")) return "";
    int ends[2];
    if (::pipe(ends) != 0) return "";
    // If fork fails, child is -1: the parent path below then reads an empty pipe, skips the wait
    // and returns the empty string.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        ::setenv("LOCPATH", folder.c_str(), 1);
        // LOCPATH has to be set before this call, because the C library looks there for the locale
        // just made. If it is not found, nothing is written and the parent sees an empty result.
        const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
        std::string out;
        if (german != static_cast<locale_t>(0)) {
            ::uselocale(german);
            // Evidence that the locale is active: 0.5 prints as "0,5", and reading "0.5" stops at
            // the point with 0. Times ten as an integer that gives 0, where a locale with a
            // decimal point would give 5.
            char shown[16];
            std::snprintf(shown, sizeof shown, "%.1f", 0.5);
            double scanned = 0;
            std::sscanf("0.5", "%lf", &scanned);
            // The programs are kept until the locale is switched back, because Entries formats
            // reals with snprintf and would otherwise write a comma into the result.
            std::vector<GOCalculatorProgram> compiled(programs.size());
            std::vector<bool> failed(programs.size(), false);
            for (size_t i = 0; i < programs.size(); ++i) {
                // No exception may leave the child's branch: it would unwind into the test
                // runner's copy in this process, which would go on as a second test run.
                try {
                    CompileAndRun(compiled[i], programs[i], {0.5});
                } catch (...) {
                    failed[i] = true;
                }
            }
            ::uselocale(LC_GLOBAL_LOCALE);
            out = std::string(shown) + " " + std::to_string(static_cast<int>(scanned * 10));
            for (size_t i = 0; i < programs.size(); ++i)
                out += "|" + (failed[i] ? "failed" : Entries(compiled[i]));
        }
        (void)!::write(ends[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    // Reading ends when the last write end is closed, so the parent has to close its own copy
    // first. Reading also comes before waiting: a child blocked on a full pipe would otherwise not
    // exit.
    std::string result;
    char chunk[256];
    ssize_t n;
    while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0) result.append(chunk, static_cast<size_t>(n));
    ::close(ends[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return result;
}

TEST_F(CalculatorTest, NumbersReadTheSameUnderAGermanLocale) {
    const std::vector<std::string> programs = {"{ 0.5 add }", "{ 2.5e-1 mul 1e1 div }",
                                               "{ .25 sub 1E0 exp }"};
    // The prefix is what the child reports for the comma locale's own formatting; the stacks after
    // it are computed in this process under its usual locale.
    std::string expected = "0,5 0";
    for (const std::string& p : programs) expected += "|" + Stack(p, {0.5});
    // A fixed value, so that the two processes cannot agree on the same wrong reading.
    EXPECT_EQ(Stack(programs[0], {0.5}), "r1");
    if (!tooltest::RequireTool("localedef")) TOOLTEST_ORACLE_UNAVAILABLE("localedef missing");
    const std::string got = StacksUnderGermanLocale(folder.Native(""), programs);
    // A child that got its locale writes at least the prefix, so an empty string means that the
    // comparison could not be set up.
    if (got.empty()) TOOLTEST_ORACLE_UNAVAILABLE("no de_DE locale could be made");
    // The locale was in force: its formatted reading stops at the point.
    EXPECT_EQ(got, expected);
}

}  // namespace
