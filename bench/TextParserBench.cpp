// The text parser over the content lexer, on 100 generated pages of dense
// text in the fixed-width and the skewed Type 3 font of the text tests:
// every text object parsed and every glyph's box taken in the outer space.
// Beside it, on the same file, poppler's pdftotext -bbox and mupdf's
// mutool draw -F stext (each a child process, as a user would run them).
//
// Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "TextParserFuzzEntries.h"
#include "pdf/engine/GOLib.h"

namespace {

constexpr int kPages = 100;
constexpr int kLines = 60;

// One page of text: lines of words in both fonts, with Td, Tj and TJ.
std::string PageContent(int page) {
    std::string content;
    for (int line = 0; line < kLines; ++line) {
        content += "BT /F" + std::to_string(1 + (line + page) % 2) + " 9 Tf 20 " +
                   std::to_string(780 - line * 12) + " Td ";
        for (int word = 0; word < 8; ++word) {
            if (word % 2 == 0)
                content += "(Lorem" + std::to_string(word) + " ipsum) Tj ";
            else
                content += "[(dolor) -120 (sit) 80 (amet)] TJ ";
        }
        content += "ET\n";
    }
    return content;
}

// A file of the pages, with the fonts the feeder uses.
std::string WriteFile(const std::vector<std::string>& pages) {
    const std::string path = "/tmp/vandrel-textparser-bench.pdf";
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    std::string widths;
    for (int c = 32; c < 127; ++c) widths += "500 ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < kPages; ++i) kids += std::to_string(6 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths [" +
           widths + "] >>");
    std::string differences = "32";
    for (int c = 32; c < 127; ++c) differences += " /g";
    std::string procs;
    procs += "/g 5 0 R";
    object(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0.0005 0.001 0 0] /FontBBox [0 0 500 700] "
        "/FirstChar 32 /LastChar 126 /Widths [" +
        widths + "] /Encoding << /Type /Encoding /Differences [" + differences + "] >> /CharProcs << " +
        procs + " >> >>");
    const std::string glyph = "500 0 0 0 500 700 d1 100 0 300 700 re f";
    object("<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph + "\nendstream");
    for (int i = 0; i < kPages; ++i) {
        object(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R /F2 4 0 R "
            ">> >> /Contents " +
            std::to_string(7 + 2 * i) + " 0 R >>");
        object("<< /Length " + std::to_string(pages[size_t(i)].size()) + " >>\nstream\n" + pages[size_t(i)] +
               "\nendstream");
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << out;
    return path;
}

struct Fixture {
    Fixture() {
        for (int i = 0; i < kPages; ++i) pages.push_back(PageContent(i));
        file = WriteFile(pages);
    }
    std::vector<std::string> pages;
    std::string file;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void TextParser_Ours(benchmark::State& state) {
    GOLib::Initialize();
    const Fixture& fixture = Shared();
    {
        GADoc doc;
        doc.Open();
        vandrelfuzz::TextFonts fonts(doc);
        for (auto _ : state) {
            int64_t glyphs = 0;
            for (const std::string& page : fixture.pages) {
                vandrelfuzz::Feeder feeder({{"F1", fonts.fixed.Get()}, {"F2", fonts.square.Get()}}, true);
                feeder.Run(page);
                for (GOText* text : feeder.Texts()) {
                    const GMatrix outer = text->GetMatrix();
                    GOTextIterator it(*text);
                    while (it.Next()) {
                        GRect box = it.GetGlyphBox();
                        box.Transform(it.GetFontMatrix().Then(it.GetGlyphMatrix()).Then(outer));
                        benchmark::DoNotOptimize(box);
                        ++glyphs;
                    }
                }
            }
            state.counters["glyphs"] = static_cast<double>(glyphs);
        }
        doc.Close();
    }
    GOLib::Terminate();
}

void TextParser_PdftotextBbox(benchmark::State& state) {
    const Fixture& fixture = Shared();
    for (auto _ : state) {
        const benchchild::Usage used = benchchild::RunTool({"pdftotext", "-bbox", fixture.file, "/dev/null"});
        if (used.peakKb < 0) state.SkipWithError("pdftotext failed");
    }
}

void TextParser_MutoolStext(benchmark::State& state) {
    const Fixture& fixture = Shared();
    for (auto _ : state) {
        const benchchild::Usage used =
            benchchild::RunTool({"mutool", "draw", "-q", "-F", "stext", "-o", "/dev/null", fixture.file});
        if (used.peakKb < 0) state.SkipWithError("mutool failed");
    }
}

}  // namespace

BENCHMARK(TextParser_Ours)->Name("TextPages/Ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TextParser_PdftotextBbox)
    ->Name("TextPages/PdftotextBbox")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(TextParser_MutoolStext)
    ->Name("TextPages/MutoolStext")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
