// Every face of wqy-microhei.ttc rebuilt as a stand-alone font and the 35
// URW Type 1 fonts cut into their sections, 100 times, beside fontTools
// doing the same (a TTCollection face saved, t1Lib's chunking).
//
//   bench/ratios.py --base Ours strip.json
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "FontBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GFileInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFStripperPFA.h"
#include "fonts/encodings/GFStripperTTC.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFLib.h"
#include "fonts/objects/GFParsedStreamFactory.h"

namespace {

constexpr int kRounds = 100;

int64_t Drain(GInStream& stream) {
    GBuffer out;
    int64_t total = 0;
    for (int32_t got; (got = stream.Read(out, 1 << 16)) > 0;) total += got;
    return total;
}

bool Ours() {
    static const bool started = GFLib::Initialize();
    (void)started;
    const std::vector<std::string> type1 = fontbench::Files(fontbench::kUrwType1, ".t1");
    if (type1.size() != 35) return false;
    const GPathName collection(fontbench::kWqyMicroHei.c_str());
    for (int round = 0; round < kRounds; ++round) {
        for (int32_t face = 0;; ++face) {
            GRef<GFParsedStreamImp> imp = GFParsedStreamFactory::ParseCollectionFace(collection, face);
            auto* font = dynamic_cast<GFFontImp*>(imp.Get());
            if (!font) return false;
            GFStripperTTC stripper(font->GetFace(), imp);
            if (Drain(stripper) <= 0) return false;
            if (face + 1 >= font->GetFace()->num_faces) break;
        }
        for (const std::string& path : type1) {
            GFStripperPFA::Sections sections;
            GFileInStream file(GPathName(path.c_str()));
            if (!GFStripperPFA::GetSectionLengths(file, sections)) return false;
        }
    }
    return true;
}

const char* kFontTools = R"(
import io, sys, glob
from fontTools.ttLib import TTCollection
from fontTools.t1Lib import findEncryptedChunks
type1 = sorted(glob.glob(sys.argv[2] + '*.t1'))
assert len(type1) == 35
for round in range(100):
    collection = TTCollection(sys.argv[1])
    for font in collection.fonts:
        font.save(io.BytesIO())
    for path in type1:
        findEncryptedChunks(open(path, 'rb').read())
)";

const int registered =
    fontbench::Register("FontStrip", Ours, kFontTools, {fontbench::kWqyMicroHei, fontbench::kUrwType1});

}  // namespace
