// Simple font dictionaries with descriptors and embedded programs for the 35
// URW fonts and DejaVuSans, written into one new document and saved, beside
// Ghostscript's pdfwrite making a PDF from a PostScript page that shows the
// same fonts (as the command line gives it, and embedding whole fonts as
// we do).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"

namespace {

const char* const kUrw = "/usr/share/fonts/type1/urw-base35/";
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font files with their PostScript names: the URW fonts by file name.
std::vector<std::pair<std::string, std::string>> Fonts() {
    std::vector<std::pair<std::string, std::string>> fonts;
    if (!std::filesystem::is_directory(kUrw) || !std::filesystem::exists(kDejaVu)) return fonts;
    for (const auto& item : std::filesystem::directory_iterator(kUrw))
        if (item.path().extension() == ".t1")
            fonts.emplace_back(item.path().string(), item.path().stem().string());
    std::sort(fonts.begin(), fonts.end());
    fonts.emplace_back(kDejaVu, "DejaVuSans");
    return fonts;
}

// One line of text at row i, in the font named by key or (PostScript) name.
void AppendLine(std::string& out, int i, const std::string& font, bool postScript) {
    out += postScript ? "/" : "BT /";
    out += font;
    out += postScript ? " findfont 10 scalefont setfont 72 " : " 10 Tf 72 ";
    out += std::to_string(760 - 19 * i);
    out += postScript ? " moveto (The quick brown fox) show\n" : " Td (The quick brown fox) Tj ET\n";
}

// The PostScript page for Ghostscript: one line in each font.
const std::string& PageFile() {
    static const std::string path = [] {
        const auto fonts = Fonts();
        if (fonts.size() != 36 || pdfbench::Folder().empty()) return std::string();
        std::string ps = "%!PS\n";
        for (size_t i = 0; i < fonts.size(); ++i) AppendLine(ps, static_cast<int>(i), fonts[i].second, true);
        ps += "showpage\n";
        const std::string file = pdfbench::InFolder("fonts.ps");
        std::ofstream(file, std::ios::binary) << ps;
        return file;
    }();
    return path;
}

pdfbench::Usage Ours(const std::string&, int) {
    return pdfbench::RunChild([] {
        if (!GOLib::Initialize()) return false;
        bool ok = true;
        {
            GODocument document;
            GADoc& doc = document.GetGADoc();
            document.InsertNewPage(0, GRect{0, 0, 612, 792});
            GADict pageDict = document.GetPage(0)->GetDict();
            GADict resources(doc, kGADirect);
            GADict fontRes(doc, kGADirect);
            std::string content;
            const auto fonts = Fonts();
            for (size_t i = 0; ok && i < fonts.size(); ++i) {
                const GFFont font{GPathName(fonts[i].first.c_str())};
                GRef<GFEncodingSimple> encoding(new GFEncodingSimple);
                encoding->SetBaseEncodingName(GBuffer("WinAnsiEncoding"));
                encoding->SetFont(font);
                const GADict dict = GOFontDictBuilder::CreateSimpleFontDict(
                    GString(fonts[i].second.c_str()), *encoding, GOFontDictBuilder::kEmbedProgram, doc);
                ok = dict.IsValid();
                std::string key = std::to_string(i);
                key.insert(key.begin(), 'F');
                fontRes.Put(GName(key.c_str()), dict);
                AppendLine(content, static_cast<int>(i), key, false);
            }
            resources.Put(GName("Font"), fontRes);
            pageDict.Put(GName("Resources"), resources);
            pageDict.Put(GName("Contents"), GAStream(doc, GADict(doc, kGADirect), GBuffer(content.c_str()),
                                                     GArray<GAFilter>(), false));
            const std::string out = pdfbench::InFolder("ours.pdf");
            document.Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok;
    });
}

pdfbench::Usage Ghostscript(const std::string& page, int subset) {
    std::vector<std::string> args = {"gs",
                                     "-q",
                                     "-dBATCH",
                                     "-dNOPAUSE",
                                     "-dNOSAFER",
                                     "-sFONTPATH=" + std::string(kDejaVuFolder),
                                     "-sDEVICE=pdfwrite",
                                     "-dEmbedAllFonts=true"};
    if (!subset) args.push_back("-dSubsetFonts=false");
    args.push_back("-sOutputFile=" + pdfbench::InFolder("gs.pdf"));
    args.push_back(page);
    return pdfbench::RunTool(args);
}

const int registered = [] {
    const std::pair<const char*, pdfbench::Run> contenders[] = {
        {"FontDicts/Ours", Ours},
        {"FontDicts/gs", [](const std::string& page, int) { return Ghostscript(page, 1); }},
        {"FontDicts/gs-whole", [](const std::string& page, int) { return Ghostscript(page, 0); }}};
    for (const auto& [name, run] : contenders) {
        benchmark::RegisterBenchmark(
            name, [run = run](benchmark::State& state) { pdfbench::MeasureFile(state, run, PageFile(), 1); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 3;
}();

}  // namespace
