#pragma once

// The body of the CMap resource fuzz target, shared with the test that
// replays its seeds. Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/objects/GFCMapParser.h"

namespace vandrelfuzz {

inline bool CMapFuzzWalk(GFCMapCIDIteratorInterface& walker, int32_t limit) {
    int32_t steps = 0;
    while (walker.Next())
        if (++steps > limit) return false;
    return true;
}

inline bool CMapFuzzCID(const GFCMapCID& cmap, const GBuffer& text) {
    GArray<GCharCode> codes;
    cmap.SplitCodes(text, codes);
    GArray<int32_t> cids;
    cmap.GetCIDs(text, cids);
    for (const GCharCode& code : codes) {
        int32_t cid = -1;
        if (!cmap.GetCID(code, cid)) continue;
        GCharCode back;
        cmap.GetCode(cid, back);
        GArray<GCharCode> all;
        cmap.GetCodes(cid, all);
        (void)cmap.IsNotDef(code);
    }
    for (int32_t mode = 0; mode <= 2; ++mode) {
        GFCMapCIDMappingList list;
        GFCMapCID::GetMappings(list, cmap, mode, mode == 0);
        if (list.GetCount() > GFCMapCIDImp::kMaxEnumerated) return false;
    }
    const GFCMapCIDImp& imp = cmap.GetCIDImp();
    GFCMapCIDSingleIterator single(cmap);
    GFCMapCIDDoubleIterator twoBytes(cmap);
    GFCMapCIDRangeIterator ranges(cmap);
    GFCMapCIDNotDefRangeIterator notDefRanges(cmap);
    if (!CMapFuzzWalk(single, 256) || !CMapFuzzWalk(twoBytes, 65536) ||
        !CMapFuzzWalk(ranges, GFCMapCIDImp::kMaxEnumerated) ||
        !CMapFuzzWalk(notDefRanges, GFCMapCIDImp::kMaxEnumerated))
        return false;
    if (!imp.GetCharCodes().IsEmpty()) {
        GFCMapCIDCharIterator chars(cmap);
        if (!CMapFuzzWalk(chars, imp.GetCharCodes().GetCount())) return false;
    }
    if (!imp.GetNotDefCodes().IsEmpty()) {
        GFCMapCIDNotDefCharIterator chars(cmap);
        if (!CMapFuzzWalk(chars, imp.GetNotDefCodes().GetCount())) return false;
    }
    return true;
}

inline bool CMapFuzzUnicode(const GFCMapUnicode& cmap, const GBuffer& text) {
    GFCMapUnicodeImp& imp = cmap.GetUnicodeImp();
    GArray<GCharCode> codes;
    imp.SplitCodes(text, codes);
    GBuffer out;
    imp.BytesToUnicode(text, out);
    for (const GCharCode& code : codes) {
        GBuffer units;
        if (!cmap.Lookup(code, units) || units.GetLength() < 2) continue;
        uint16_t unit = 0;
        __builtin_memcpy(&unit, units.GetData(), 2);
        GBuffer bytes;
        cmap.ReverseLookup(unit, bytes);
    }
    GBuffer bytes;
    imp.TextToBytes(text, bytes);
    return true;
}

// The input is a CMap resource; its last k bytes (k from the first byte)
// are also split into codes and mapped both ways.
inline bool FuzzCMapParser(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    const size_t tail = data[0] % 64 < size ? data[0] % 64 : size;
    const GBuffer text(data + size - tail, static_cast<int>(tail));
    const GBuffer input(data, static_cast<int>(size));
    try {
        GMemoryInStream stream(input);
        GRef<GFParsedStreamImp> parsed = GFCMapParser::Parse(stream);
        if (!parsed) return true;
        GFCMap cmap{GFParsedStream(parsed)};
        std::unique_ptr<GInStream> source;
        cmap.GetSource(source);
        std::string read;
        GBuffer piece;
        while (source->Read(piece, 4096) > 0)
            read.append(piece.GetData(), static_cast<size_t>(piece.GetLength()));
        if (read != std::string(reinterpret_cast<const char*>(data), size)) return false;
        // The same CMap read again becomes the parent.
        GMemoryInStream again(input);
        cmap.SetUseCMap(GFCMap{GFParsedStream(GFCMapParser::Parse(again))});
        if (GFCMapCID::IsCIDCMap(cmap)) return CMapFuzzCID(GFCMapCID(cmap), text);
        return CMapFuzzUnicode(GFCMapUnicode(cmap), text);
    } catch (const GMemoryException&) {
        return false;
    } catch (const GException&) {
        return true;
    }
}

}  // namespace vandrelfuzz
