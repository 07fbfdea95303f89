// GOPage::GetContent of every page of three generated files: vector maps
// (many short stroked and filled paths under clips), text pages (text
// objects in two fonts with Td, Tj and TJ) and pages of small inline
// images. Beside it, on the same files, mupdf's mutool draw -F trace and
// ghostscript's nullpage device, which also read and interpret every
// content stream. Each run is a child process; peak_rss_kb is its peak.
//
// FirstText: one page whose text object is the first to meet a font without
// a program of its own, in a new process beside mutool draw -F trace of the
// same page: a Tj then a TJ array in Helvetica (0), a TJ array with a number
// in a Type 0 font over Identity-H (1). FirstFontLookup: the first lookup of
// an installed font in a new process beside fc-match.
//
// Ratios: bench/ratios.py --base Ours (and --counter peak_rss_kb).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"

namespace {

constexpr int kPages = 200;

std::string VectorPage(int page) {
    std::string s = "q 0.5 w 1 J ";
    for (int i = 0; i < 1500; ++i) {
        const int x = (i * 37 + page) % 600;
        const int y = (i * 53) % 780;
        s += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 7) + " " +
             std::to_string(y + 3) + " l " + std::to_string(x + 9) + ".5 " + std::to_string(y + 8) + " " +
             std::to_string(x + 2) + " " + std::to_string(y + 9) + " " + std::to_string(x) + " " +
             std::to_string(y + 5) + " c ";
        s += i % 3 == 0 ? "0.2 0.4 0.6 rg f\n" : "0 0 0 1 K S\n";
        if (i % 100 == 0) s += "Q q " + std::to_string(x) + " 0 300 800 re W n ";
    }
    return s + "Q";
}

std::string TextPage(int page) {
    std::string s;
    for (int line = 0; line < 60; ++line) {
        s += "BT /F" + std::to_string(1 + (line + page) % 2) + " 9 Tf 20 " + std::to_string(780 - line * 12) +
             " Td ";
        for (int word = 0; word < 8; ++word)
            s += word % 2 == 0 ? "(Lorem ipsum) Tj " : "[(dolor) -120 (sit) 80 (amet)] TJ ";
        s += "ET\n";
    }
    return s;
}

std::string ImagePage(int page) {
    std::string s;
    for (int i = 0; i < 150; ++i) {
        s += "q 8 0 0 8 " + std::to_string((i % 15) * 40) + " " + std::to_string((i / 15) * 70 + page % 7) +
             " cm BI /CS /G /W 8 /H 8 /BPC 8 ID ";
        for (int k = 0; k < 64; ++k) s += static_cast<char>('A' + (k + i) % 26);
        s += " EI Q\n";
    }
    return s;
}

std::string MakeFile(const char* name, std::string (*content)(int)) {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < kPages; ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    for (int i = 0; i < kPages; ++i) {
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
            "/F2 4 0 R >> >> /Contents " +
            std::to_string(6 + 2 * i) + " 0 R >>");
        const std::string text = content(i);
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
                          "\nendstream");
    }
    return pdfbench::WriteObjects(name, objects);
}

const std::string& FileOf(int kind) {
    static const std::string files[] = {MakeFile("vector.pdf", VectorPage), MakeFile("text.pdf", TextPage),
                                        MakeFile("images.pdf", ImagePage)};
    return files[kind];
}

bool ParseEveryPage(const std::string& path) {
    if (!GOLib::Initialize()) return false;
    int64_t objects = 0;
    {
        GODocument doc{GPathName(path.c_str())};
        for (int i = 0; i < kPages; ++i) {
            GRef<GOPage> page = doc.GetPage(i);
            objects += page->GetContent()->GetCount();
        }
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return objects > kPages;
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return ParseEveryPage(path); });
}

pdfbench::Usage MutoolTrace(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "draw", "-q", "-F", "trace", "-o", "/dev/null", path});
}

pdfbench::Usage GhostscriptNullpage(const std::string& path, int) {
    return pdfbench::RunTool({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", path});
}

// One page of content over a Helvetica (F1) and a Type 0 Arial over
// Identity-H (F2), neither embedded.
std::string FirstTextFile(const char* name, const std::string& text) {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> "
        ">> /Contents 4 0 R >>");
    objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objects.push_back(
        "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [7 0 R] >>");
    objects.push_back(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering "
        "(Identity) /Supplement 0 >> >>");
    return pdfbench::WriteObjects(name, objects);
}

const std::string& FirstTextOf(int kind) {
    static const std::string files[] = {
        FirstTextFile("tj-then-array.pdf", "BT /F1 12 Tf 72 700 Td (Hello) Tj [(dolor) -120 (sit)] TJ ET"),
        FirstTextFile("type0-tj-number.pdf", "BT /F2 20 Tf 10 100 Td [<0024>-2<0025>] TJ ET")};
    return files[kind];
}

bool ParseFirstPage(const std::string& path) {
    if (!GOLib::Initialize()) return false;
    int64_t objects = 0;
    {
        GODocument doc{GPathName(path.c_str())};
        objects = doc.GetPage(0)->GetContent()->GetCount();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return objects > 0;
}

pdfbench::Usage OursFirstText(const std::string& path, int) {
    return pdfbench::RunChild([&] { return ParseFirstPage(path); });
}

constexpr const char* kLookedUp = "NimbusSans-Regular";

pdfbench::Usage OursFirstLookup(const std::string&, int) {
    return pdfbench::RunChild([] {
        if (!GOLib::Initialize()) return false;
        const bool found = bool(
            GFFileManager::MakeForInstalledFonts()->Find(GBuffer(kLookedUp), GFStreamKind::Font(), false));
        GOLib::Terminate();
        return found;
    });
}

pdfbench::Usage FcMatch(const std::string&, int) { return pdfbench::RunTool({"fc-match", kLookedUp}); }

const int registeredFirst = [] {
    const pdfbench::Contender texts[] = {{"Ours", OursFirstText}, {"MutoolTrace", MutoolTrace}};
    for (const pdfbench::Contender& contender : texts) {
        const pdfbench::Run run = contender.run;
        auto* bench = benchmark::RegisterBenchmark(
            (std::string("FirstText/") + contender.name).c_str(), [run](benchmark::State& state) {
                pdfbench::MeasureFile(state, run, FirstTextOf(static_cast<int>(state.range(0))), 1);
            });
        for (int kind : {0, 1}) bench->Arg(kind);
        bench->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    }
    const pdfbench::Contender lookups[] = {{"Ours", OursFirstLookup}, {"fc-match", FcMatch}};
    for (const pdfbench::Contender& contender : lookups) {
        const pdfbench::Run run = contender.run;
        benchmark::RegisterBenchmark(
            (std::string("FirstFontLookup/") + contender.name).c_str(),
            [run](benchmark::State& state) { pdfbench::MeasureFile(state, run, FirstTextOf(0), 1); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    return 2;
}();

const int registered = [] {
    const pdfbench::Contender contenders[] = {
        {"Ours", Ours}, {"MutoolTrace", MutoolTrace}, {"GhostscriptNullpage", GhostscriptNullpage}};
    for (const pdfbench::Contender& contender : contenders) {
        const pdfbench::Run run = contender.run;
        auto* bench = benchmark::RegisterBenchmark(
            (std::string("ContentParse/") + contender.name).c_str(), [run](benchmark::State& state) {
                const int kind = static_cast<int>(state.range(0));
                pdfbench::MeasureFile(state, run, FileOf(kind), kPages);
            });
        for (int kind : {0, 1, 2}) bench->Arg(kind);
        bench->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    return 3;
}();

}  // namespace
