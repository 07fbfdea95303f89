// The Type 2 structure checker: its state machine and stem rules over small
// charstrings, and silence over every URW CFF font.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/CharStringFuzzEntries.h"
#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFCharStringChecker.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFReader.h"

using namespace cfftest;

namespace {

std::string N(int v) { return B({v + 139}); }
std::string Op(int code) { return code >= 3072 ? B({12, code - 3072}) : B({code}); }

std::vector<std::string> Check(const std::string& charString, bool& ok) {
    vandrelfuzz::CharStringFont f;
    f.glyphs = {charString};
    GFReport read;
    std::unique_ptr<GFCFFFontData> font =
        vandrelfuzz::ReadCharStringFont(vandrelfuzz::BuildCharStringFont(f), read);
    GFCFFCharStringChecker2 checker(font.get());
    GFReport report;
    ok = checker.ProcessAll(report);
    return Warnings(report);
}

TEST(GFCFFCharStringCheckerTest, Findings) {
    const std::string path = N(0) + N(0) + Op(21) + N(5) + N(5) + Op(5);
    struct Case {
        const char* name;
        std::string charString;
        std::vector<std::string> warnings;
    } cases[] = {
        {"clean", N(50) + N(10) + N(20) + Op(18) + Op(19) + B({0x80}) + path + Op(14), {}},
        {"line first", N(5) + N(5) + Op(5) + Op(14), {}},
        {"hstem then hstemhm",
         N(1) + N(2) + Op(1) + N(3) + N(4) + Op(18) + path + Op(14),
         {"stemhm cannot be used after"}},
        {"hstemhm then hstem",
         N(1) + N(2) + Op(18) + N(3) + N(4) + Op(1) + path + Op(14),
         {"stem cannot be used after"}},
        {"implicit vstemhm", N(1) + N(2) + Op(18) + N(3) + N(4) + Op(19) + B({0xc0}) + path + Op(14), {}},
        {"mask without stemhm",
         N(1) + N(2) + Op(1) + Op(19) + B({0x80}) + path + Op(14),
         {"mask cannot be used without"}},
        {"two moves",
         N(0) + N(0) + Op(21) + N(1) + Op(22) + N(5) + N(5) + Op(5) + N(1) + Op(22) + Op(14),
         {"multiple moves in between subpaths"}},
        {"hstem after vstem",
         N(1) + N(2) + Op(3) + N(3) + N(4) + Op(1) + path + Op(14),
         {"operator (hstem) is not valid after vstem"}},
        {"cntrmask after hintmask",
         N(1) + N(2) + Op(18) + Op(19) + B({0x80}) + Op(20) + B({0x80}) + path + Op(14),
         {"operator (cntrmask) is not valid after hintmask"}},
        {"Type 1 operator",
         N(0) + N(500) + Op(13) + path + Op(9) + Op(14),
         {"Type 1 charstring only operator (hsbw) used", "Type 1 charstring only operator (closepath) used"}},
        {"cntrmask with plain stems",
         N(1) + N(2) + Op(1) + N(3) + N(4) + Op(20) + B({0xc0}) + path + Op(14),
         {}},
        {"width later", N(1) + N(2) + Op(18) + N(7) + N(0) + N(0) + Op(21) + Op(14), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok;
        const std::vector<std::string> warnings = Check(c.charString, ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(warnings.size(), c.warnings.size()) << (warnings.empty() ? "" : warnings[0]);
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
    }
    GBuffer name;
    GFCFFCharStringChecker2::GetStateName(9, name);
    EXPECT_EQ(std::string(name.GetData(), name.GetLength()), "endchar");
    GFCFFCharStringChecker2::GetStateName(12, name);
    EXPECT_EQ(std::string(name.GetData(), name.GetLength()), "unknown12");
}

TEST(GFCFFCharStringCheckerTest, UrwFontsAreClean) {
    const auto tables = fonttest::UrwCFFTables();
    if (tables.size() != 35) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts missing";
        GTEST_SKIP() << "fonts missing";
    }
    for (const auto& [name, cff] : tables) {
        GFReport report;
        GFCFFReader reader(U(cff), U(cff) + cff.size(), false, -1);
        std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
        ASSERT_TRUE(font);
        GFCFFCharStringChecker2 checker(font.get());
        EXPECT_TRUE(checker.ProcessAll(report)) << name;
        EXPECT_TRUE(Warnings(report).empty()) << name << ": " << Warnings(report)[0];
    }
}

}  // namespace
