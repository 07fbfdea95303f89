// The painted area and the structural signature of every page of a
// generated 1,000-page file, half vector pages (paths filled, stroked and
// clipped, in saved states) and half text pages (lines of a simple font with
// Widths), content parsing included:
//
// Bounds/*: GOGetContentBounds of every page beside ghostscript's bbox
// device (gs -q -dBATCH -dNOPAUSE -sDEVICE=bbox), which renders each page to
// find the box of its ink.
// Signature/*: GOPage::ComputeSignature of every page beside
// mutool draw -F trace -o /dev/null, which walks every page's drawing calls.
//
// Each run is a child process of its own (peak_rss_kb as in the other PDF
// benchmarks). Ratios: bench/ratios.py --base Ours (and --counter
// peak_rss_kb).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/core/GRect.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/processing/GOContentBounds.h"
#include "pdf/processing/GOPageSignature.h"

namespace {

constexpr int kPageCount = 1000;

// Appends each part, numbers in decimal (GCC 12 sees overlapping copies in
// long chains of string additions that are not there).
void Part(std::string& out, int value) { out.append(std::to_string(value)); }
void Part(std::string& out, const char* text) { out.append(text); }
void Part(std::string& out, const std::string& text) { out.append(text); }
template <class... Parts>
void Put(std::string& out, const Parts&... parts) {
    (Part(out, parts), ...);
}

std::string VectorContent(int page) {
    std::string out;
    for (int i = 0; i < 60; ++i) {
        const int x = (i * 37 + page) % 500;
        const int y = (i * 53 + page * 7) % 700;
        Put(out, "q ");
        if (i % 10 == 0) Put(out, x, " ", y, " 120 90 re W n ");
        Put(out, "0.2 0.4 0.6 rg 1 0 0 RG ", 1 + i % 3, " w ");
        Put(out, x, " ", y, " m ", x + 40, " ", y + 10, " l ", x + 60, " ", y + 50, " ", x + 20, " ", y + 70,
            " ", x + 5, " ", y + 30, " c h ", i % 2 ? "S" : "B");
        Put(out, " ", x + 10, " ", y + 80, " 30 20 re f Q\n");
    }
    return out;
}

std::string TextContent(int page) {
    std::string out = "BT /F1 11 Tf 13 TL 40 760 Td\n";
    for (int line = 0; line < 50; ++line)
        Put(out, "(Line ", line, " of page ", page, ": the quick brown fox jumps over the lazy dog) '\n");
    Put(out, "ET\n");
    return out;
}

std::string MakeFile() {
    // 1 catalog, 2 pages, 3 font, then a page and its content per page.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string font =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [";
    for (int c = 32; c < 127; ++c) Put(font, 400 + (c * 7) % 300, " ");
    Put(font, "] >>");
    objects.push_back(font);
    std::string kids;
    for (int page = 0; page < kPageCount; ++page) {
        const int number = static_cast<int>(objects.size()) + 1;
        Put(kids, number, " 0 R ");
        std::string dict;
        Put(dict,
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> ",
            "/Contents ", number + 1, " 0 R >>");
        objects.push_back(dict);
        const std::string content = page % 2 ? TextContent(page) : VectorContent(page);
        std::string stream;
        Put(stream, "<< /Length ", static_cast<int>(content.size()), " >>\nstream\n", content, "\nendstream");
        objects.push_back(stream);
    }
    std::string pages;
    Put(pages, "<< /Type /Pages /Kids [", kids, "] /Count ", kPageCount, " >>");
    objects[1] = pages;
    return pdfbench::WriteObjects("structure.pdf", objects);
}

const std::string& File() {
    static const std::string path = pdfbench::Folder().empty() ? std::string() : MakeFile();
    return path;
}

// Opens the file in a started engine and hands every page to each.
template <class Each>
pdfbench::Usage OverPages(const std::string& path, int pages, Each each) {
    return pdfbench::RunChild([&] {
        if (!GOLib::Initialize()) return false;
        bool ok = true;
        {
            GODocument doc{GPathName(path.c_str())};
            ok = doc.GetPageCount() == pages;
            for (int i = 0; ok && i < pages; ++i) ok = each(*doc.GetPage(i));
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok;
    });
}

pdfbench::Usage OursBounds(const std::string& path, int pages) {
    return OverPages(path, pages, [](GOPage& page) {
        GRect box;
        GOGetContentBounds(box, *page.GetContent());
        return !box.IsEmpty();
    });
}

pdfbench::Usage OursSignature(const std::string& path, int pages) {
    GOPageSignature signature;
    return OverPages(path, pages, [&](GOPage& page) {
        page.ComputeSignature(signature);
        return signature.GetCount() > 4 && signature.IsComplete();
    });
}

pdfbench::Usage GhostscriptBBox(const std::string& path, int) {
    return pdfbench::RunTool({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path});
}

pdfbench::Usage MutoolTrace(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "draw", "-F", "trace", "-o", "/dev/null", path});
}

const int registered = [] {
    const std::pair<const char*, pdfbench::Run> contenders[] = {{"Bounds/Ours", OursBounds},
                                                                {"Bounds/gs", GhostscriptBBox},
                                                                {"Signature/Ours", OursSignature},
                                                                {"Signature/mutool", MutoolTrace}};
    for (const auto& [name, run] : contenders) {
        benchmark::RegisterBenchmark(
            name,
            [run = run](benchmark::State& state) { pdfbench::MeasureFile(state, run, File(), kPageCount); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    File();
    return 4;
}();

}  // namespace
