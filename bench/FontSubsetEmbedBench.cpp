// The unembedded fonts of a generated 1,000-page file (the 35 URW fonts as
// Type 1 fonts and DejaVuSans as a TrueType font, every page showing a line
// in each) embedded as subsets of the glyphs the pages show, and the file
// saved: every page's content parsed for its text, one subset per font.
// Beside it, Ghostscript's pdfwrite rewriting the same file with every font
// embedded as a subset.
//
// Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GSet.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncoding.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFSubsetEncodingAdapter.h"
#include "fonts/objects/GFFont.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"

namespace {

constexpr int kPages = 1000;
const char* const kUrw = "/usr/share/fonts/type1/urw-base35/";
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The PostScript names of the URW fonts, by file name.
std::vector<std::string> UrwNames() {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(kUrw)) return names;
    for (const auto& item : std::filesystem::directory_iterator(kUrw))
        if (item.path().extension() == ".t1") names.push_back(item.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Words that vary with the page, so that the subsets grow page by page.
std::string LineText(int page, int line) {
    static const char* const words[] = {"Quick", "brown", "fox", "jumps", "over", "the",  "lazy", "dog",
                                        "0123",  "4567",  "89",  "AEIOU", "xyz",  "Kern", "Wave", "Jolly"};
    std::string text;
    for (int w = 0; w < 6; ++w) {
        if (w > 0) text += ' ';
        text += words[(page * 7 + line * 3 + w) % 16];
    }
    return text;
}

const std::string& Input() {
    static const std::string path = [] {
        const std::vector<std::string> urw = UrwNames();
        if (urw.size() != 35 || !std::filesystem::exists(kDejaVu) || pdfbench::Folder().empty())
            return std::string();
        // 1 catalog, 2 pages, 3 the Font resources, 4.. the fonts, then a
        // page and its content each.
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "", ""};
        const int fonts = 36;
        const int firstPage = 4 + fonts;
        std::string kids;
        std::string fontRes = "<< ";
        for (int i = 0; i < fonts; ++i) {
            const std::string number = std::to_string(4 + i);
            fontRes += "/F" + std::to_string(i) + " " + number + " 0 R ";
            if (i < 35)
                objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /" + urw[size_t(i)] +
                                  " /Encoding /WinAnsiEncoding >>");
            else
                objects.push_back(
                    "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding >>");
        }
        objects[2] = fontRes + ">>";
        for (int p = 0; p < kPages; ++p) {
            const int page = firstPage + 2 * p;
            kids += std::to_string(page) + " 0 R ";
            std::string content;
            for (int i = 0; i < fonts; ++i) {
                content += "BT /F" + std::to_string(i) + " 10 Tf 40 " + std::to_string(770 - 20 * i) +
                           " Td (" + LineText(p, i) + ") Tj ET\n";
            }
            objects.push_back(
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font 3 0 R >> "
                "/Contents " +
                std::to_string(page + 1) + " 0 R >>");
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                              "\nendstream");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
        return pdfbench::WriteObjects("fonts.pdf", objects);
    }();
    return path;
}

// Gathers every text object's codes into the subset of its font.
struct Gather : GOVDefault {
    using GOVDefault::Visit;
    struct Subset {
        GRef<GOFontResource> font;
        std::unique_ptr<GFFontSubset> subset;
    };
    void Visit(GOText& text) override {
        GOFontResource* font = text.GetFont();
        if (font == nullptr) return;
        auto found = subsets.find(font);
        if (found == subsets.end()) {
            GFFont program;
            if (!font->GetFont(program)) {
                failed = true;
                return;
            }
            Subset made{GRef<GOFontResource>(font), std::make_unique<GFFontSubset>(program, &tags)};
            found = subsets.emplace(font, std::move(made)).first;
        }
        GBuffer codes;
        text.GetCodes(codes);
        const GRef<GFEncoding> encoding = font->GetTextEncoding();
        if (!encoding || !found->second.subset->AddGlyphs(codes, GFSubsetEncodingAdapter(*encoding)))
            failed = true;
    }
    bool failed = false;
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }

    // A failure of a visit fails the run.
    struct Fail : GExceptionHandler {
        explicit Fail(bool& failed) : failed(failed) {}
        void OnException(GException&) override { failed = true; }
        void OnMemoryException(GMemoryException&) override { failed = true; }
        void OnSimpleException(GSimpleException&) override { failed = true; }
        bool& failed;
    };
    GOProcessingStrategyDefault strategy;
    Fail handler{failed};
    GSet<GString> tags;
    std::map<GOFontResource*, Subset> subsets;
};

bool OursEmbed(const std::string& path) {
    return pdfbench::WithEngine([&] {
        bool ok = true;
        {
            GODocument doc{GPathName(path.c_str())};
            Gather gather;
            for (int32_t i = 0; i < kPages && !gather.failed; ++i) {
                GRef<GOPage> page = doc.GetPage(i);
                page->GetContent()->Accept(&gather);
            }
            ok = !gather.failed && gather.subsets.size() == 36;
            for (auto& [font, entry] : gather.subsets) {
                if (!ok) break;
                ok = entry.font->EmbedSubset(*entry.subset);
                if (ok && entry.font->GetKindSet().Contains(GOObjectKind::kType1FontResource))
                    entry.font->UpdateGlyphSet(*entry.subset);
            }
            gather.subsets.clear();
            const std::string out = pdfbench::InFolder("ours.pdf");
            if (ok) doc.Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
        }
        return ok;
    });
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return OursEmbed(path); });
}

pdfbench::Usage Ghostscript(const std::string& path, int) {
    return pdfbench::RunTool({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dNOSAFER",
                              "-sFONTPATH=" + std::string(kDejaVuFolder), "-sDEVICE=pdfwrite",
                              "-dEmbedAllFonts=true", "-dSubsetFonts=true",
                              "-sOutputFile=" + pdfbench::InFolder("gs.pdf"), path});
}

const int registered = [] {
    const std::pair<const char*, pdfbench::Run> contenders[] = {{"SubsetEmbed/Ours", Ours},
                                                                {"SubsetEmbed/gs", Ghostscript}};
    for (const auto& [name, run] : contenders) {
        benchmark::RegisterBenchmark(
            name,
            [run = run](benchmark::State& state) { pdfbench::MeasureFile(state, run, Input(), kPages); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 2;
}();

}  // namespace
