// Every glyph of a generated 1,000-page PDF of DroidSansFallbackFull text
// (Identity-H, the font embedded) walked with its position, beside mutool
// draw -F stext -o /dev/null on the same file, in one run. Ours opens the
// file, reads the Type 0 font of its pages once and walks each page's
// strings (found by a scan for hex strings before Tj: the file is written
// so) through the text walk of the content model, which places each glyph
// by the widths of its CID; mutool parses, lays out and places every glyph.
//
//   bench/ratios.py --base Ours composite-walk.json
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/objects/GFFont.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextIterator.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"

namespace {

const char kDroid[] = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
constexpr int kPages = 1000;
constexpr int kLines = 40;
constexpr int kPerLine = 36;

// The file: every page shows 40 lines of 36 ideographs in one Type 0 font.
const std::string& File() {
    static const std::string path = [] {
        if (!std::filesystem::exists(kDroid) || pdfbench::Folder().empty()) return std::string();
        const std::string file = pdfbench::InFolder("walk.pdf");
        const pdfbench::Usage made = pdfbench::RunChild([&] {
            if (!GOLib::Initialize()) return false;
            bool ok = false;
            {
                const GFFont font{GPathName(kDroid)};
                std::string text;
                for (uint32_t u = 0x4E00; u < 0x4E00 + 400; ++u) {
                    text += static_cast<char>(0xE0 | (u >> 12));
                    text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                    text += static_cast<char>(0x80 | (u & 0x3F));
                }
                const GString all(text.c_str(), GEncoding::GetUTF8(), false);
                GODocument document;
                GADoc& doc = document.GetGADoc();
                const GADict dict = GOFontDictBuilder::CreateFontDictForFont(
                    font, doc, true, GOFontDictBuilder::kEmbedProgram, all, GString(), false, 0);
                const GRef<GOType0FontResource> resource(new GOType0FontResource(dict));
                GBuffer codes;
                all.ConvertTo(codes, const_cast<GFEncodingComposite*>(&resource->GetCompositeEncoding()));
                static const char digits[] = "0123456789ABCDEF";
                for (int p = 0; p < kPages; ++p) {
                    document.InsertNewPage(p, GRect{0, 0, 612, 792});
                    GADict pageDict = document.GetPage(p)->GetDict();
                    GADict resources(doc, kGADirect), fonts(doc, kGADirect);
                    fonts.Put(GName("F1"), dict);
                    resources.Put(GName("Font"), fonts);
                    pageDict.Put(GName("Resources"), resources);
                    std::string content = "BT /F1 10 Tf 14 TL 40 780 Td\n";
                    for (int l = 0; l < kLines; ++l) {
                        content += '<';
                        for (int c = 0; c < kPerLine; ++c) {
                            const int at = 2 * ((p * 7919 + l * 131 + c) % (codes.GetLength() / 2));
                            for (int k = 0; k < 2; ++k) {
                                const auto b = static_cast<unsigned char>(codes.GetData()[at + k]);
                                content += digits[b >> 4];
                                content += digits[b & 15];
                            }
                        }
                        content += "> Tj T*\n";
                    }
                    content += "ET";
                    pageDict.Put(GName("Contents"),
                                 GAStream(doc, GADict(doc, kGADirect), GBuffer(content.c_str()),
                                          GArray<GAFilter>(), false));
                }
                document.Save(GADocSaveParams(0, GPathName(file.c_str()), 0, 0));
                ok = true;
            }
            GADocNativeFactory::GetInstance()->Sweep();
            GOLib::Terminate();
            return ok;
        });
        return made.peakKb < 0 ? std::string() : file;
    }();
    return path;
}

int HexValue(char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; }

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] {
        if (!GOLib::Initialize()) return false;
        int64_t glyphs = 0;
        double sum = 0;
        {
            GODocument document{GPathName(path.c_str())};
            const GADict fontDict = document.GetPage(0)
                                        ->GetDict()
                                        .GetDict(GName("Resources"))
                                        .GetDict(GName("Font"))
                                        .GetDict(GName("F1"));
            const GRef<GOType0FontResource> font(new GOType0FontResource(fontDict));
            for (int p = 0; p < document.GetPageCount(); ++p) {
                GBuffer data;
                const std::unique_ptr<GInStream> in =
                    document.GetPage(p)->GetDict().GetStream(GName("Contents")).GetInStream(true);
                for (GBuffer piece; in->Read(piece, 1 << 16) > 0;) data += piece;
                const std::string content(data.GetData(), static_cast<size_t>(data.GetLength()));
                double y = 780;
                GBuffer bytes;
                for (size_t at = content.find("> Tj"); at != std::string::npos;
                     at = content.find("> Tj", at + 4)) {
                    const size_t open = content.rfind('<', at);
                    bytes.SetLength(0);
                    for (size_t i = open + 1; i + 1 < at; i += 2)
                        bytes += static_cast<char>(HexValue(content[i]) << 4 | HexValue(content[i + 1]));
                    GOText text;
                    text.SetFont(font.Get());
                    text.SetFontSize(10);
                    text.AddString(bytes, GMatrix{1, 0, 0, 1, 40, y});
                    GOTextIterator it(text);
                    while (it.Next()) {
                        const GMatrix glyph = it.GetGlyphMatrix();
                        sum += glyph.e + glyph.f;
                        ++glyphs;
                    }
                    y -= 14;
                }
            }
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return glyphs == int64_t(kPages) * kLines * kPerLine && sum > 0;
    });
}

pdfbench::Usage Mutool(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "draw", "-F", "stext", "-o", "/dev/null", path});
}

const int registered = [] {
    const std::pair<const char*, pdfbench::Run> contenders[] = {{"GlyphWalk/Ours", Ours},
                                                                {"GlyphWalk/mutool", Mutool}};
    for (const auto& [name, run] : contenders) {
        benchmark::RegisterBenchmark(
            name, [run = run](benchmark::State& state) { pdfbench::MeasureFile(state, run, File(), kPages); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 2;
}();

}  // namespace
