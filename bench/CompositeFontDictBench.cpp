// A subset Type 0 font (W, CIDToGIDMap, ToUnicode and the subset TrueType
// program) for a 5,000-character CJK text in DroidSansFallbackFull, written
// with a page that shows the text and saved, beside pdftocairo -pdf
// rewriting a PDF that shows the same text (the font embedded whole), which
// subsets the font and writes the same kind of dictionaries, in one run.
// Both run as child processes; ours starts from the font file and the text.
//
//   bench/ratios.py --base Ours composite-dict.json
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PdfBenchSupport.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/encodings/GFSubsetEncodingAdapter.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"

namespace {

const char kDroid[] = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
constexpr int kCharacters = 5000;
constexpr int kPerLine = 40;

// 5,000 CJK ideographs the font has, from U+4E00 up, as UTF-8.
std::string Text(const GFFont& font) {
    std::string text;
    int count = 0;
    for (uint32_t u = 0x4E00; count < kCharacters && u < 0xA000; ++u) {
        int32_t glyph = -1;
        if (!font.GetGlyphIndexFromUnicode(u, 0, glyph)) continue;
        text += static_cast<char>(0xE0 | (u >> 12));
        text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (u & 0x3F));
        ++count;
    }
    return text;
}

std::string Hex(const GBuffer& bytes, int from, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = from; i < from + count && i < bytes.GetLength(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.GetData()[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The page: the text in lines of 40 characters (two-byte codes).
void WritePage(GODocument& document, const GADict& font, const GBuffer& codes, const std::string& out) {
    GADoc& doc = document.GetGADoc();
    document.InsertNewPage(0, GRect{0, 0, 612, 792});
    GADict pageDict = document.GetPage(0)->GetDict();
    GADict resources(doc, kGADirect);
    GADict fonts(doc, kGADirect);
    fonts.Put(GName("F1"), font);
    resources.Put(GName("Font"), fonts);
    pageDict.Put(GName("Resources"), resources);
    std::string content = "BT /F1 6 Tf 20 780 Td 7 TL\n";
    for (int at = 0; at < codes.GetLength(); at += 2 * kPerLine) {
        content += '<';
        content += Hex(codes, at, 2 * kPerLine);
        content += "> Tj T*\n";
    }
    content += "ET\n";
    pageDict.Put(GName("Contents"),
                 GAStream(doc, GADict(doc, kGADirect), GBuffer(content.c_str()), GArray<GAFilter>(), false));
    document.Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
}

// Writes the font (a subset, or whole) and the page into out.
bool MakeFile(bool subset, const std::string& out) {
    if (!GOLib::Initialize()) return false;
    bool ok = false;
    {
        const GFFont font{GPathName(kDroid)};
        const GString text(Text(font).c_str(), GEncoding::GetUTF8(), false);
        GRef<GFEncodingComposite> encoding(new GFEncodingComposite);
        SetUpCompositeEncodingForFont(*GOFontFileManager::Get()->GetParsedStreamManager(), font, true, text,
                                      0, *encoding);
        GBuffer codes;
        text.ConvertTo(codes, encoding.Get());
        GODocument document;
        GADict dict;
        if (subset) {
            GSet<GString> tags;
            GFFontSubset subsetter(font, GBuffer(), 0, &tags);
            subsetter.AddGlyphs(codes, GFSubsetEncodingAdapter(*encoding));
            GBuffer name;
            GName kind;
            std::unique_ptr<GInStream> program = subsetter.GetSubsetStream(name, kind);
            if (program) {
                dict = GOFontDictBuilder::CreateType0FontDict(
                    GString(name), *encoding, GOFontDictBuilder::kDescriptorOnly, document.GetGADoc());
                GADict cidFont = GAArray(dict.Get(GName("DescendantFonts"))).GetDict(0);
                GADict descriptor = cidFont.GetDict(GName("FontDescriptor"));
                GOFontDictBuilder::SetFontFile(descriptor, *program, kind);
            }
        } else {
            dict =
                GOFontDictBuilder::CreateType0FontDict(GString("DroidSansFallback"), *encoding,
                                                       GOFontDictBuilder::kEmbedProgram, document.GetGADoc());
        }
        if (dict.IsValid()) {
            WritePage(document, dict, codes, out);
            ok = true;
        }
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return ok;
}

// The file pdftocairo rewrites: the same page with the font embedded whole.
const std::string& Source() {
    static const std::string path = [] {
        if (!std::filesystem::exists(kDroid) || pdfbench::Folder().empty()) return std::string();
        const std::string file = pdfbench::InFolder("cjk-whole.pdf");
        const pdfbench::Usage made = pdfbench::RunChild([&] { return MakeFile(false, file); });
        return made.peakKb < 0 ? std::string() : file;
    }();
    return path;
}

pdfbench::Usage Ours(const std::string&, int) {
    return pdfbench::RunChild([] { return MakeFile(true, pdfbench::InFolder("ours.pdf")); });
}

pdfbench::Usage Pdftocairo(const std::string& source, int) {
    return pdfbench::RunTool({"pdftocairo", "-pdf", source, pdfbench::InFolder("cairo.pdf")});
}

const int registered = [] {
    const std::pair<const char*, pdfbench::Run> contenders[] = {{"SubsetType0/Ours", Ours},
                                                                {"SubsetType0/pdftocairo", Pdftocairo}};
    for (const auto& [name, run] : contenders) {
        benchmark::RegisterBenchmark(
            name, [run = run](benchmark::State& state) { pdfbench::MeasureFile(state, run, Source(), 1); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 2;
}();

}  // namespace
