#pragma once

// Bodies of the dictionary-text and preference-document fuzz targets, shared
// with the seed replay test. Each answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GText2BinStream.h"

namespace vandrelfuzz {

using DictTable = GHashMap<GBuffer, GString>;
using ListTable = GHashMap<GBuffer, DictTable>;

template <class K>
bool SameTable(const GHashMap<K, GString>& a, const GHashMap<K, GString>& b) {
    if (a.GetCount() != b.GetCount()) return false;
    bool same = true;
    a.ForEach([&](const K& key, const GString& value) {
        const GString* other = b.Find(key);
        same = other && *other == value;
        return same;
    });
    return same;
}

inline bool SameList(const ListTable& a, const ListTable& b) {
    if (a.GetCount() != b.GetCount()) return false;
    bool same = true;
    a.ForEach([&](const GBuffer& key, const DictTable& table) {
        const DictTable* other = b.Find(key);
        same = other && SameTable(table, *other);
        return same;
    });
    return same;
}

// The encoding a reader is given: a first byte below 4 names one (and is not
// part of the text), anything else leaves it to the byte-order mark, so the
// corpus exercises detection and the named encodings alike.
inline GEncoding* PickEncoding(const uint8_t*& data, size_t& size) {
    if (size == 0 || data[0] >= 4) return nullptr;
    uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick) {
        case 1:
            return GEncoding::GetUnicode();
        case 2:
            return GEncoding::GetUTF8();
        case 3:
            return GEncoding::GetASCII();
        default:
            return nullptr;
    }
}

template <class K>
bool ReadBlockFrom(const GBuffer& bytes, GEncoding* encoding, GHashMap<K, GString>& table) {
    GMemoryInStream source(bytes);
    GBufferedInStreamDecorator buffered(source, GBufferedInStreamDecorator::kTextChunk);
    GBin2TextStream in(buffered, encoding);
    return GDictText::ReadDict(in, table);
}

template <class K>
GBuffer WriteBlock(const GHashMap<K, GString>& table) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    GText2BinStream out(sink, GEncoding::GetUnicode());
    GDictText::WriteDict(out, table);
    return bytes;
}

// A block read from any bytes never throws and holds no more entries than
// there are lines; written and read again it reads back in full, and a
// second round trip changes nothing (the first may merge line breaks).
template <class K>
bool CheckBlock(const uint8_t* data, size_t size) {
    GEncoding* encoding = PickEncoding(data, size);
    GBuffer input(data, static_cast<int>(size));
    GHashMap<K, GString> first;
    ReadBlockFrom(input, encoding, first);
    if (static_cast<size_t>(first.GetCount()) > size) return false;
    GHashMap<K, GString> second;
    if (!ReadBlockFrom(WriteBlock(first), nullptr, second)) return false;
    GHashMap<K, GString> third;
    if (!ReadBlockFrom(WriteBlock(second), nullptr, third)) return false;
    return SameTable(second, third);
}

inline bool FuzzDictText(const uint8_t* data, size_t size) {
    try {
        return CheckBlock<GBuffer>(data, size) && CheckBlock<GString>(data, size);
    } catch (...) {
        return false;
    }
}

inline bool ReadListFrom(const GBuffer& bytes, GEncoding* encoding, ListTable& table, bool& result) {
    GMemoryInStream source(bytes);
    GDictBufferReader<GBuffer, GString> reader(table, GString("#BEGINPREFS"), GString("#ENDPREFS"));
    result = reader.Read(source, encoding);
    return true;
}

inline GBuffer WriteList(const ListTable& table) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    GText2BinStream out(sink, GEncoding::GetUnicode());
    GDictText::WriteList(out, table, "#BEGINPREFS", "#ENDPREFS");
    return bytes;
}

// The same for preference documents: what was read is written as a document
// that reads back with true, and the second round trip is a fixed point.
inline bool FuzzPrefsDocument(const uint8_t* data, size_t size) {
    try {
        GEncoding* encoding = PickEncoding(data, size);
        GBuffer input(data, static_cast<int>(size));
        ListTable first;
        bool result = false;
        ReadListFrom(input, encoding, first, result);
        if (static_cast<size_t>(first.GetCount()) > size) return false;
        ListTable second;
        ReadListFrom(WriteList(first), nullptr, second, result);
        if (!result) return false;
        ListTable third;
        ReadListFrom(WriteList(second), nullptr, third, result);
        return result && SameList(second, third);
    } catch (...) {
        return false;
    }
}

}  // namespace vandrelfuzz
