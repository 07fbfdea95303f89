#include "fonts/encodings/GFToUnicodeCMap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncoding.h"
#include "fonts/encodings/GFEncodingComposite.h"

namespace {

void AppendHex(const GCharCode& code, GBuffer& out) {
    static const char digits[] = "0123456789ABCDEF";
    out += '<';
    const uint8_t* data = code.GetData();
    for (int i = 0; i < code.GetLength(); ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    out += '>';
}

void AppendCount(int32_t n, GBuffer& out) {
    GBuffer number;
    number.SetInteger(n);
    out += number;
}

// Adds the pair of a code whose text converts completely.
void AddPair(const GFEncoding& encoding, const GCharCode& code, GArray<GFToUnicodePair>& pairs) {
    GBuffer bytes;
    encoding.AppendCodeBytes(code, bytes);
    GBuffer units;
    if (encoding.ConvertTo(bytes, GEncoding::GetUnicode(), units) != GEncoding::kConverted) return;
    if (units.GetLength() == 0 || units.GetLength() > GCharCode::kMaxLength) return;
    GCharCode text;
    text.FromSwappedBuffer(units);
    pairs.Append({code, text});
}

}  // namespace

void WriteToUnicodeCMap(const GArray<GCharCodeRange>& codespace, const GArray<GFToUnicodePair>& pairs,
                        GBuffer& out) {
    out.SetLength(0);
    out.Reserve(400 + pairs.GetCount() * 16);
    out +=
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "CIDSystemInfo\n"
        "<< /Registry (Adobe)\n"
        "/Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n";
    AppendCount(codespace.GetCount(), out);
    out += " begincodespacerange\n";
    for (int32_t i = 0; i < codespace.GetCount(); ++i) {
        AppendHex(codespace[i].GetLow(), out);
        out += ' ';
        AppendHex(codespace[i].GetHigh(), out);
        out += '\n';
    }
    out += "endcodespacerange\n";
    for (int32_t start = 0; start < pairs.GetCount(); start += kToUnicodeBlockSize) {
        const int32_t end =
            pairs.GetCount() - start < kToUnicodeBlockSize ? pairs.GetCount() : start + kToUnicodeBlockSize;
        AppendCount(end - start, out);
        out += " beginbfchar\n";
        for (int32_t i = start; i < end; ++i) {
            AppendHex(pairs[i].first, out);
            out += ' ';
            AppendHex(pairs[i].second, out);
            out += '\n';
        }
        out += "endbfchar\n";
    }
    out += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
}

bool CreateToUnicodeCMap(GFEncoding& encoding) {
    if (encoding.HasUnicodeMap()) return true;
    GArray<GFToUnicodePair> pairs;
    GArray<GCharCodeRange> codespace;
    if (encoding.IsNamed(GBuffer("GFEncodingSimple"))) {
        for (uint32_t code = 0; code < 256; ++code)
            AddPair(encoding, GCharCode(static_cast<uint8_t>(code)), pairs);
        codespace.Append(GCharCodeRange(0x00, 0xFF, 1));
    } else if (const auto* composite = dynamic_cast<const GFEncodingComposite*>(&encoding)) {
        GFCMapCIDMappingList list;
        GFCMapCID::GetMappings(list, composite->GetCMap(), GFCMapCID::kCIDMappings, false);
        std::vector<GCharCode> codes;
        codes.reserve(list.pairs.size());
        for (const auto& pair : list.pairs) codes.push_back(pair.first);
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        for (const GCharCode& code : codes) AddPair(encoding, code, pairs);
        composite->GetCodeSpaceRanges(codespace);
    } else {
        return false;
    }
    if (pairs.GetCount() == 0 || codespace.GetCount() == 0) return false;
    auto text = std::make_unique<GBuffer>();
    WriteToUnicodeCMap(codespace, pairs, *text);
    encoding.SetUnicodeMap(GFCMapUnicode(std::move(text)));
    return true;
}
