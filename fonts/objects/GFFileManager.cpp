#include "fonts/objects/GFFileManager.h"

#include <mutex>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GSet.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFStreamKind.h"

GFFileInfo::GFFileInfo(const GPathName& p, int32_t index, const GName& t, bool cid, int32_t glyphs)
    : path(p), collectionIndex(index), type(t), cidKeyed(cid), glyphCount(glyphs) {}

GFFileInfo::~GFFileInfo() = default;

struct GFFileManager::Index {
    mutable std::mutex lock;
    GHashMap<GBuffer, GArray<GRef<GFFileInfo>>> byName;
    GSet<const GFFileInfo*> members;
};

GFFileManager::GFFileManager() : index(std::make_unique<Index>()) {}

GFFileManager::~GFFileManager() = default;

void GFFileManager::Add(const GBuffer& name, GRef<GFFileInfo> file) {
    if (!file) return;
    GBuffer key(name);
    GFParsedStream::NormalizeFontName(key);
    std::lock_guard<std::mutex> guard(index->lock);
    GArray<GRef<GFFileInfo>>* files = index->byName.Find(key);
    if (!files) files = &index->byName.Set(key, GArray<GRef<GFFileInfo>>());
    index->members.Insert(file.Get());
    files->Append(std::move(file));
}

GRef<GFFileInfo> GFFileManager::Find(const GBuffer& name, const GName& kind, bool acceptCIDFonts) const {
    GBuffer key(name);
    GFParsedStream::NormalizeFontName(key);
    std::lock_guard<std::mutex> guard(index->lock);
    const GArray<GRef<GFFileInfo>>* files = index->byName.Find(key);
    if (!files) return {};
    for (const GRef<GFFileInfo>& file : *files) {
        if (!GFStreamKind::Includes(kind, file->GetType())) continue;
        if (file->IsCIDFont() && !acceptCIDFonts) continue;
        return file;
    }
    return {};
}

bool GFFileManager::Contains(const GFFileInfo& file) const {
    std::lock_guard<std::mutex> guard(index->lock);
    return index->members.Find(&file);
}
