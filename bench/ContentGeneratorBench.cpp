// Pages read, their contents parsed into the model and written back by the
// content generator, beside `mutool clean -s`, which parses and rewrites
// every content stream of the same file. Paths/*: one page of 300,000
// stroked paths; TextPages/*: 1,000 pages of text lines, TJ kerning and a
// small inline image each.
//
// Ratios: bench/ratios.py --base Ours --counter cpu_ms, and
// --counter peak_rss_kb.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchScratch.h"
#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/processing/GOContentGenerator.h"

namespace {

constexpr int kPaths = 300000;

// The same pseudo-random drawing for both: a width and a colour every third
// path, four points a path.
struct Drawing {
    uint32_t seed = 12345;
    uint32_t Next() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 60000;
    }
    double Coordinate(uint32_t range) { return (Next() % range) + (Next() % 1000) / 1000.0; }
};

std::string PathFile() {
    const std::string path = benchscratch::Folder("vandrel-generator") + "/paths.pdf";
    std::string content;
    content.reserve(26u << 20);
    Drawing d;
    char line[256];
    for (int i = 0; i < kPaths; ++i) {
        if (i % 3 == 0) {
            const double w = d.Coordinate(5);
            const double r = d.Coordinate(1), g = d.Coordinate(1), b = d.Coordinate(1);
            std::snprintf(line, sizeof line, "%.3f w %.3f %.3f %.3f RG\n", w, r, g, b);
            content += line;
        }
        double p[8];
        for (int k = 0; k < 8; ++k) p[k] = d.Coordinate(k % 2 ? 800 : 600);
        std::snprintf(line, sizeof line, "%.3f %.3f m %.3f %.3f l %.3f %.3f l %.3f %.3f l S\n", p[0], p[1],
                      p[2], p[3], p[4], p[5], p[6], p[7]);
        content += line;
    }
    std::ofstream out(path, std::ios::binary);
    out << "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 "
           "0 R] "
           "/Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 "
           "R "
           ">>\nendobj\n4 0 obj\n<< /Length "
        << content.size() << " >>\nstream\n"
        << content << "\nendstream\nendobj\ntrailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n";
    return out ? path : std::string();
}

constexpr int kPages = 1000;

// kPages pages, each with a few lines of text in a shared font and a small
// inline image.
std::string TextFile() {
    const std::string path = benchscratch::Folder("vandrel-generator") + "/text.pdf";
    std::string widths;
    for (int c = 32; c < 127; ++c) widths += "600 ";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 "
                                        "/LastChar 126 /Widths [" +
                                            widths + "] >>"};
    std::string kids;
    Drawing d;
    for (int p = 0; p < kPages; ++p) {
        std::string content = "BT /F1 10 Tf 12 TL 40 760 Td\n";
        for (int line = 0; line < 40; ++line) {
            content += "(";
            for (int c = 0; c < 60; ++c) content += char('a' + d.Next() % 26);
            content += ") Tj T*\n";
            if (line % 10 == 9) content += "[(Kern) -120 (ed) 40 (text)] TJ T*\n";
        }
        content += "ET q 40 0 0 40 400 40 cm BI /W 4 /H 4 /CS /G /BPC 8 ID ";
        for (int i = 0; i < 16; ++i) content += char(0x40 + d.Next() % 64);
        content += " EI Q\n";
        const int page = int(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
            ">> >> /Contents " +
            std::to_string(page + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t offset : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream out(path, std::ios::binary);
    out << pdf;
    return out ? path : std::string();
}

const std::string& TextInput() {
    static const std::string path = TextFile();
    return path;
}

const std::string& Input() {
    static const std::string path = PathFile();
    return path;
}

// The page read, its content parsed and written back into streams.
bool OursPaths(const std::string& path) {
    return pdfbench::WithEngine([&] {
        bool ok = false;
        {
            GODocument doc{GPathName(path.c_str())};
            GRef<GOPage> page = doc.GetPage(0);
            GOContent* content = page->GetContent();
            GOContentGenerator generator(page->GetResourceManager());
            content->Accept(&generator);
            GArray<GBuffer> streams;
            generator.TakeStreams(streams);
            ok = streams.GetCount() >= 1 && streams[0].GetLength() > 1000000;
        }
        return ok;
    });
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return OursPaths(path); });
}

// Every page read, parsed and written back.
bool OursPages(const std::string& path) {
    return pdfbench::WithEngine([&] {
        int64_t written = 0;
        {
            GODocument doc{GPathName(path.c_str())};
            for (int32_t i = 0; i < kPages; ++i) {
                GRef<GOPage> page = doc.GetPage(i);
                GOContentGenerator generator(page->GetResourceManager());
                page->GetContent()->Accept(&generator);
                written += generator.GetResult().GetLength();
            }
        }
        return written > 1000000;
    });
}

pdfbench::Usage OursText(const std::string& path, int) {
    return pdfbench::RunChild([&] { return OursPages(path); });
}

void TextPages(benchmark::State& state, pdfbench::Run run) {
    pdfbench::MeasureFile(state, run, TextInput(), kPages);
}

pdfbench::Usage MutoolClean(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "clean", "-s", path, path + ".clean.pdf"});
}

void Paths(benchmark::State& state, pdfbench::Run run) { pdfbench::MeasureFile(state, run, Input(), 1); }

}  // namespace

BENCHMARK_CAPTURE(Paths, Ours, Ours)->Name("Paths/Ours/300000")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextPages, Ours, OursText)
    ->Name("TextPages/Ours/1000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextPages, MutoolClean, MutoolClean)
    ->Name("TextPages/MutoolClean/1000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paths, MutoolClean, MutoolClean)
    ->Name("Paths/MutoolClean/300000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
