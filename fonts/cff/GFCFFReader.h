#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "fonts/cff/GFCFFObject.h"
#include "fonts/encodings/GFReportCFF.h"

class GFCFFDict;
class GFCFFDictIndex;
class GFCFFFontData;
class GFReport;

// Reads CFF data (a bare CFF program or the 'CFF ' table of an OpenType
// font) into a parsed font: the header, the name, top DICT, String and
// global subroutine INDEXes, and every structure an offset reaches, each
// read once and shared, every offset and size checked against the data
// before anything is read there.
//
// The bytes must stay valid for the read (and, without copy, for the life
// of the objects read). One thread at a time.
class GFCFFReader {
public:
    // fontIndex -1 reads every font of a FontSet, 0 or more only that font.
    GFCFFReader(const uint8_t* start, const uint8_t* end, bool copy, int32_t fontIndex);
    ~GFCFFReader();
    GFCFFReader(const GFCFFReader&) = delete;
    GFCFFReader& operator=(const GFCFFReader&) = delete;

    // The font, or null with the reasons in report (which may be null).
    std::unique_ptr<GFCFFFontData> ReadFont(GFReport* report);

    // The steps of ReadFont, each at the current position.
    bool ReadHeader();
    bool ReadNameIndex();
    bool ReadTopDictIndex();
    bool ReadStringIndex();
    bool ReadGlobalSubrIndex();
    int64_t GetRemaining() const { return end - position; }

    bool ResolveDict(GFCFFDict& dict, int32_t fontNumber, int32_t depth);
    bool ResolveEntry(GFCFFDict& dict, int32_t entry, int32_t fontNumber, int32_t depth);
    bool ResolveChildren(GFCFFObject& object, int32_t fontNumber, int32_t depth);
    // The object of the kind at that place, shared when read before; null
    // when it does not read.
    GFCFFObjectRef ReadObjectAt(int64_t offset, int64_t length, int32_t kind);
    // The length of a charset, Encoding or FDSelect at offset; -1 when it
    // cannot be told or passes the end of the data.
    int64_t MeasureObject(uint16_t op, int64_t offset, int32_t fontNumber);
    // The glyph count of a top DICT (the count of its CharStrings), -1 when
    // unknown; reads CharStrings when they are still an offset.
    int32_t GetGlyphCount(int32_t fontNumber);
    // Where an object was read; -1 when unknown.
    int64_t GetPosition(const GFCFFObject* object) const;

    // Structures nest no deeper than this below a top DICT: a file that
    // chains more is refused (700313), so that no walk runs out of stack. An
    // offset back to a structure that holds the entry is refused the same
    // way: the object graph has no cycles.
    static constexpr int32_t kMaxDepth = 32;
    // Bytes read in all, beyond the data's own size: in a sound font every
    // byte belongs to one structure, read once. A file whose offsets make
    // the reader read the data over and over is refused (700313).
    static constexpr int64_t kReadAllowance = 65536;

private:
    void RegisterObject(int64_t position, int64_t length, const GFCFFObjectRef& object);
    void RegisterDictIndexItems(int64_t position, const GFCFFDictIndex& index);

    struct Place {
        int64_t position;
        int64_t length;
        bool operator==(const Place& other) const = default;
        uint32_t Hash() const {
            const uint32_t a = static_cast<uint32_t>(position);
            const uint32_t b = static_cast<uint32_t>(length);
            return a ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
        }
    };

    const uint8_t* start;
    const uint8_t* end;
    const uint8_t* position;
    bool copy;
    int32_t fontIndex;
    GFCFFFontData* font;
    uint8_t headerOffSize;
    GFReportCFF report;
    GHashMap<Place, GFCFFObjectRef> registry[5];
    GHashMap<const GFCFFObject*, Place> positions;
    GSet<const GFCFFObject*> visited;
    // The objects being resolved, outermost first: an offset back to one of
    // them would make the graph a cycle, which nothing could free.
    GArray<const GFCFFObject*> resolving;
    int64_t budget;
};
