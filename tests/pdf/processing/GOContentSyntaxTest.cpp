#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "base/core/GBuffer.h"
#include "pdf/processing/GOContentSyntax.h"

namespace {

std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

std::string Real(double v, bool blank = false) {
    GBuffer out("x");
    GBuffer scratch;
    GOContentSyntax::AppendReal(out, scratch, v, blank);
    return Bytes(out).substr(1);
}

TEST(GOContentSyntaxTest, NumbersAreWrittenByteForByte) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1e-17, "0"},
        {-1e-17, "0"},
        {0.1, "0.1"},
        {0.0123456789, "0.0123456"},
        {0.09999999, "0.0999999"},
        // The formatter cuts the shortest decimal form, so a short decimal
        // does not turn into a run of nines.
        {0.0003, "0.0003"},
        {1.5e-10, "0.00000000015"},
        {-0.0042, "-0.0042"},
        {0.125, "0.125"},
        {1.5, "1.5"},
        {2, "2"},
        {2.000006, "2.00001"},
        {-0.333333, "-0.33333"},
        {1234.567891, "1234.56789"},
        {9999.999994, "9999.99999"},
        {10000, "10000"},
        {123456.7, "123456.7"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Real(c.value), c.text) << c.value;
    EXPECT_EQ(Real(2, true), "2 ");
    // Beyond 1e50 the value is clamped: fixed digits, no exponent, no point.
    const std::string huge = Real(1e60);
    EXPECT_EQ(huge.size(), 51u) << huge;
    EXPECT_EQ(huge.find_first_not_of("0123456789"), std::string::npos) << huge;
    EXPECT_EQ(huge.substr(0, 2), "10");
}

TEST(GOContentSyntaxTest, NearNumbersHaveTheDigitsTheirToleranceNeeds) {
    const struct {
        double value;
        double tolerance;
        const char* text;
    } cases[] = {
        {2, 0, "2"},
        {1.1666667, 1e-9, "1.1666667"},
        {35.0 / 30, 1e-9, "1.166666667"},
        // Float residue goes, the file's digits stay.
        {-1.319946 + 2e-15, 1.3e-9, "-1.319946"},
        {0.24 * 3.119854, 7.5e-10, "0.74876496"},
        {4e-15, 1e-9, "0"},
        {-4e-15, 1e-9, "0"},
        {0.0003, 1e-15, "0.0003"},
        {-1.5e-10, 1e-20, "-0.00000000015"},
        // Where the formatter's five decimals are near enough, its text.
        {123456.123456789, 1e-4, "123456.12346"},
        {std::numeric_limits<double>::quiet_NaN(), 1e-9, "0"},
    };
    for (const auto& c : cases) {
        GBuffer out("x");
        GBuffer scratch;
        GOContentSyntax::AppendCloseReal(out, scratch, c.value, c.tolerance, false);
        EXPECT_EQ(Bytes(out).substr(1), c.text) << c.value;
        EXPECT_EQ(Bytes(scratch), c.text);
    }
    GBuffer out;
    GBuffer scratch;
    GOContentSyntax::AppendCloseReal(out, scratch, 1.5, 0);
    EXPECT_EQ(Bytes(out), "1.5 ");
}

TEST(GOContentSyntaxTest, NumbersIgnoreTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if ((german = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
    if (german == nullptr) {
        // Compiled into a private folder where the system has none.
        const std::string folder = std::filesystem::temp_directory_path() / "vandrel-locale";
        std::filesystem::create_directories(folder);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            const char* oldPath = std::getenv("LOCPATH");
            const std::string savedPath = oldPath ? oldPath : "";
            ::setenv("LOCPATH", folder.c_str(), 1);
            german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
            if (oldPath)
                ::setenv("LOCPATH", savedPath.c_str(), 1);
            else
                ::unsetenv("LOCPATH");
        }
        std::filesystem::remove_all(folder);
    }
    if (german == nullptr) GTEST_SKIP() << "no German locale available";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");
    const std::string mid = Real(1.5);
    const std::string large = Real(123456.25);
    const std::string small = Real(0.0042);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(mid, "1.5");
    EXPECT_EQ(large, "123456.25");
    EXPECT_EQ(small, "0.0042");
}

TEST(GOContentSyntaxTest, OperatorStringsAndLiterals) {
    namespace o = GOContentOps;
    const struct {
        std::string_view op;
        const char* bytes;
    } cases[] = {
        {o::kSave, "q\n"},
        {o::kRestore, "Q\n"},
        {o::kClipEvenOdd, "W*\nn\n"},
        {o::kClipNonZero, "W\nn\n"},
        {o::kShowArrayEnd, "] TJ\n"},
        {o::kRenderMode, " Tr\n"},
        {o::kDo, " Do\n"},
        {o::kEndInlineImage, "\nEI\n"},
        {o::kInlineImageData, "ID"},
        {o::kShading, " sh\n"},
        {o::kFillSpace, " cs\n"},
        {o::kStrokePattern, " SCN\n"},
        {o::kFillColorN, "scn\n"},
        {o::kExtGState, " gs\n"},
        {o::kIntent, " ri\n"},
        {o::kBlankSlash, " /"},
        {o::kZero, "0 "},
        {o::kTranslationOnly, "1 0 0 1 "},
        {o::kDeviceCMYKName, "/DeviceCMYK"},
        {o::kPatternName, "/Pattern"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c.op), c.bytes);
}

TEST(GOContentSyntaxTest, StringsEscapeDelimitersAndControlBytes) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {std::string("\x28\x0a\xe9", 3), std::string("(\\(\\012\xe9)")},
        {"a)b\\c", "(a\\)b\\\\c)"},
        {std::string("\x00\x1f ~", 4), "(\\000\\037 ~)"},
        {"", "()"},
        {"plain text", "(plain text)"},
    };
    for (const auto& c : cases) {
        GBuffer out;
        GOContentSyntax::AppendString(out, GBuffer(c.in.data(), static_cast<int>(c.in.size())));
        EXPECT_EQ(Bytes(out), c.out) << c.in;
    }
}

TEST(GOContentSyntaxTest, NamesStayOneToken) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"My Tag", "/My#20Tag"},
        {"P q", "/P#20q"},
        {"\t\n\f\r #%()/<>[]{}", "/#09#0A#0C#0D#20#23#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
        {std::string("\x7f\x80\xff\x01", 4), "/#7f#80#ff#01"},
        {"F1", "/F1"},
    };
    for (const auto& c : cases) {
        GBuffer out;
        GOContentSyntax::AppendName(out, GBuffer(c.in.data(), static_cast<int>(c.in.size())));
        EXPECT_EQ(Bytes(out), c.out) << c.in;
    }
}

TEST(GOContentSyntaxTest, IntegersHaveNoPoint) {
    GBuffer out;
    GOContentSyntax::AppendInteger(out, 7, false);
    GOContentSyntax::AppendInteger(out, -12, true);
    EXPECT_EQ(Bytes(out), "7-12 ");
}

}  // namespace
