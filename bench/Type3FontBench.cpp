// A Type 3 font of 200 glyph procedures shown on 1,000 pages: every glyph
// parsed, its width and bounds taken, one glyph edited and written back into
// a copy of the font, and the file saved with the copy in place; beside
// `mutool clean -s`, which parses and rewrites every content stream of the
// same file, the glyph procedures among them.
//
// Ratios: bench/ratios.py --base Ours --counter cpu_ms, and
// --counter peak_rss_kb.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/core/GRect.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOType3FontResource.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/objects/GADict.h"
#include "pdf/processing/GOTraversalContext.h"

namespace {

constexpr int kPages = 1000;
constexpr int kGlyphs = 200;
constexpr int kFirstCode = 32;

// Glyph g: a d1 or d0 procedure of a few subpaths.
std::string Procedure(int g) {
    char text[512];
    const int w = 400 + g % 300;
    if (g % 2 == 0) {
        std::snprintf(text, sizeof text,
                      "%d 0 0 0 %d 700 d1\n0 0 m %d 0 l %d 700 l h f\n50 50 m %d 100 l 100 %d l 60 300 "
                      "%d 400 %d 650 c f\n",
                      w, w, w, w / 2, w - 50, 600 - g, w - 60, w / 3);
    } else {
        std::snprintf(text, sizeof text,
                      "%d 0 d0\n0.%d 0 0 rg 10 10 %d 680 re f\n0 0 1 RG 5 w 20 20 m %d %d l S\n", w, g % 10,
                      w - 20, w - 20, 600 + g % 80);
    }
    return text;
}

std::string FontFile() {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "", "", ""};
    std::string differences = std::to_string(kFirstCode);
    std::string widths;
    std::string procs;
    for (int g = 0; g < kGlyphs; ++g) {
        differences += " /g" + std::to_string(g);
        widths += std::to_string(400 + g % 300) + " ";
        const std::string body = Procedure(g);
        procs += "/g" + std::to_string(g) + " " + std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
                          "\nendstream");
    }
    objects[2] =
        "<< /Type /Font /Subtype /Type3 /Name /T /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 "
        "1000 1000] /FirstChar " +
        std::to_string(kFirstCode) + " /LastChar " + std::to_string(kFirstCode + kGlyphs - 1) + " /Widths [" +
        widths + "] /Encoding << /Type /Encoding /Differences [" + differences + "] >> /CharProcs 4 0 R >>";
    objects[3] = "<< " + procs + ">>";
    std::string kids;
    uint32_t seed = 7;
    for (int p = 0; p < kPages; ++p) {
        std::string content = "BT /F1 12 Tf 14 TL 40 760 Td\n";
        for (int line = 0; line < 40; ++line) {
            content += "<";
            for (int c = 0; c < 60; ++c) {
                seed = seed * 1103515245u + 12345u;
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", kFirstCode + static_cast<int>((seed >> 8) % kGlyphs));
                content += hex;
            }
            content += "> Tj T*\n";
        }
        content += "ET\n";
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
            ">> >> /Contents " +
            std::to_string(page + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    return pdfbench::WriteObjects("type3.pdf", objects);
}

const std::string& Input() {
    static const std::string path = FontFile();
    return path;
}

// Every glyph parsed and measured, one written back, the file saved.
bool OursGlyphs(const std::string& path) {
    return pdfbench::WithEngine([&] {
        bool ok = false;
        {
            GODocument doc{GPathName(path.c_str())};
            GRef<GOPage> page = doc.GetPage(0);
            GADict fonts = GADict(page->GetDict()).GetDict(GName("Resources")).GetDict(GName("Font"));
            GRef<GOType3FontResource> font = GMakeRef<GOType3FontResource>(fonts.GetDict(GName("F1")));
            double total = 0;
            int parsed = 0;
            for (int code = 0; code < 256; ++code) {
                const auto c = static_cast<uint8_t>(code);
                if (font->GetGlyphContent(c) != nullptr) ++parsed;
                double width = 0;
                if (font->GetGlyphWidth(c, width)) total += width;
                GRect box;
                font->GetGlyphBounds(c, box);
                total += box.x1 - box.x0;
            }
            GOType3GlyphContent* glyph = font->GetGlyphContent(kFirstCode + 7);
            glyph->DeleteAt(0);
            GRef<GOType3FontResource> copy;
            {
                GOTraversalScope document(GOTraversalContext::PushDocument(&doc));
                copy = font->WriteBackGlyphs(true);
            }
            if (!copy) return false;
            // Every page names the copy from now on.
            fonts.Put(GName("F1"), copy->GetObject());
            const std::string out = path + ".ours.pdf";
            doc.GetGADoc().Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
            ok = parsed == kGlyphs && total > 0;
        }
        return ok;
    });
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return OursGlyphs(path); });
}

pdfbench::Usage MutoolClean(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "clean", "-s", path, path + ".clean.pdf"});
}

void Glyphs(benchmark::State& state, pdfbench::Run run) {
    pdfbench::MeasureFile(state, run, Input(), kPages);
}

}  // namespace

BENCHMARK_CAPTURE(Glyphs, Ours, Ours)->Name("Type3/Ours/1000")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Glyphs, MutoolClean, MutoolClean)
    ->Name("Type3/MutoolClean/1000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
