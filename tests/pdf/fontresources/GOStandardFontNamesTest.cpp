/*
 * Checks the static helpers of GOFontResource that work on font names and on hexadecimal text. One
 * table drives the name tests: the head of each row must count as a standard name, and the rest
 * must come back as its alternatives, through both the GString and the std::string form of the
 * call. Further tests fix how names are compared, what happens to bytes outside ASCII, and that
 * several threads may ask at once. The two hexadecimal helpers share nothing with the table and
 * are tested by value alone.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "pdf/fontresources/GOFontResource.h"

namespace {

// Takes the length from the buffer instead of stopping at a zero byte, so a stray zero in a result
// would show up in a comparison.
std::string Text(const GBuffer& bytes) { return std::string(bytes.GetData(), size_t(bytes.GetLength())); }

// Goes through the GString form of the call and turns the result into plain strings, so that it
// compares directly with a table row. A name without alternatives gives an empty vector.
std::vector<std::string> Alternatives(const char* name) {
    GArray<GString> found;
    GOFontResource::GetAlternativeFontNames(GString(name), found);
    std::vector<std::string> out;
    for (const GString& text : found) out.push_back(Text(text.GetBuffer()));
    return out;
}

// Every standard name with its stand-ins, in the order they are tried.
const std::vector<std::vector<std::string>> kRows = {
    {"Times-Roman", "TimesNewRoman", "TimesNewRomanPS", "TimesNewRomanPSMT", "NimbusRomanNo9L-Regular",
     "OrvantaSerif"},
    {"Times-Bold", "TimesNewRoman-Bold", "TimesNewRoman,Bold", "TimesNewRomanPS-Bold",
     "TimesNewRomanPS-BoldMT", "NimbusRomanNo9L-Medium", "OrvantaSerif-Bold"},
    {"Times-Italic", "TimesNewRoman,Italic", "TimesNewRoman-Italic", "TimesNewRomanPS-Italic",
     "TimesNewRomanPS-ItalicMT", "NimbusRomanNo9L-RegularItalic", "OrvantaSerif-Italic"},
    {"Times-BoldItalic", "TimesNewRoman-BoldItalic", "TimesNewRoman,BoldItalic", "TimesNewRomanPS-BoldItalic",
     "TimesNewRomanPS-BoldItalicMT", "NimbusRomanNo9L-MediumItalic", "OrvantaSerif-BoldItalic"},
    {"Helvetica", "Arial", "ArialMT", "NimbusSansL-Regular", "OrvantaSans"},
    {"Helvetica-Bold", "Helvetica,Bold", "Arial-Bold", "Arial,Bold", "Arial-BoldMT", "NimbusSansL-Bold",
     "OrvantaSans-Bold"},
    {"Helvetica-Oblique", "Helvetica-Italic", "Helvetica,Italic", "Arial-Italic", "Arial,Italic",
     "Arial-ItalicMT", "NimbusSansL-RegularItalic", "OrvantaSans-Oblique"},
    {"Helvetica-BoldOblique", "Helvetica-BoldItalic", "Helvetica,BoldItalic", "Arial-BoldItalic",
     "Arial,BoldItalic", "Arial-BoldItalicMT", "NimbusSansL-BoldItalic", "OrvantaSans-BoldOblique"},
    {"Courier", "CourierNew", "CourierNewPSMT", "NimbusMonoL-Regular", "OrvantaSansMono"},
    {"Courier-Bold", "Courier,Bold", "CourierNew-Bold", "CourierNew,Bold", "CourierNewPS-BoldMT",
     "NimbusMonoL-Bold", "OrvantaSansMono-Bold"},
    {"Courier-Oblique", "Courier,Italic", "CourierNew-Italic", "CourierNew,Italic", "CourierNewPS-ItalicMT",
     "NimbusMonoL-RegularOblique", "OrvantaSansMono-Oblique"},
    {"Courier-BoldOblique", "Courier,BoldItalic", "CourierNew-BoldItalic", "CourierNew,BoldItalic",
     "CourierNewPS-BoldItalicMT", "NimbusMonoL-BoldOblique", "OrvantaSansMono-BoldOblique"},
    {"ZapfDingbats", "ZapfDingbatsItcL", "OrvantaZapf"},
    {"Symbol", "StandardSymbolsL", "OrvantaSym"},
};

TEST(GOStandardFontNamesTest, EveryRowGivesItsAlternativesInOrder) {
    for (const auto& row : kRows) {
        SCOPED_TRACE(row[0]);
        EXPECT_TRUE(GOFontResource::IsStandardFontName(GString(row[0].c_str())));
        std::vector<std::string> expected(row.begin() + 1, row.end());
        EXPECT_EQ(Alternatives(row[0].c_str()), expected);
        std::vector<std::string> utf8;
        GOFontResource::GetAlternativeFontNames(row[0], utf8);
        EXPECT_EQ(utf8, expected);
    }
}

// Case, spaces, underscores, hyphens and commas make no difference, and a separator may be missing
// altogether. Other characters do count: a trailing digit or full stop makes the name unknown, and
// so does an empty name.
TEST(GOStandardFontNamesTest, NamesCompareNormalised) {
    struct Case {
        const char* name;
        bool standard;
    };
    const Case cases[] = {
        {"Times Roman", true},
        {"Times_Roman", true},
        {"TimesRoman", true},
        {"times-roman", true},
        {"Courier-BoldOblique", true},
        {"CourierBoldOblique", true},
        {"Helvetica,Bold", true},
        {"HELVETICA", true},
        {"Zapf Dingbats", true},
        {"Arial", false},
        {"TimesNewRoman", false},
        {"Helvetica-Light", false},
        {"", false},
        {"Times-Roman2", false},
        {"Symbol.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GOFontResource::IsStandardFontName(GString(c.name)), c.standard);
    }
    // The alternatives of a name written another way are the row's, as
    // written; an alternative has none of its own.
    EXPECT_EQ(Alternatives("helvetica bold"), Alternatives("Helvetica-Bold"));
    EXPECT_EQ(Alternatives("Arial"), std::vector<std::string>());
    EXPECT_EQ(Alternatives("Unknown"), std::vector<std::string>());
}

// The output lists start with a stale entry, because a lookup that finds nothing must also clear
// what the caller passed in.
TEST(GOStandardFontNamesTest, NamesOutsideAsciiHaveNoAlternatives) {
    GString accented = GString::FromUTF8("Helvetic\xc3\xa4");
    GArray<GString> found;
    found.Append(GString("stale"));
    GOFontResource::GetAlternativeFontNames(accented, found);
    EXPECT_EQ(found.GetCount(), 0);
    EXPECT_FALSE(GOFontResource::IsStandardFontName(accented));

    // Here the foreign bytes follow a complete standard name. If they were simply skipped in the
    // comparison, "Helvetica" would be left and would match.
    std::vector<std::string> utf8 = {"stale"};
    GOFontResource::GetAlternativeFontNames(std::string("Helvetica\xc3\xa4"), utf8);
    EXPECT_TRUE(utf8.empty());
    // A byte above ASCII is no stand-in for a separator.
    GOFontResource::GetAlternativeFontNames(std::string("Helvetica\xa0"), utf8);
    EXPECT_TRUE(utf8.empty());
}

// The first two digits form a byte, which is wrapped onto the alphabet so that 0x41 gives A: the
// letter's index is (value + 13) mod 26. For "ff" that is 268 mod 26 = 8, which is I; for "00" it
// is 13, which is N. Digits after the pair are ignored, and a bad or missing digit gives an empty
// result.
TEST(GOStandardFontNamesTest, LetterFromHexPair) {
    struct Case {
        const char* hex;
        const char* letter;
    };
    const Case cases[] = {
        {"41", "A"},
        {"5a", "Z"},
        {"5A", "Z"},
        {"5b", "A"},
        {"00", "N"},
        {"ff", "I"},
        {"FF", "I"},
        {"0c", "Z"},
        {"0d", "A"},
        {"4142", "A"},
        // Not two hexadecimal digits.
        {"", ""},
        {"4", ""},
        {"g0", ""},
        {"0g", ""},
        {" 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(Text(GOFontResource::LetterFromHexPair(GBuffer(c.hex))), c.letter);
    }
}

// Each digit of the first half is combined with the digit at the same place in the second: "12ab"
// gives 1^a = b and 2^b = 9. With an odd length the last character belongs to neither half and is
// not even checked, so "12ab!" still works, while a bad digit inside a half empties the result.
// Output digits are lower case.
TEST(GOStandardFontNamesTest, XorHexHalves) {
    struct Case {
        const char* hex;
        const char* out;
    };
    const Case cases[] = {
        {"0f0f", "00"},
        {"12ab3", "b9"},
        {"12AB", "b9"},
        {"ffff0000", "ffff"},
        {"0123456789abcdef", "88888888"},
        {"", ""},
        {"7", ""},
        {"a5", "f"},
        {"00zz", ""},
        {"12ab!", "b9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        // Starts filled, so that the rows expecting an empty result prove that the output is
        // cleared.
        GBuffer out("stale");
        GOFontResource::XorHexHalves(GBuffer(c.hex), out);
        EXPECT_EQ(Text(out), c.out);
    }
}

// The tables are made once, whichever thread asks first.
TEST(GOStandardFontNamesTest, ConcurrentFirstUse) {
    // The latch holds the threads until all eight have arrived, so that their calls overlap as far
    // as possible.
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<int> answers(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            std::vector<std::string> found;
            GOFontResource::GetAlternativeFontNames(std::string("Symbol"), found);
            // Each thread writes only its own element of a vector sized beforehand, so no lock is
            // needed. Symbol has two alternatives and Courier adds 10 for being standard, hence
            // the 12 expected below.
            answers[i] =
                int(found.size()) + (GOFontResource::IsStandardFontName(GString("Courier")) ? 10 : 0);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int answer : answers) EXPECT_EQ(answer, 12);
}

}  // namespace
