// Every CMap of poppler-data loaded with its usecmap parents, and 10 MB of
// generated Shift-JIS and UTF-16 text mapped to CIDs through 90ms-RKSJ-H and
// UniJIS-UTF16-H, beside poppler doing the same in-process. Poppler's CMap
// class is not exported by libpoppler: its loads go through
// GlobalParams::getCMap (and its small cache), its text through the
// getNextChar of a Type 0 font over the same CMap, as poppler shows text.
//
//   bench/ratios.py --base Ours cmap.json
#include <benchmark/benchmark.h>

// clang-format off
#include <Object.h>
#include <Array.h>
#include <CMap.h>
#include <Dict.h>
#include <GfxFont.h>
#include <GlobalParams.h>
#include <goo/GooString.h>
// clang-format on

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFLib.h"

namespace {

const std::string kRoot = "/usr/share/poppler/cMap";
constexpr size_t kChunk = 4096;
constexpr size_t kTextBytes = 5 << 20;

struct Entry {
    std::string collection;
    std::string name;
    std::string path;
};

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        if (!std::filesystem::is_directory(kRoot)) return out;
        for (const auto& folder : std::filesystem::directory_iterator(kRoot)) {
            if (!folder.is_directory()) continue;
            for (const auto& file : std::filesystem::directory_iterator(folder.path()))
                out.push_back({folder.path().filename().string(), file.path().filename().string(),
                               file.path().string()});
        }
        std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
        return out;
    }();
    return entries;
}

void StartEngines() {
    static const bool started = [] {
        GFLib::Initialize();
        globalParams = std::make_unique<GlobalParams>();
        return true;
    }();
    (void)started;
}

// A file with its usecmap chain, each file parsed once per cache (as the
// parsed-stream managers keep what they found; poppler keeps a small cache).
GFCMap LoadOurs(const std::string& path, std::map<std::string, GFCMap>& cache, int depth = 0) {
    if (auto found = cache.find(path); found != cache.end()) return found->second;
    GFCMap cmap(GPathName(path.c_str()));
    GBuffer used;
    if (depth < 8 && cmap.GetUseCMapName(used)) {
        const std::string name(used.GetData(), static_cast<size_t>(used.GetLength()));
        for (const std::string& candidate :
             {std::filesystem::path(path).parent_path().string() + "/" + name, kRoot + "/" + name}) {
            if (std::filesystem::is_regular_file(candidate)) {
                // A file without mappings of its own is a CID CMap, which
                // takes no Unicode parent.
                try {
                    cmap.SetUseCMap(LoadOurs(candidate, cache, depth + 1));
                } catch (const GFException&) {
                }
                break;
            }
        }
    }
    cache.emplace(path, cmap);
    return cmap;
}

GFCMap LoadOurs(const std::string& path) {
    std::map<std::string, GFCMap> cache;
    return LoadOurs(path, cache);
}

// Chunks of whole codes: Shift-JIS of 90ms-RKSJ-H, and UTF-16 with a few
// surrogate pairs.
const std::vector<std::string>& Text(bool utf16) {
    static std::vector<std::string> chunks[2];
    std::vector<std::string>& out = chunks[utf16];
    if (!out.empty()) return out;
    std::mt19937 random(utf16 ? 7 : 3);
    std::string chunk;
    for (size_t total = 0; total < kTextBytes;) {
        char code[4];
        size_t length = 0;
        auto put = [&](unsigned byte) { code[length++] = static_cast<char>(byte & 255); };
        if (utf16) {
            const unsigned pick = random() % 100;
            if (pick < 2) {
                const unsigned v = 0x10000 + random() % 0xA6D0;
                const unsigned hi = 0xD800 + (v >> 10), lo = 0xDC00 + (v & 0x3FF);
                put(hi >> 8), put(hi), put(lo >> 8), put(lo);
            } else {
                const unsigned u = pick < 30 ? 0x20 + random() % 0x5F : 0x4E00 + random() % 0x5200;
                put(u >> 8), put(u);
            }
        } else if (random() % 3 == 0) {
            put(0x20 + random() % 0x5F);
        } else {
            unsigned trail = 0x40 + random() % 0xBC;
            if (trail >= 0x7F) ++trail;
            put(0x88 + random() % 0x18), put(trail);
        }
        if (chunk.size() + length > kChunk) {
            total += chunk.size();
            out.push_back(std::move(chunk));
            chunk.clear();
        }
        chunk.append(code, length);
    }
    return out;
}

void LoadAll(benchmark::State& state, bool ours) {
    StartEngines();
    if (Entries().size() < 100) return state.SkipWithError("poppler-data is not installed");
    for (auto _ : state) {
        std::map<std::string, GFCMap> cache;
        for (const Entry& e : Entries()) {
            if (ours) {
                GFCMap cmap = LoadOurs(e.path, cache);
                benchmark::DoNotOptimize(cmap.GetImplementation());
            } else {
                GooString collection(e.collection), name(e.name);
                std::shared_ptr<CMap> cmap = globalParams->getCMap(&collection, &name);
                benchmark::DoNotOptimize(cmap.get());
            }
        }
    }
}

int64_t MapOurs(const GFCMapCID& cmap, const std::vector<std::string>& chunks) {
    const GFCMapCIDImp& imp = cmap.GetCIDImp();
    int64_t sum = 0;
    GArray<int32_t> cids;
    for (const std::string& chunk : chunks) {
        GBuffer bytes;
        bytes.Attach(chunk.data(), static_cast<int>(chunk.size()));
        imp.BytesToCIDs(bytes, cids);
        for (int32_t cid : cids) sum += cid;
    }
    return sum;
}

// A Type 0 font over a predefined CMap, with an Adobe-Japan1 CIDFont.
std::unique_ptr<GfxFont> PopplerFont(const char* encoding) {
    auto* info = new Dict(static_cast<XRef*>(nullptr));
    info->add("Registry", Object(new GooString("Adobe")));
    info->add("Ordering", Object(new GooString("Japan1")));
    info->add("Supplement", Object(6));
    auto* descendant = new Dict(static_cast<XRef*>(nullptr));
    descendant->add("Type", Object(objName, "Font"));
    descendant->add("Subtype", Object(objName, "CIDFontType0"));
    descendant->add("BaseFont", Object(objName, "Bench"));
    descendant->add("CIDSystemInfo", Object(info));
    auto* descendants = new Array(static_cast<XRef*>(nullptr));
    descendants->add(Object(descendant));
    Dict font(static_cast<XRef*>(nullptr));
    font.add("Type", Object(objName, "Font"));
    font.add("Subtype", Object(objName, "Type0"));
    font.add("BaseFont", Object(objName, "Bench"));
    font.add("Encoding", Object(objName, encoding));
    font.add("DescendantFonts", Object(descendants));
    return GfxFont::makeFont(nullptr, "F1", Ref{1, 0}, &font);
}

// The number of codes read.
int64_t MapPoppler(const GfxFont& font, const std::vector<std::string>& chunks) {
    int64_t codes = 0;
    for (const std::string& chunk : chunks) {
        const char* p = chunk.data();
        int left = static_cast<int>(chunk.size());
        while (left > 0) {
            CharCode code = 0;
            const Unicode* u = nullptr;
            int uLen = 0;
            double dx, dy, ox, oy;
            const int used = font.getNextChar(p, left, &code, &u, &uLen, &dx, &dy, &ox, &oy);
            if (used <= 0) break;
            ++codes;
            p += used;
            left -= used;
        }
    }
    return codes;
}

int64_t CountOurs(const GFCMapCID& cmap, const std::vector<std::string>& chunks) {
    int64_t codes = 0;
    GArray<GCharCode> split;
    for (const std::string& chunk : chunks) {
        GBuffer bytes;
        bytes.Attach(chunk.data(), static_cast<int>(chunk.size()));
        cmap.SplitCodes(bytes, split);
        codes += split.GetCount();
    }
    return codes;
}

void MapText(benchmark::State& state, bool ours) {
    StartEngines();
    if (Entries().size() < 100) return state.SkipWithError("poppler-data is not installed");
    const std::vector<std::string>& sjis = Text(false);
    const std::vector<std::string>& utf16 = Text(true);
    const std::string japan = kRoot + "/Adobe-Japan1/";
    const GFCMapCID rksj(LoadOurs(japan + "90ms-RKSJ-H"));
    const GFCMapCID uni(LoadOurs(japan + "UniJIS-UTF16-H"));
    std::unique_ptr<GfxFont> prksj = PopplerFont("90ms-RKSJ-H");
    std::unique_ptr<GfxFont> puni = PopplerFont("UniJIS-UTF16-H");
    if (!prksj || !puni || !prksj->isOk() || !puni->isOk())
        return state.SkipWithError("poppler makes no Adobe-Japan1 fonts");
    // Poppler splits an unmapped surrogate pair in two, where the code
    // space makes one code of it; the Shift-JIS codes must agree.
    if (CountOurs(rksj, sjis) != MapPoppler(*prksj, sjis))
        return state.SkipWithError("the code counts differ from poppler's");
    for (auto _ : state) {
        if (ours) {
            benchmark::DoNotOptimize(MapOurs(rksj, sjis) + MapOurs(uni, utf16));
        } else {
            benchmark::DoNotOptimize(MapPoppler(*prksj, sjis) + MapPoppler(*puni, utf16));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(kTextBytes));
}

BENCHMARK_CAPTURE(LoadAll, Ours, true)->Name("CMap/Load/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAll, Poppler, false)->Name("CMap/Load/Poppler")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapText, Ours, true)->Name("CMap/Map/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapText, Poppler, false)->Name("CMap/Map/Poppler")->Unit(benchmark::kMillisecond);

}  // namespace
