#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

// One string file seen: the language it declares and that language's own
// name in Roman and in Japanese script (string ids 921032 and 921033).
struct GLanguageInfo {
    GPathName PathName;
    GString LanguageID;
    GString LanguageNameRomanScript;
    GString LanguageNameJapaneseScript;
};

// The language table: one row per string file seen, so each file is parsed
// once per process, plus the display names of language ids. One instance is
// installed by the base library's start. Its state is guarded by the
// string-file manager's lock.
class GLanguageManager {
public:
    // The installed table, null before the start.
    static GLanguageManager* GetInstance();
    // The table installed before saves its cache and is deleted.
    static void SetInstance(GLanguageManager* manager);

    // No rows, no cache path; the Japanese-script names only for a user
    // whose first preferred language is Japanese.
    GLanguageManager();
    // Saves the cache.
    ~GLanguageManager();
    GLanguageManager(const GLanguageManager&) = delete;
    GLanguageManager& operator=(const GLanguageManager&) = delete;

    void SetCachePath(const GPathName& path);
    // 0 Roman-script names, 1 Japanese-script names, anything else none.
    void SetScript(int32_t script);
    int32_t GetScript() const;

    // The row of a string file, read from the file the first time (which
    // also loads its texts). Exceptions of the reader pass out.
    const GLanguageInfo* FindOrAdd(const GPathName& stringFile);
    const GLanguageInfo* FindByID(const GString& id) const;
    // The first row whose name in the selected script is name.
    const GLanguageInfo* FindByName(const GString& name) const;
    int32_t GetCount() const;

    // The row's name, else the text of 921032 (921033) in that language.
    const GString& GetRomanName(const GString& id) const;
    const GString& GetJapaneseName(const GString& id) const;
    // The name in the selected script; empty for another selector.
    void GetName(const GString& id, GString& out) const;
    // The id of the first row named so; "enUS" for English's own name; else empty.
    void GetIDFromName(const GString& name, GString& out) const;

    void SaveCache() const;
    void LoadCache();

private:
    const GString& NameOf(const GLanguageInfo& row) const;

    GPathName cachePath;
    // Each row on the heap, so the pointers handed out stay put.
    GArray<std::unique_ptr<GLanguageInfo>> rows;
    int32_t script;
};
