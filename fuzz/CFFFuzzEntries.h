#pragma once

// The bodies of the fuzz targets over the CFF code, shared with the test
// that replays their seeds. Each answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/encodings/GFReportCFF.h"

namespace vandrelfuzz {

// The bytes an object writes with offsets of width; false when the size it
// predicts is not what it writes.
inline bool CFFFuzzWrite(const GFCFFObject& object, uint8_t width, std::string& bytes) {
    GBuffer out;
    GArray<GFCFFOffsetFixup> fixups;
    object.Write(width, out, fixups);
    bytes.assign(out.GetData(), static_cast<size_t>(out.GetLength()));
    return object.GetSize(width) == out.GetLength() && fixups.IsEmpty();
}

// Reads the bytes as an INDEX, a DICT and a DICT INDEX, writes each back
// and reads what was written: the second reading writes the same bytes.
inline bool FuzzCFFObjects(const uint8_t* data, size_t size) {
    const int32_t length = static_cast<int32_t>(size);
    GFReport report;
    GFReportCFF cff(&report);
    try {
        GFCFFIndex index;
        const int32_t n = index.Read(data, length, false, cff);
        if (n > length) return false;
        if (n >= 0) {
            std::string written;
            if (!CFFFuzzWrite(index, 1, written) ||
                written != std::string(reinterpret_cast<const char*>(data), n))
                return false;
            GBuffer item;
            int32_t start, end;
            for (int32_t i = -1; i <= index.GetIndexCount(); ++i) {
                if (index.GetItemRange(i, start, end) && (start < 0 || end < start || end > n)) return false;
                index.GetItem(i, item);
            }
        }

        GFCFFDict dict;
        const int32_t d = dict.Read(data, length, false, cff);
        if (d != -1 && d != length) return false;
        for (uint8_t width : {1, 3, 5}) {
            std::string first, second;
            if (!CFFFuzzWrite(dict, width, first)) return false;
            GFCFFDict again;
            if (again.Read(reinterpret_cast<const uint8_t*>(first.data()), static_cast<int32_t>(first.size()),
                           true, cff) != static_cast<int32_t>(first.size()))
                return false;
            if (!CFFFuzzWrite(again, width, second) || first != second) return false;
        }

        GFCFFDictIndex dicts;
        const int32_t k = dicts.Read(data, length, false, cff);
        if (k > length) return false;
        // A DICT that kept no entry writes no bytes, and an INDEX item of no
        // bytes does not read as a DICT: such an INDEX is only written.
        bool emptyDict = false;
        for (int32_t i = 0; i < dicts.GetCount(); ++i)
            emptyDict = emptyDict || dicts.GetAt(i)->GetSize(1) == 0;
        if (k >= 0) {
            std::string first, second;
            if (!CFFFuzzWrite(dicts, 1, first)) return false;
            if (emptyDict) return true;
            GFCFFDictIndex again;
            if (again.Read(reinterpret_cast<const uint8_t*>(first.data()), static_cast<int32_t>(first.size()),
                           true, cff) != static_cast<int32_t>(first.size()))
                return false;
            if (!CFFFuzzWrite(again, 1, second) || first != second) return false;
        }
    } catch (const GException&) {
        return false;
    }
    return true;
}

}  // namespace vandrelfuzz
