// The top and Private DICTs (every operand decoded and encoded again) and
// every INDEX of the 35 URW CFF tables read and written back, 100 times,
// beside fontTools' cffLib decompiling and compiling the same tables.
//
//   bench/ratios.py --base Ours cffobjects.json
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FontBenchSupport.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/encodings/GFReportCFF.h"

namespace {

constexpr int kRounds = 100;

const std::vector<std::string>& Tables() {
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> all;
        for (const std::string& path : fontbench::Files(fontbench::kUrwOpenType, ".otf")) {
            const std::string table = fontbench::SfntTable(fontbench::ReadBytes(path), "CFF ");
            if (!table.empty()) all.push_back(table);
        }
        return all;
    }();
    return tables;
}

// Every operand of every entry decoded and written again.
int64_t Numbers(const GFCFFDict& dict, GBuffer& out) {
    int64_t count = 0;
    for (int32_t i = 0; i < dict.GetEntryCount(); ++i) {
        const auto* operands = static_cast<const GFCFFData*>(dict.GetObject(i));
        if (!operands) continue;
        const auto* p = reinterpret_cast<const uint8_t*>(operands->GetBuffer().GetData());
        const uint8_t* end = p + operands->GetBuffer().GetLength();
        double value;
        for (int32_t n; p < end && (n = GFCFFDecodeOperand(p, end, value)) > 0; p += n, ++count)
            GFCFFAppendReal(out, value);
    }
    return count;
}

bool Ours() {
    if (Tables().size() != 35) return false;
    GFReportCFF report;
    GBuffer out;
    GArray<GFCFFOffsetFixup> fixups;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& table : Tables()) {
            const auto* p = reinterpret_cast<const uint8_t*>(table.data());
            const int32_t length = static_cast<int32_t>(table.size());
            out.SetLength(0);
            fixups.SetSize(0);
            int32_t pos = p[2];
            GFCFFIndex names, strings, globals, charStrings, subrs;
            GFCFFDictIndex top;
            GFCFFDict priv;
            for (GFCFFObject* object :
                 {static_cast<GFCFFObject*>(&names), static_cast<GFCFFObject*>(&top),
                  static_cast<GFCFFObject*>(&strings), static_cast<GFCFFObject*>(&globals)}) {
                const int32_t n = object->Read(p + pos, length - pos, false, report);
                if (n < 0) return false;
                object->Write(1, out, fixups);
                pos += n;
            }
            const GFCFFDict& dict = *top.GetAt(0);
            Numbers(dict, out);
            int32_t at = 0, size = 0;
            GFCFFGetInteger(static_cast<const GFCFFData*>(dict.FindByOperator(17))->GetBuffer(), at);
            if (charStrings.Read(p + at, length - at, false, report) < 0) return false;
            charStrings.Write(1, out, fixups);
            GFCFFGetIntegerPair(static_cast<const GFCFFData*>(dict.FindByOperator(18))->GetBuffer(), size,
                                at);
            if (priv.Read(p + at, size, false, report) < 0) return false;
            Numbers(priv, out);
            priv.Write(1, out, fixups);
            if (const auto* local = static_cast<const GFCFFData*>(priv.FindByOperator(19))) {
                int32_t relative = 0;
                GFCFFGetInteger(local->GetBuffer(), relative);
                if (subrs.Read(p + at + relative, length - at - relative, false, report) < 0) return false;
                subrs.Write(1, out, fixups);
            }
        }
    }
    return out.GetLength() > 0;
}

const char* kFontTools = R"(
import io, sys, glob
from fontTools.cffLib import CFFFontSet
from fontTools.ttLib import TTFont
class Font:
    recalcBBoxes = False
tables = [TTFont(path).reader['CFF '] for path in sorted(glob.glob(sys.argv[1] + '*.otf'))]
assert len(tables) == 35
for round in range(100):
    for data in tables:
        cff = CFFFontSet()
        cff.decompile(io.BytesIO(data), None)
        cff.compile(io.BytesIO(), Font())
)";

const int registered = fontbench::Register("CFFObjects", Ours, kFontTools, {fontbench::kUrwOpenType});

}  // namespace
