#include "fonts/encodings/GFToUnicodeCMap.h"

#include "base/core/GBuffer.h"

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
