// The strings of a generated 1,000-page PDF shown in DroidSansFallbackFull
// with Identity-H and a ToUnicode map, decoded to Unicode, beside
// pdftotext -raw on the same file in one run. Ours reads the file, parses
// the ToUnicode CMap, binds a composite encoding to the font and converts
// every string of the pages (they are found by a scan for hex strings before
// Tj: the file is written so); pdftotext parses and lays out the whole file.
//
//   bench/ratios.py --base Ours composite.json
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "base/core/GBuffer.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFToUnicodeCMap.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFLib.h"
#include "support/ClassicPdf.h"

namespace {

const char kDroid[] = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const char kIdentity[] = "/usr/share/poppler/cMap/Identity-H";
constexpr int kPages = 1000;
constexpr int kLines = 40;
constexpr int kPerLine = 36;

GFCMapCID IdentityCMap() { return GFCMapCID(GPathName(kIdentity)); }

// The file: pages of CJK and Latin lines, the ToUnicode map the engine
// writes for the font under Identity-H. Empty when the font or the CMap is
// missing.
const std::string& File() {
    static const std::string path = [] {
        std::ifstream font(kDroid), cmap(kIdentity);
        if (!font || !cmap) return std::string();
        GRef<GFEncodingComposite> encoding(new GFEncodingComposite());
        encoding->SetCMap(IdentityCMap());
        encoding->SetFont(GFFont(GPathName(kDroid)));
        encoding->SetCIDSystemInfo(GBuffer("Adobe"), GBuffer("Identity"), 0);
        if (!CreateToUnicodeCMap(*encoding)) return std::string();
        GFCMapUnicode map;
        encoding->GetUnicodeMap(map);
        std::unique_ptr<GInStream> source;
        map.GetSource(source);
        std::string toUnicode;
        GBuffer piece;
        while (source->Read(piece, 1 << 16) > 0)
            toUnicode.append(piece.GetData(), static_cast<size_t>(piece.GetLength()));
        // The glyphs of a run of characters of the font.
        std::vector<std::string> codes;
        for (uint32_t u : {0x4E00u, 0x3042u, 0x30A2u, 0x0041u, 0xAC00u}) {
            for (uint32_t k = 0; k < 400; ++k) {
                int32_t gid = -1;
                if (encoding->GetFont().GetGlyphIndexFromUnicode(u + k, 0, gid) && gid > 0 && gid <= 0xFFFF) {
                    static const char digits[] = "0123456789ABCDEF";
                    codes.push_back({digits[gid >> 12], digits[(gid >> 8) & 15], digits[(gid >> 4) & 15],
                                     digits[gid & 15]});
                }
            }
        }
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
        std::string kids;
        const int first = 5;
        for (int p = 0; p < kPages; ++p) {
            std::string content = "BT /F1 10 Tf 14 TL 40 780 Td\n";
            for (int l = 0; l < kLines; ++l) {
                content += "<";
                for (int c = 0; c < kPerLine; ++c) content += codes[(p * 7919 + l * 131 + c) % codes.size()];
                content += "> Tj T*\n";
            }
            content += "ET";
            const int page = first + 2 * p;
            kids += std::to_string(page) + " 0 R ";
            objects.push_back(
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 "
                "R >> >> /Contents " +
                std::to_string(page + 1) + " 0 R >>");
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                              "\nendstream");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
        objects.insert(objects.begin() + 2,
                       "<< /Type /Font /Subtype /Type0 /BaseFont /DroidSansFallback /Encoding /Identity-H "
                       "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DroidSansFallback "
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 "
                       "/FontDescriptor << /Type /FontDescriptor /FontName /DroidSansFallback /Flags 4 "
                       "/FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 "
                       "/StemV 80 >> >>] /ToUnicode 4 0 R >>");
        objects.insert(objects.begin() + 3, "<< /Length " + std::to_string(toUnicode.size()) +
                                                " >>\nstream\n" + toUnicode + "endstream");
        const std::string pdf = ClassicPdf(objects);
        const std::string file = benchscratch::Folder("composite-text") + "/pages.pdf";
        std::ofstream(file, std::ios::binary) << pdf;
        return file;
    }();
    return path;
}

int HexValue(char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; }

// Decodes every string of the file; the number of UTF-16 units.
int64_t Decode(const std::string& pdf, const GFFont& font, const GFCMapCID& identity) {
    // The ToUnicode stream: object 4.
    const size_t object = pdf.find("\n4 0 obj\n");
    const size_t start = pdf.find("stream\n", object) + 7;
    const size_t end = pdf.find("endstream", start);
    const GBuffer cmapText(pdf.data() + start, static_cast<int>(end - start));
    GMemoryInStream stream(cmapText);
    GRef<GFEncodingComposite> encoding(new GFEncodingComposite());
    encoding->SetCMap(identity);
    encoding->SetFont(font);
    encoding->SetCIDSystemInfo(GBuffer("Adobe"), GBuffer("Identity"), 0);
    encoding->SetUnicodeMap(GFCMapUnicode(stream));
    int64_t units = 0;
    GBuffer bytes, text;
    for (size_t at = pdf.find("> Tj"); at != std::string::npos; at = pdf.find("> Tj", at + 4)) {
        const size_t open = pdf.rfind('<', at);
        bytes.SetLength(0);
        for (size_t i = open + 1; i + 1 < at; i += 2)
            bytes += static_cast<char>(HexValue(pdf[i]) << 4 | HexValue(pdf[i + 1]));
        encoding->ConvertTo(bytes, GEncoding::GetUnicode(), text);
        units += text.GetLength() / 2;
    }
    return units;
}

// The font engine, started for one benchmark: the file is made with it, by
// whichever benchmark runs first.
struct FontEngine {
    FontEngine() { GFLib::Initialize(); }
    ~FontEngine() { GFLib::Terminate(); }
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;
};

void Ours(benchmark::State& state) {
    const FontEngine engine;
    if (File().empty()) return state.SkipWithError("DroidSansFallbackFull or poppler-data is not installed");
    // The font and the predefined CMap are found once per process, as the
    // engine's managers keep them.
    const GFFont font{GPathName(kDroid)};
    const GFCMapCID identity = IdentityCMap();
    int64_t units = 0;
    for (auto _ : state) {
        std::ifstream in(File(), std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        units = Decode(pdf, font, identity);
    }
    state.counters["units"] = static_cast<double>(units);
}

void Pdftotext(benchmark::State& state) {
    const FontEngine engine;
    if (File().empty()) return state.SkipWithError("DroidSansFallbackFull or poppler-data is not installed");
    for (auto _ : state) {
        if (benchchild::RunTool({"pdftotext", "-q", "-raw", File(), "/dev/null"}).peakKb < 0)
            state.SkipWithError("pdftotext failed");
    }
}

BENCHMARK(Ours)->Name("CompositeText/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Pdftotext)->Name("CompositeText/pdftotext")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
