#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GGlyphNames.h"
#include "base/core/GHashMap.h"
#include "base/core/GHashTableSize.h"
#include "support/ToolTestSupport.h"

namespace {

GCharCode Code(uint32_t value) {
    return value <= 0xFFFF ? GCharCode(static_cast<uint16_t>(value)) : GCharCode(value, 4);
}

std::vector<std::string> NamesOf(uint32_t value) {
    GArray<GBuffer> names;
    GFindGlyphNames(Code(value), names);
    std::vector<std::string> out;
    for (const GBuffer& name : names) out.emplace_back(name.GetData(), name.GetLength());
    return out;
}

bool CodeOfName(const char* name, GCharCode& code) { return GFindGlyphCode(GBuffer(name), code); }

TEST(GGlyphNames, BuiltInListsHaveTheirCounts) {
    int32_t entries = 0;
    int32_t twoUnits = 0;
    for (const GGlyphListEntry* e = GGlyphList; e->name; ++e) {
        ++entries;
        if (e->value > 0xFFFF) ++twoUnits;
    }
    EXPECT_EQ(entries, 4650);
    EXPECT_EQ(twoUnits, 76);
    EXPECT_STREQ(GGlyphList[0].name, "A");
    EXPECT_STREQ(GGlyphList[4275].name, "zukatakana");
    EXPECT_EQ(GGlyphList[4275].value, 0x30BAu);
    EXPECT_STREQ(GGlyphList[4276].name, "UPPER BLADE SCISSORS");
    EXPECT_STREQ(GGlyphList[4277].name, "a1");
    EXPECT_STREQ(GGlyphList[4649].name, "a191");

    std::map<int, int> blocks;
    int32_t pairs = 0;
    for (const GCompatibilityPair* p = GCompatibilityList; p->character; ++p) {
        ++pairs;
        ++blocks[int(p->character >> 8)];
    }
    EXPECT_EQ(pairs, 675);
    const std::map<int, int> expected = {
        {0x2F, 214}, {0x31, 94}, {0x32, 79}, {0x24, 66}, {0x33, 56}, {0x21, 46}, {0x20, 24}, {0x01, 18},
        {0x03, 13},  {0xFB, 13}, {0x00, 7},  {0xFE, 7},  {0x02, 6},  {0x30, 6},  {0x06, 4},  {0x0E, 4},
        {0x1F, 4},   {0x22, 4},  {0x2A, 4},  {0x0F, 2},  {0x2E, 2},  {0x05, 1},  {0x1E, 1}};
    EXPECT_EQ(blocks, expected);
}

TEST(GGlyphNames, TablesHoldEveryEntry) {
    // The start arms the tables; the first lookup builds them.
    GCharCode first;
    ASSERT_TRUE(CodeOfName("A", first));
    ASSERT_NE(GGlyphTables::glyphNameToCode, nullptr);
    EXPECT_EQ(GGlyphTables::glyphNameToCode->GetCount(), 4650);
    EXPECT_EQ(GGlyphTables::compatibilityMap->GetCount(), 675);
    // 3,874 distinct codes: 3,286 with one name, 588 with more.
    EXPECT_EQ(GGlyphTables::codeToGlyphName->GetCount(), 3286);
    EXPECT_EQ(GGlyphTables::codeToGlyphNames->GetCount(), 588);
    // Sized up front; none of them grew while it was filled.
    EXPECT_EQ(GGlyphTables::glyphNameToCode->GetCapacity(), GHashTableSize(4650));
    EXPECT_EQ(GGlyphTables::compatibilityMap->GetCapacity(), GHashTableSize(675));
    EXPECT_EQ(GGlyphTables::codeToGlyphName->GetCapacity(), GHashTableSize(4068));
    EXPECT_EQ(GGlyphTables::codeToGlyphNames->GetCapacity(), GHashTableSize(581));

    // Every name leads to its code, and the code's names include it.
    int32_t missing = 0;
    for (const GGlyphListEntry* e = GGlyphList; e->name; ++e) {
        GCharCode code;
        if (!CodeOfName(e->name, code) || code != Code(e->value)) ++missing;
        std::vector<std::string> names = NamesOf(e->value);
        if (std::find(names.begin(), names.end(), e->name) == names.end()) ++missing;
        bool single = GGlyphTables::codeToGlyphName->Find(Code(e->value)) != nullptr;
        bool multiple = GGlyphTables::codeToGlyphNames->Find(Code(e->value)) != nullptr;
        if (single == multiple) ++missing;
    }
    EXPECT_EQ(missing, 0);
}

TEST(GGlyphNames, PreferredNamesComeFirst) {
    EXPECT_EQ(NamesOf(0x0020), (std::vector<std::string>{"space", "spacehackarabic"}));
    EXPECT_EQ(NamesOf(0x2701), (std::vector<std::string>{"UPPER BLADE SCISSORS", "a1"}));
    // An AGL name, then the dingbat pair: the plain names before "a19".
    EXPECT_EQ(NamesOf(0x2713), (std::vector<std::string>{"checkmark", "CHECK MARK", "a19"}));
    EXPECT_EQ(NamesOf(0x0041), (std::vector<std::string>{"A"}));
    EXPECT_NE(GGlyphTables::codeToGlyphName->Find(Code(0x41)), nullptr);
    EXPECT_EQ(GGlyphTables::codeToGlyphNames->Find(Code(0x41)), nullptr);
    EXPECT_TRUE(NamesOf(0xE000).empty());

    GCharCode code;
    ASSERT_TRUE(CodeOfName("a1", code));
    EXPECT_EQ(code, Code(0x2701));
    ASSERT_TRUE(CodeOfName("dalethatafpatah", code));
    EXPECT_EQ(code.GetLength(), 4);
    EXPECT_EQ(code.ToUInt32(), 0x05D305B2u);
    EXPECT_FALSE(CodeOfName("notaglyphname", code));
    // Published names with three or more units are left out.
    EXPECT_FALSE(CodeOfName("lamedholamdagesh", code));
}

TEST(GGlyphNames, PreferenceRule) {
    struct Case {
        const char* current;
        const char* candidate;
        bool preferred;
    };
    const Case cases[] = {
        {"a12", "bullet", true},
        {"bullet", "a12", false},
        {"a", "x", true},
        {"x", "a", false},
        {"a191", "a19", true},
        {"a19", "a191", false},
        {"a1", "a2", false},
        {"space", "spacehackarabic", false},
        {"spacehackarabic", "space", true},
        {"ab1", "a1", false},
        {"a1b", "abc", false},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GIsPreferredGlyphName(c.current, int32_t(std::strlen(c.current)), c.candidate,
                                        int32_t(std::strlen(c.candidate))),
                  c.preferred)
            << c.current << " / " << c.candidate;
    }
}

TEST(GGlyphNames, ReverseMaps) {
    EXPECT_EQ(GGlyphTables::macRomanReverse[0x20], 0x20);
    EXPECT_EQ(GGlyphTables::macRomanReverse[0xA4], 0xDB);
    EXPECT_EQ(GGlyphTables::macRomanReverse[0x41], 0x41);
    EXPECT_EQ(GGlyphTables::macRomanReverse[0x01], 0x01);
    EXPECT_EQ(GGlyphTables::winAnsiReverse[0x20], 0x20);
    EXPECT_EQ(GGlyphTables::winAnsiReverse[0x2D], 0x2D);
    EXPECT_EQ(GGlyphTables::winAnsiReverse[0xE9], 0xE9);
    EXPECT_EQ(GGlyphTables::winAnsiReverse[0x09], 0x09);
    EXPECT_EQ(GGlyphTables::winAnsiReverse[0x01], 0);
    EXPECT_EQ(GGlyphTables::pdfDocReverse[0xF7], 0x87);
    EXPECT_EQ(GGlyphTables::pdfDocReverse[0x2D], 0x2D);
    EXPECT_EQ(GGlyphTables::pdfDocReverse[0xAD], 0);
    EXPECT_EQ(GGlyphTables::pdfDocReverse[0x0D], 0x0D);
}

TEST(GGlyphNames, CompatibilityReplacements) {
    struct Case {
        uint32_t character;
        uint32_t replacement;
    };
    const Case cases[] = {{0x00A8, 0x00200308}, {0x00AD, 0x002D},     {0x00A0, 0x0020},
                          {0x00B5, 0x03BC},     {0x0132, 0x0049004A}, {0xFB01, 0x00660069},
                          {0xFE4D, 0x005F},     {0x2F00, 0x4E00},     {0x2026, 0x002E002E}};
    for (const Case& c : cases) {
        GCharCode out;
        ASSERT_TRUE(GFindCompatibility(Code(c.character), out)) << std::hex << c.character;
        EXPECT_EQ(out, Code(c.replacement)) << std::hex << c.character;
    }
    GCharCode out;
    EXPECT_FALSE(GFindCompatibility(Code(0x0041), out));
    // Superscripts are not in the list.
    EXPECT_FALSE(GFindCompatibility(Code(0x00B2), out));
}

TEST(GGlyphNames, FreeAndRebuild) {
    GFreeGlyphTables();
    EXPECT_EQ(GGlyphTables::glyphNameToCode, nullptr);
    EXPECT_EQ(GGlyphTables::codeToGlyphNames, nullptr);
    GCharCode code;
    EXPECT_FALSE(CodeOfName("A", code));
    EXPECT_TRUE(NamesOf(0x41).empty());
    // The reverse maps outlive the hash tables.
    EXPECT_EQ(GGlyphTables::macRomanReverse[0xA4], 0xDB);
    GBuildGlyphTables();
    EXPECT_EQ(GGlyphTables::glyphNameToCode->GetCount(), 4650);
    EXPECT_EQ(NamesOf(0x0020), (std::vector<std::string>{"space", "spacehackarabic"}));
}

// Armed, nothing is built until a lookup, which any of the three kinds
// makes; lookups from several threads build the tables once.
TEST(GGlyphNames, ArmedTablesBuildAtTheFirstLookupConcurrent) {
    using Lookup = bool (*)();
    const Lookup lookups[] = {
        [] {
            GCharCode code;
            return CodeOfName("space", code) && code == Code(0x20);
        },
        [] { return NamesOf(0x0041) == std::vector<std::string>{"A"}; },
        [] {
            GCharCode out;
            return GFindCompatibility(Code(0xFB01), out);
        },
    };
    for (Lookup lookup : lookups) {
        GFreeGlyphTables();
        GArmGlyphTables();
        EXPECT_EQ(GGlyphTables::glyphNameToCode, nullptr);
        EXPECT_EQ(GGlyphTables::compatibilityMap, nullptr);
        EXPECT_TRUE(lookup());
        ASSERT_NE(GGlyphTables::glyphNameToCode, nullptr);
        EXPECT_EQ(GGlyphTables::glyphNameToCode->GetCount(), 4650);
        EXPECT_EQ(GGlyphTables::compatibilityMap->GetCount(), 675);
    }
    GFreeGlyphTables();
    GCharCode code;
    EXPECT_FALSE(CodeOfName("A", code));
    GArmGlyphTables();
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            GCharCode mine;
            if (CodeOfName("A", mine) && mine == Code(0x41)) ++found;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(found.load(), 4);
    EXPECT_EQ(GGlyphTables::glyphNameToCode->GetCount(), 4650);
}

// The tables against the Unicode database as python's unicodedata reads it,
// and against the published glyph list of python's fontTools.
TEST(GGlyphNames, MatchesPublishedData) {
    const char* script =
        "import unicodedata\n"
        "try:\n"
        "    from fontTools import agl\n"
        "    text = agl._aglText\n"
        "except ImportError:\n"
        "    text = ''\n"
        "for line in text.splitlines():\n"
        "    if line and not line.startswith('#'):\n"
        "        n, u = line.split(';')\n"
        "        print('G', n, u.replace(' ', '_'))\n"
        "for c in range(0x10000):\n"
        "    d = unicodedata.decomposition(chr(c))\n"
        "    if d.startswith('<compat>') and len(d.split()) <= 3:\n"
        "        print('C', '%04X' % c, '_'.join(d.split()[1:]))\n";
    // fontTools is the python3-fonttools package of the install script.
    std::string command = "P=python3; [ -x /usr/bin/python3 ] && P=/usr/bin/python3; $P -c \"" +
                          std::string(script) + "\" 2>/dev/null";
    // The script holds no double quotes, dollar signs or backslashes, so the
    // shell passes it as it is.
    std::string out;
    tooltest::RunTool(command, out);
    std::istringstream in(out);
    int glyphs = 0, skipped = 0, compat = 0, absent = 0, wrong = 0;
    std::string kind, first, second;
    while (in >> kind >> first >> second) {
        std::vector<uint32_t> units;
        for (char* p = second.data(); *p;) {
            char* end = p;
            units.push_back(uint32_t(std::strtoul(p, &end, 16)));
            if (end == p || (*end && *end != '_')) break;
            p = *end ? end + 1 : end;
        }
        if (units.size() > 2 || units.empty()) {
            ++skipped;
            continue;
        }
        uint32_t value = units.size() == 1 ? units[0] : (units[0] << 16 | units[1]);
        if (kind[0] == 'G') {
            ++glyphs;
            GCharCode code;
            if (!CodeOfName(first.c_str(), code) || code != Code(value)) ++wrong;
        } else {
            ++compat;
            GCharCode out;
            uint32_t character = uint32_t(std::strtoul(first.c_str(), nullptr, 16));
            // A newer database may know characters the list predates.
            if (!GFindCompatibility(Code(character), out)) {
                ++absent;
            } else if (out != Code(value)) {
                ++wrong;
            }
        }
    }
    if (compat == 0) TOOLTEST_ORACLE_UNAVAILABLE("python3 is not available");
    EXPECT_EQ(compat - absent, 484);
    EXPECT_EQ(wrong, 0);
    // The glyph list comes from fontTools (python3-fonttools).
    if (glyphs == 0) TOOLTEST_ORACLE_UNAVAILABLE("python3-fonttools is not installed");
    EXPECT_EQ(glyphs, 4276);
    EXPECT_EQ(skipped, 5);
}

}  // namespace
