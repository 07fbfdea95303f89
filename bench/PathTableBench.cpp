// Matching generated concrete paths against the text-string path table:
// the table's expressions beside the same regular expressions compiled once
// with Boost.Regex and run directly over the same subject texts.

#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <random>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/startup/GBaseLib.h"
#include "pdf/paths/GAPDFPathSupport.h"

namespace {

using C = GAPDFPathComponent;

// Paths like those of real documents: page trees, annotations, outlines,
// forms and structure, ending in keys that the table names and that it does
// not.
const std::vector<GAPDFPathExpression>& Paths() {
    static const std::vector<GAPDFPathExpression> paths = [] {
        GBaseLib::Initialize();
        const char* keys[] = {"Kids",   "Annots",  "Contents", "T",      "MK",    "CA",        "Title",
                              "First",  "Next",    "Parent",   "AP",     "N",     "Resources", "Font",
                              "Widths", "V",       "M",        "D",      "Lang",  "Alt",       "K",
                              "P",      "Subtype", "Rect",     "Fields", "Names", "Dests",     "Length"};
        std::mt19937 rng(7);
        std::vector<GAPDFPathExpression> out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            GAPDFPathExpression path;
            path.Append(C(rng() % 8 == 0 ? "Info" : "Root"));
            const int steps = 1 + static_cast<int>(rng() % 9);
            for (int s = 0; s < steps; ++s) {
                if (rng() % 3 == 0) {
                    path.Append(C(static_cast<int32_t>(rng() % 20)));
                } else {
                    path.Append(C(keys[rng() % (sizeof keys / sizeof keys[0])]));
                }
            }
            out.push_back(path);
        }
        return out;
    }();
    return paths;
}

void TextTable_Ours(benchmark::State& state) {
    const auto& table = GAPDFPathSupport::GetTextStringPaths();
    const auto& paths = Paths();
    int64_t hits = 0;
    for (auto _ : state) {
        for (const GAPDFPathExpression& path : paths) {
            for (const GAPDFPathRule& rule : table) hits += rule.expression.Matches(path);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void TextTable_Regex(benchmark::State& state) {
    const auto& table = GAPDFPathSupport::GetTextStringPaths();
    std::vector<boost::regex> patterns;
    for (const GAPDFPathRule& rule : table) {
        GBuffer text;
        rule.expression.CompileToRegex(text);
        patterns.emplace_back(std::string(text.GetData(), text.GetLength()));
    }
    const auto& paths = Paths();
    int64_t hits = 0;
    for (auto _ : state) {
        for (const GAPDFPathExpression& path : paths) {
            GBuffer subject;
            GAPDFPathExpression::SubjectText(path, subject);
            const char* begin = subject.GetData();
            const char* end = begin + subject.GetLength();
            for (const boost::regex& pattern : patterns) hits += boost::regex_match(begin, end, pattern);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

}  // namespace

BENCHMARK(TextTable_Ours)->Name("TextTable/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TextTable_Regex)->Name("TextTable/Regex")->Unit(benchmark::kMillisecond);
