#include "fonts/objects/GFVerticalSubstitutions.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <map>
#include <memory>
#include <new>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "fonts/objects/GFException.h"

namespace {

constexpr uint32_t kVrt2 = 0x76727432;  // 'vrt2'
constexpr uint32_t kVert = 0x76657274;  // 'vert'

[[noreturn]] void Damaged() { throw GFException(GString("Error while parsing TrueType table")); }

// Big-endian fields of one structure of the table: offsets count from its
// start; every read stays before the end of the whole table and spends the
// shared work budget on arrays.
class Reader {
public:
    Reader(const uint8_t* table, size_t length, int64_t& budget)
        : base(table), length(length), at(0), budget(&budget) {}

    // The structure at offset of this one's start.
    Reader At(size_t offset) const {
        if (offset > length - start) Damaged();
        Reader r(*this);
        r.start += offset;
        r.at = r.start;
        return r;
    }
    uint16_t U16() {
        if (length - at < 2) Damaged();
        const uint16_t v = static_cast<uint16_t>(base[at] << 8 | base[at + 1]);
        at += 2;
        return v;
    }
    uint32_t U32() {
        const uint32_t hi = U16();
        return hi << 16 | U16();
    }
    std::vector<uint16_t> Array(size_t count) {
        Spend(static_cast<int64_t>(count));
        if ((length - at) / 2 < count) Damaged();
        std::vector<uint16_t> values(count);
        for (uint16_t& v : values) v = U16();
        return values;
    }
    void Spend(int64_t work) {
        *budget -= work;
        if (*budget < 0) Damaged();
    }

private:
    const uint8_t* base;
    size_t length;
    size_t start = 0;
    size_t at;
    int64_t* budget;
};

struct Range {
    uint16_t first;
    uint16_t last;
    uint16_t index;
};

// Format 1 lists glyphs, format 2 ranges; any other format covers nothing.
struct Coverage {
    uint16_t format = 0;
    std::vector<uint16_t> glyphs;
    std::vector<Range> ranges;

    explicit Coverage(Reader r) : format(r.U16()) {
        if (format == 1) {
            glyphs = r.Array(r.U16());
        } else if (format == 2) {
            const std::vector<uint16_t> fields = r.Array(size_t(r.U16()) * 3);
            for (size_t i = 0; i < fields.size(); i += 3)
                ranges.push_back({fields[i], fields[i + 1], fields[i + 2]});
        }
    }
};

struct SubTable {
    uint16_t format = 0;
    std::unique_ptr<Coverage> coverage;
    uint16_t delta = 0;
    std::vector<uint16_t> substitutes;

    explicit SubTable(Reader r) : format(r.U16()) {
        if (format != 1 && format != 2) return;
        coverage = std::make_unique<Coverage>(r.At(r.U16()));
        if (format == 1) {
            delta = r.U16();
        } else {
            substitutes = r.Array(r.U16());
        }
    }

    // Stores the substitute of every covered glyph.
    void Apply(Reader& work, GHashMap<int32_t, int32_t>& table) const {
        if (!coverage) return;
        auto store = [&](uint32_t glyph, uint32_t index) {
            uint32_t substitute = 0;
            if (format == 1) {
                substitute = (glyph + delta) & 0xFFFF;
            } else {
                if (index >= substitutes.size()) Damaged();
                substitute = substitutes[index];
            }
            table.Set(static_cast<int32_t>(glyph), static_cast<int32_t>(substitute));
        };
        if (coverage->format == 1) {
            work.Spend(static_cast<int64_t>(coverage->glyphs.size()));
            for (size_t k = 0; k < coverage->glyphs.size(); ++k)
                store(coverage->glyphs[k], static_cast<uint32_t>(k));
        } else if (coverage->format == 2) {
            for (const Range& range : coverage->ranges) {
                if (range.last < range.first) continue;
                work.Spend(range.last - range.first + 1);
                for (uint32_t g = range.first; g <= range.last; ++g)
                    store(g, (range.index + g - range.first) & 0xFFFF);
            }
        }
    }
};

// A lookup of extension subtables (type 7) holds the subtables of its
// extension type at 32-bit offsets.
constexpr uint16_t kExtension = 7;

struct Lookup {
    uint16_t type = 0;
    std::vector<std::unique_ptr<SubTable>> subTables;

    explicit Lookup(Reader r) : type(r.U16()) {
        const uint16_t flag = r.U16();
        const uint16_t count = r.U16();
        r.Spend(count);
        for (uint16_t i = 0; i < count; ++i) {
            Reader sub = r.At(r.U16());
            if (type == kExtension) {
                Reader extension = sub;
                if (extension.U16() != 1) continue;
                const uint16_t extensionType = extension.U16();
                // Every subtable of a lookup has the lookup's type.
                if (i == 0) resolved = extensionType;
                if (extensionType != resolved) Damaged();
                sub = sub.At(extension.U32());
            }
            subTables.push_back(std::make_unique<SubTable>(sub));
        }
        if (type == kExtension) type = resolved;
        if (flag & 0x0010) r.U16();
    }

private:
    uint16_t resolved = 0;
};

void ReadTable(const uint8_t* bytes, size_t length, GHashMap<int32_t, int32_t>& table) {
    int64_t budget = GFVerticalSubstitutions::kWorkBudget;
    Reader header(bytes, length, budget);
    if (length < 10) Damaged();
    header.U32();  // version
    header.U16();  // ScriptList
    Reader features = header.At(header.U16());
    Reader lookups = header.At(header.U16());

    const uint16_t featureCount = features.U16();
    features.Spend(featureCount);
    std::vector<uint32_t> tags;
    std::vector<uint16_t> offsets;
    for (uint16_t i = 0; i < featureCount; ++i) {
        tags.push_back(features.U32());
        offsets.push_back(features.U16());
    }
    const uint16_t lookupCount = lookups.U16();

    int32_t found = -1;
    for (uint32_t tag : {kVrt2, kVert}) {
        for (size_t i = 0; i < tags.size() && found < 0; ++i) {
            if (tags[i] == tag) found = static_cast<int32_t>(i);
        }
        if (found >= 0) break;
    }
    if (found < 0) return;
    Reader feature = features.At(offsets[static_cast<size_t>(found)]);
    feature.U16();  // featureParams
    const std::vector<uint16_t> indices = feature.Array(feature.U16());

    // Each lookup is read once, the first time the feature names it.
    std::map<uint16_t, std::unique_ptr<Lookup>> read;
    for (uint16_t index : indices) {
        if (index >= lookupCount) Damaged();
        std::unique_ptr<Lookup>& lookup = read[index];
        if (!lookup) {
            Reader slot = lookups.At(2 + size_t(2) * index);
            lookup = std::make_unique<Lookup>(lookups.At(slot.U16()));
        }
        if (lookup->type != 1) continue;
        // A lookup is stored whole or not at all: one that fails half way
        // leaves the table as the lookups before it made it.
        GHashMap<int32_t, int32_t> staged;
        for (const std::unique_ptr<SubTable>& sub : lookup->subTables) sub->Apply(lookups, staged);
        staged.ForEach(
            [&](const int32_t& glyph, const int32_t& substitute) { table.Set(glyph, substitute); });
    }
}

}  // namespace

void GFVerticalSubstitutions::Read(const uint8_t* bytes, size_t length, GHashMap<int32_t, int32_t>& table) {
    try {
        ReadTable(bytes, length, table);
    } catch (const GException&) {
        // A damaged table keeps what was stored before the damage.
    }
}

void GFVerticalSubstitutions::Read(FT_FaceRec_* face, GHashMap<int32_t, int32_t>& table) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) return;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length]);
    if (!bytes || FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, bytes.get(), &length) != 0) return;
    Read(bytes.get(), length, table);
}
