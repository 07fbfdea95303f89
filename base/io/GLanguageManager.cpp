#include "base/io/GLanguageManager.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GStringFileReader.h"
#include "base/io/GText2BinStream.h"
#include "base/platform/PMacXSystemInfo.h"

namespace {

constexpr int32_t kRomanNameID = 921032;
constexpr int32_t kCacheChunk = 1024;
const char* const kPathKey = "PathName";
const char* const kIDKey = "LanguageID";
const char* const kRomanKey = "LanguageNameRomanScript";
const char* const kJapaneseKey = "LanguageNameJapaneseScript";
constexpr int32_t kJapaneseNameID = 921033;

GLanguageManager* gInstance = nullptr;

const GString& Empty() {
    static const GString empty;
    return empty;
}

// 1 only when the user's first language is Japanese: every other user reads
// the names in Roman script.
int32_t SystemScript() {
    GArray<GBuffer> preferred;
    PMacXSystemInfo::GetPreferredLanguages(preferred);
    if (preferred.IsEmpty() || preferred[0].GetLength() < 2) return 0;
    const char* p = preferred[0].GetData();
    return (p[0] == 'j' || p[0] == 'J') && (p[1] == 'a' || p[1] == 'A') ? 1 : 0;
}

}  // namespace

GLanguageManager* GLanguageManager::GetInstance() {
    GStringFileManager::Lock lock;
    return gInstance;
}

void GLanguageManager::SetInstance(GLanguageManager* manager) {
    GStringFileManager::Lock lock;
    if (manager == gInstance) return;
    std::unique_ptr<GLanguageManager> old(gInstance);
    gInstance = manager;
}

GLanguageManager::GLanguageManager() : script(SystemScript()) {}

GLanguageManager::~GLanguageManager() {
    try {
        SaveCache();
    } catch (...) {
    }
}

void GLanguageManager::SetCachePath(const GPathName& path) {
    GStringFileManager::Lock lock;
    cachePath = path;
    LoadCache();
}

void GLanguageManager::SetScript(int32_t value) {
    GStringFileManager::Lock lock;
    script = value;
}

int32_t GLanguageManager::GetScript() const { return script; }

const GLanguageInfo* GLanguageManager::FindOrAdd(const GPathName& stringFile) {
    GStringFileManager::Lock lock;
    for (const std::unique_ptr<GLanguageInfo>& row : rows) {
        if (row->PathName.IsEqual(stringFile)) return row.get();
    }
    GStringFileReader reader(stringFile);
    reader.Parse();
    auto row = std::make_unique<GLanguageInfo>();
    row->PathName = stringFile;
    row->LanguageID = reader.GetLanguage();
    GStringFileManager::FindString(row->LanguageID, kRomanNameID, row->LanguageNameRomanScript);
    GStringFileManager::FindString(row->LanguageID, kJapaneseNameID, row->LanguageNameJapaneseScript);
    const GLanguageInfo* added = row.get();
    rows.Append(std::move(row));
    return added;
}

const GLanguageInfo* GLanguageManager::FindByID(const GString& id) const {
    GStringFileManager::Lock lock;
    for (const std::unique_ptr<GLanguageInfo>& row : rows) {
        if (row->LanguageID == id) return row.get();
    }
    return nullptr;
}

const GString& GLanguageManager::NameOf(const GLanguageInfo& row) const {
    if (script == 0) return row.LanguageNameRomanScript;
    if (script == 1) return row.LanguageNameJapaneseScript;
    return Empty();
}

const GLanguageInfo* GLanguageManager::FindByName(const GString& name) const {
    GStringFileManager::Lock lock;
    if (script != 0 && script != 1) return nullptr;
    for (const std::unique_ptr<GLanguageInfo>& row : rows) {
        if (NameOf(*row) == name) return row.get();
    }
    return nullptr;
}

int32_t GLanguageManager::GetCount() const {
    GStringFileManager::Lock lock;
    return rows.GetCount();
}

const GString& GLanguageManager::GetRomanName(const GString& id) const {
    GStringFileManager::Lock lock;
    if (const GLanguageInfo* row = FindByID(id)) return row->LanguageNameRomanScript;
    return GStringFileManager::LookupString(id, kRomanNameID);
}

const GString& GLanguageManager::GetJapaneseName(const GString& id) const {
    GStringFileManager::Lock lock;
    if (const GLanguageInfo* row = FindByID(id)) return row->LanguageNameJapaneseScript;
    return GStringFileManager::LookupString(id, kJapaneseNameID);
}

void GLanguageManager::GetName(const GString& id, GString& out) const {
    GStringFileManager::Lock lock;
    out.Clear();
    if (script == 0) out = GetRomanName(id);
    if (script == 1) out = GetJapaneseName(id);
}

void GLanguageManager::GetIDFromName(const GString& name, GString& out) const {
    GStringFileManager::Lock lock;
    out.Clear();
    if (const GLanguageInfo* row = FindByName(name)) {
        out = row->LanguageID;
        return;
    }
    if (script != 0 && script != 1) return;
    GString english;
    const GString code("enUS");
    if (GStringFileManager::FindString(code, script == 0 ? kRomanNameID : kJapaneseNameID, english) &&
        english == name)
        out = code;
}

// The cache: one dictionary block a row, in row order, in UTF-16 with its
// byte-order mark; paths in the colon-separated form.
void GLanguageManager::SaveCache() const {
    GStringFileManager::Lock lock;
    if (cachePath.IsEmpty()) return;
    if (GFileSystem::FileExistsNoThrow(cachePath) && GFileSystem::IsReadOnly(cachePath)) return;
    GText2BinStream out(std::make_unique<GFileOutStream>(cachePath, true), GEncoding::GetUnicode());
    GHashMap<GString, GString> block;
    for (const std::unique_ptr<GLanguageInfo>& row : rows) {
        block.RemoveAll();
        block.Set(GString(kPathKey), row->PathName.GetHFSPath());
        block.Set(GString(kIDKey), row->LanguageID);
        block.Set(GString(kRomanKey), row->LanguageNameRomanScript);
        block.Set(GString(kJapaneseKey), row->LanguageNameJapaneseScript);
        GDictText::WriteDict(out, block);
    }
    out.Flush();
}

void GLanguageManager::LoadCache() {
    GStringFileManager::Lock lock;
    if (cachePath.IsEmpty()) return;
    if (!GFileSystem::FileExistsNoThrow(cachePath) || GFileSystem::IsReadOnly(cachePath)) return;
    GFileInStream file(cachePath);
    GBufferedInStreamDecorator buffered(file, kCacheChunk);
    GBin2TextStream in(buffered, nullptr);
    GHashMap<GString, GString> block;
    // Rows already present stay; a block without all four keys is skipped.
    while (GDictText::ReadDict(in, block)) {
        const GString* path = block.Find(GString(kPathKey));
        const GString* id = block.Find(GString(kIDKey));
        const GString* roman = block.Find(GString(kRomanKey));
        const GString* japanese = block.Find(GString(kJapaneseKey));
        if (!path || !id || !roman || !japanese) continue;
        auto row = std::make_unique<GLanguageInfo>();
        row->PathName.SetHFSPath(*path);
        row->LanguageID = *id;
        row->LanguageNameRomanScript = *roman;
        row->LanguageNameJapaneseScript = *japanese;
        rows.Append(std::move(row));
    }
}
