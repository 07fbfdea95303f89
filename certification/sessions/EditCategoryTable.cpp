#include "certification/sessions/EditCategoryTable.h"

#include <algorithm>
#include <bit>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

struct Entry {
    uint32_t mask;
    const char* path;
};

// In the order the table is built: a path keeps the first mask entered for
// it, so the own bits of a composite path never replace its mask.
const Entry kEntries[] = {
    {0xFFFFFFFFu, "/All"},
    {0x00000008u, "/All"},
    {0x00000010u, "/All"},
    {0xE3FE0000u, "/All/PDF/Metadata"},
    {0x0C01FFE0u, "/All/PDF/PageProperties"},
    {0x00000C00u, "/All/PDF/PageProperties/Annotations"},
    {0x0C01F080u, "/All/PDF/PageProperties/PageContent"},
    {0x0001F000u, "/All/PDF/PageProperties/PageContent/RenderingContent"},
    {0x00000001u, "/All/PDF/DigitalSignatures"},
    {0x00000002u, "/All/PDF/DocumentEncoding"},
    {0x00000004u, "/All/PDF/DocumentComposition"},
    {0x00000020u, "/All/PDF/PageProperties/PageBoxes"},
    {0x00000040u, "/All/PDF/PageProperties/ScalingFactor"},
    {0x00000080u, "/All/PDF/PageProperties/PageContent/NonRenderingContent"},
    {0x00000100u, "/All/PDF/PageProperties"},
    {0x00000200u, "/All/PDF/PageProperties"},
    {0x00000400u, "/All/PDF/PageProperties/Annotations/AnnotationBoundingBoxes"},
    {0x00000800u, "/All/PDF/PageProperties/Annotations"},
    {0x00001000u, "/All/PDF/PageProperties/PageContent/RenderingContent/Color"},
    {0x00002000u, "/All/PDF/PageProperties/PageContent/RenderingContent/Font"},
    {0x00004000u, "/All/PDF/PageProperties/PageContent/RenderingContent/Geometry"},
    {0x00008000u, "/All/PDF/PageProperties/PageContent/RenderingContent"},
    {0x00010000u, "/All/PDF/PageProperties/PageContent/RenderingContent"},
    {0x00020000u, "/All/PDF/Metadata/XMP"},
    {0x00040000u, "/All/PDF/Metadata/ProvenatePDF"},
    {0x00080000u, "/All/PDF/Metadata/Security"},
    {0x00100000u, "/All/PDF/Metadata/DocumentInfo"},
    {0x00200000u, "/All/PDF/Metadata/PieceInfo"},
    {0x00400000u, "/All/PDF/Metadata/Thumbnails"},
    {0x00800000u, "/All/PDF/Metadata/Bookmarks"},
    {0x01000000u, "/All/PDF/Metadata/Threads"},
    {0x02000000u, "/All/PDF/Metadata/LabelsAndTrees"},
    {0x04000000u, "/All/PDF/PageProperties/PageContent"},
    {0x08000000u, "/All/PDF/PageProperties/PageContent"},
    {0x10000000u, "/All/PDF/OptionalContentConfiguration"},
    {0x20000000u, "/All/PDF/Metadata"},
    {0x40000000u, "/All/PDF/Metadata"},
    {0x80000000u, "/All/PDF/Metadata"},
};

struct Table {
    std::unordered_map<uint32_t, std::string> pathOfMask;
    std::map<std::string, uint32_t> maskOfPath;
    // Most bits first; single bits in increasing order.
    std::vector<uint32_t> masks;
};

// A function-local static: built once, safely, by the first caller.
const Table& Get() {
    static const Table table = [] {
        Table made;
        for (const Entry& entry : kEntries) {
            made.pathOfMask.emplace(entry.mask, entry.path);
            made.maskOfPath.emplace(entry.path, entry.mask);
            made.masks.push_back(entry.mask);
        }
        std::stable_sort(made.masks.begin(), made.masks.end(),
                         [](uint32_t a, uint32_t b) { return std::popcount(a) > std::popcount(b); });
        return made;
    }();
    return table;
}

}  // namespace

void EditCategoryTable::PathsFromBits(uint32_t bits, std::set<std::string>& paths) {
    const Table& table = Get();
    uint32_t remaining = bits;
    for (uint32_t mask : table.masks) {
        if (remaining == 0) break;
        if ((remaining & mask) != mask) continue;
        paths.insert(table.pathOfMask.at(mask));
        remaining &= ~mask;
    }
}

uint32_t EditCategoryTable::BitsFromPaths(const std::set<std::string>& paths) {
    const Table& table = Get();
    uint32_t bits = 0;
    for (const std::string& path : paths) {
        auto found = table.maskOfPath.find(path);
        bits |= found == table.maskOfPath.end() ? 0xFFFFFFFFu : found->second;
    }
    return bits;
}

int32_t EditCategoryTable::GetPathCount() { return static_cast<int32_t>(Get().maskOfPath.size()); }

int32_t EditCategoryTable::GetMaskCount() { return static_cast<int32_t>(Get().masks.size()); }
