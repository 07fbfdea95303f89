#pragma once

// The bodies of the fuzz targets over the CFF code, shared with the test
// that replays their seeds. Each answers false when an invariant breaks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFEncoding.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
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

// Whether a DICT INDEX of the font holds a DICT without entries: it writes
// an item of no bytes, which does not read as a DICT again.
inline bool CFFFuzzHasEmptyDict(const GFCFFFontData& font) {
    std::vector<const GFCFFObject*> stack{&font.GetTopDictIndex()};
    GSet<const GFCFFObject*> seen;
    while (!stack.empty()) {
        const GFCFFObject* object = stack.back();
        stack.pop_back();
        if (!object || !seen.Insert(object)) continue;
        if (object->GetType() == kGFCFFDictIndex) {
            const auto* index = static_cast<const GFCFFDictIndex*>(object);
            for (int32_t i = 0; i < index->GetCount(); ++i) {
                if (index->GetAt(i)->GetEntryCount() == 0) return true;
                stack.push_back(index->GetAt(i));
            }
        } else if (object->GetType() == kGFCFFDict) {
            const auto* dict = static_cast<const GFCFFDict*>(object);
            for (int32_t i = 0; i < dict->GetEntryCount(); ++i) stack.push_back(dict->GetObject(i));
        }
    }
    return false;
}

// Reads the bytes as a CFF program, with copies and without; what was read
// is written, read again and written again: the two writes are the same
// bytes. The charset and Encoding of every font read are built as well.
inline bool FuzzCFFFont(const uint8_t* data, size_t size) {
    try {
        std::string first;
        for (bool copy : {true, false}) {
            GFReport report;
            GFCFFReader reader(data, data + size, copy, -1);
            std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
            if (!font) return true;
            for (int32_t i = 0; i < font->GetTopDictIndex().GetCount(); ++i) {
                GFReport sets;
                GFCFFCharset charset(*font, i, sets);
                GFCFFEncoding encoding(*font, i, sets, charset);
                int32_t code;
                for (int32_t g = 0; g < charset.GetCount() && g < 1000; ++g) encoding.FindCode(g, code);
            }
            GFCFFToCFF writer(font.get());
            std::unique_ptr<GFMemoryInStream> out;
            if (!writer.Write(out, &report)) continue;
            const std::string written(out->GetData(), static_cast<size_t>(out->GetLength()));
            if (copy) {
                first = written;
            } else if (written != first) {
                return false;
            }
            if (CFFFuzzHasEmptyDict(*font)) continue;
            const auto* w = reinterpret_cast<const uint8_t*>(written.data());
            GFReport again;
            GFCFFReader rereader(w, w + written.size(), true, -1);
            std::unique_ptr<GFCFFFontData> back = rereader.ReadFont(&again);
            if (!back || back->GetTopDictIndex().GetCount() != font->GetTopDictIndex().GetCount())
                return false;
            GFCFFToCFF rewriter(back.get());
            std::unique_ptr<GFMemoryInStream> second;
            if (!rewriter.Write(second, &again)) return false;
            if (std::string(second->GetData(), static_cast<size_t>(second->GetLength())) != written)
                return false;
        }
    } catch (const GException&) {
        return false;
    }
    return true;
}

// The 'CFF ' tables of the URW OpenType fonts, when installed.
inline const std::vector<std::string>& CFFFuzzUrwTables() {
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> found;
        std::error_code ignored;
        for (const auto& item :
             std::filesystem::directory_iterator("/usr/share/fonts/opentype/urw-base35", ignored)) {
            if (item.path().extension() != ".otf") continue;
            std::ifstream in(item.path(), std::ios::binary);
            const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto be = [&](size_t at, int n) {
                uint32_t v = 0;
                for (int i = 0; i < n; ++i)
                    v = v << 8 | static_cast<uint8_t>(at + i < file.size() ? file[at + i] : 0);
                return v;
            };
            for (uint32_t i = 0, n = be(4, 2); i < n; ++i) {
                const size_t record = 12 + 16 * i;
                if (file.compare(record, 4, "CFF ") != 0) continue;
                const uint32_t offset = be(record + 8, 4), length = be(record + 12, 4);
                if (offset + static_cast<uint64_t>(length) <= file.size())
                    found.push_back(file.substr(offset, length));
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return tables;
}

// A URW table picked by the first byte, with the rest of the input laid over
// it as patches of (offset: 3 bytes, byte).
inline bool FuzzCFFFontUrw(const uint8_t* data, size_t size) {
    const std::vector<std::string>& tables = CFFFuzzUrwTables();
    if (tables.empty() || size == 0) return true;
    std::string table = tables[data[0] % tables.size()];
    for (size_t i = 1; i + 4 <= size; i += 4) {
        const size_t at =
            (static_cast<size_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]) % table.size();
        table[at] = static_cast<char>(data[i + 3]);
    }
    return FuzzCFFFont(reinterpret_cast<const uint8_t*>(table.data()), table.size());
}

}  // namespace vandrelfuzz
