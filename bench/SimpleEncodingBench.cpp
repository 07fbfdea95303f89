// 50 MB of WinAnsi bytes read from a file and decoded to UTF-16 in 4 KB
// strings through a simple encoding with a 40-entry Differences array over
// DejaVuSans, beside iconv (CP1252 to UTF-16BE) on the same file.
//
//   bench/ratios.py --base Ours simple.json
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "FontBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GFileInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/objects/GFLib.h"

namespace {

constexpr int64_t kBytes = 50 << 20;
constexpr int32_t kString = 4096;

// Printable WinAnsi codes, without those code page 1252 leaves undefined.
const std::string& File() {
    static const std::string path = [] {
        const std::string folder = benchscratch::Folder("simplebench");
        if (folder.empty()) return std::string();
        std::string codes;
        for (int c = 0x20; c < 0x100; ++c)
            if (c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) codes += char(c);
        std::mt19937 random(73);
        std::string bytes(kBytes, ' ');
        for (char& b : bytes) b = codes[random() % codes.size()];
        const std::string file = folder + "/winansi.txt";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }();
    return path;
}

bool Ours(const std::string& file) {
    static const bool started = GFLib::Initialize();
    (void)started;
    GRef<GFEncodingSimple> encoding(new GFEncodingSimple);
    encoding->SetBaseEncodingName(GBuffer("WinAnsiEncoding"));
    static const char* const kNames[] = {
        "Aacute",      "Agrave",    "Acircumflex", "Adieresis",   "Atilde",    "Aring",       "AE",
        "Ccedilla",    "Eacute",    "Egrave",      "Ecircumflex", "Edieresis", "Iacute",      "Igrave",
        "Icircumflex", "Idieresis", "Eth",         "Ntilde",      "Oacute",    "Ograve",      "Ocircumflex",
        "Odieresis",   "Otilde",    "Oslash",      "Uacute",      "Ugrave",    "Ucircumflex", "Udieresis",
        "Yacute",      "Thorn",     "germandbls",  "uni0416",     "uni0417",   "uni0418",     "Omega",
        "pi",          "fi",        "fl",          "Euro",        "Lslash"};
    for (int i = 0; i < 40; ++i) encoding->SetDifference(static_cast<uint8_t>(0x41 + i), GBuffer(kNames[i]));
    encoding->SetFont(GFFont(GPathName(fontbench::kDejaVuSans.c_str())));
    GFileInStream in{GPathName(file.c_str())};
    GBuffer bytes;
    GBuffer units;
    int64_t read = 0;
    int64_t written = 0;
    for (int32_t got; (got = in.Read(bytes, kString)) > 0;) {
        if (encoding->ConvertTo(bytes, GEncoding::GetUnicode(), units) != GEncoding::kConverted) return false;
        read += got;
        written += units.GetLength();
    }
    return read == kBytes && written >= 2 * kBytes;
}

void Decode(benchmark::State& state, bool ours) {
    const std::string& file = File();
    if (file.empty()) {
        state.SkipWithError("the file was not made");
        return;
    }
    for (auto _ : state) {
        const bool done =
            ours ? Ours(file)
                 : benchchild::RunTool({"iconv", "-f", "CP1252", "-t", "UTF-16BE", "-o", "/dev/null", file})
                           .peakKb >= 0;
        if (!done) state.SkipWithError("the decoding failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

}  // namespace

BENCHMARK_CAPTURE(Decode, Ours, true)
    ->Name("WinAnsiDecode/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, iconv, false)
    ->Name("WinAnsiDecode/iconv")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
