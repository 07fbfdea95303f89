#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "core/runtime/logging/MarloxLogFormatter.h"

namespace {

const std::array<std::string_view, 9> kArguments = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"};

std::string Format(std::string_view text) {
    return MarloxLogFormatter::FormatMessage(text, kArguments, "FOLDER", "OUTFOLDER", "OUTFILE", "USER");
}

TEST(MarloxLogFormatterTest, RendersTheTableOfTemplates) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"%1", "A1"},
        {"Can't copy file '%1' to file '%4' in folder '%3'",
         "Can't copy file 'A1' to file 'OUTFILE' in folder 'OUTFOLDER'"},
        {"Failed to remove file or folder '%4' from folder '%3'",
         "Failed to remove file or folder 'OUTFILE' from folder 'OUTFOLDER'"},
        {"Condition with variables in property '%11' is incomplete or invalid: %12",
         "Condition with variables in property 'A1' is incomplete or invalid: A2"},
        {"%11%12%13%14%15%16%17%18%19", "A1A2A3A4A5A6A7A8A9"},
        {"%2|%3|%4|%5", "FOLDER|OUTFOLDER|OUTFILE|USER"},
        // "%1" followed by 0 is the argument, then a literal 0.
        {"%10", "A10"},
        {"%1x%1", "A1xA1"},
        // Forms that are no placeholder stay as they are.
        {"%0 %6 %9 %a %", "%0 %6 %9 %a %"},
        {"100%", "100%"},
        {"50% done", "50% done"},
        {"%%2", "%FOLDER"},
        {"%%", "%%"},
        {"end %", "end %"},
        // Values are not read again for placeholders.
        {"%1 %2", "A1 FOLDER"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.text), c.expected) << c.text;
}

TEST(MarloxLogFormatterTest, FillsVariableErrorsAndKeepsUtf8) {
    const std::array<std::string_view, 9> arguments = {"Prop", "Var", "\xc3\xa9", "arg", "", "", "", "", ""};
    EXPECT_EQ(MarloxLogFormatter::FormatMessage(
                  "Variable '%12' has incorrect syntax in '%11': argument name cannot contain '%13' "
                  "character after '%14'",
                  arguments, "", "", "", ""),
              "Variable 'Var' has incorrect syntax in 'Prop': argument name cannot contain '\xc3\xa9' "
              "character after 'arg'");
    // Empty values leave nothing, and a placeholder's value may hold "%".
    const std::array<std::string_view, 9> percent = {"%12", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(MarloxLogFormatter::FormatMessage("<%1><%12><%5>", percent, "", "", "", ""), "<%12><><>");
}

}  // namespace
