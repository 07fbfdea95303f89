#include "base/io/GStringFileManager.h"

#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GEncoding.h"
#include "base/io/GHexDecode.h"
#include "base/io/GWinAnsiEncoding.h"
#include "base/platform/PMacPlatform.h"

namespace {

struct State {
    GHashMap<GString, GStringTable*> tables;
    GStringTable* english = nullptr;
    GStringTable* neutral = nullptr;
    GStringTable* current = nullptr;
    GString currentLanguage;
    GArray<GString> languages;
    // The string-file folder; nothing in this library registers one yet.
    GString folder;

    ~State() {
        tables.ForEach([](const GString&, GStringTable* table) { delete table; });
    }
};

State* gState = nullptr;

const GString& Empty() {
    static const GString empty;
    return empty;
}

const GArray<GString>& NoLanguages() {
    static const GArray<GString> none;
    return none;
}

GStringTable* FindTable(const GString& language) {
    if (!gState) return nullptr;
    GStringTable** found = gState->tables.Find(language);
    return found ? *found : nullptr;
}

const GString* FindIn(const GStringTable* table, int32_t id) { return table ? table->Find(id) : nullptr; }

// CR, LF and CR LF each become the platform's line end.
void AppendWithLineEnds(GBuffer& out, const char* text, int32_t length) {
    const bool cr = PMacPlatform::LineEndHasCR();
    const bool lf = PMacPlatform::LineEndHasLF();
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') continue;
        out.Append(text + start, i - start);
        if (cr) out.Append("\r", 1);
        if (lf) out.Append("\n", 1);
        if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    out.Append(text + start, length - start);
}

GString Tagged(const GBuffer& bytes, GEncoding* encoding) {
    if (encoding) return GString(bytes, encoding, true);
    GString text;
    text.GetBuffer() = bytes;
    return text;
}

}  // namespace

void GStringFileManager::Prepare() {}

void GStringFileManager::Initialize() {
    Terminate();
    gState = new State;
    GString english = GString("enUS");
    GStringTable* table = GetLanguageTable(english);
    gState->english = table;
    gState->neutral = GetLanguageTable(GString("Neutral"));
    // "Neutral" holds the same texts in every language and is no language.
    gState->languages.RemoveLast();
    gState->currentLanguage = english;
    gState->current = table;
}

void GStringFileManager::Terminate() {
    delete gState;
    gState = nullptr;
}

void GStringFileManager::ForgetFolder() {
    if (gState) gState->folder.Clear();
}

GEncoding* GStringFileManager::GetEncodingByName(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "WinAnsiEncoding") == 0) return GWinAnsiEncoding::Get();
    if (std::strcmp(name, "MacRomanEncoding") == 0) return GEncoding::GetMacRoman();
    if (std::strcmp(name, "UnicodeEncoding") == 0) return GEncoding::GetUnicode();
    if (std::strcmp(name, "ShiftJISEncoding") == 0) return GEncoding::GetShiftJIS();
    if (std::strcmp(name, "UTF8Encoding") == 0) return GEncoding::GetUTF8();
    return nullptr;
}

void GStringFileManager::RegisterStrings(const char* language, const char* encodingName,
                                         const StringRow* rows, int32_t count, bool hex) {
    if (!gState || !language) return;
    GEncoding* encoding = GetEncodingByName(encodingName);
    GStringTable* table = GetLanguageTable(Tagged(GBuffer(language, int(std::strlen(language))), encoding));
    int32_t id = -1;
    for (int32_t i = 0; i < count; ++i) {
        id = rows[i].id == -1 ? id + 1 : rows[i].id;
        const char* text = rows[i].text ? rows[i].text : "";
        int32_t length = int32_t(std::strlen(text));
        GBuffer bytes;
        if (hex) {
            GHexDecodeText(text, length, bytes);
        } else {
            AppendWithLineEnds(bytes, text, length);
        }
        table->Set(id, Tagged(bytes, encoding));
    }
}

const GString& GStringFileManager::GetString(int32_t id) {
    if (!gState) return Empty();
    if (const GString* text = FindIn(gState->neutral, id)) return *text;
    if (const GString* text = FindIn(gState->current, id)) return *text;
    if (const GString* text = FindIn(gState->english, id)) return *text;
    return Empty();
}

bool GStringFileManager::FindString(const GString& language, int32_t id, GString& out) {
    if (const GString* text = FindIn(FindTable(language), id)) {
        out = *text;
        return true;
    }
    out.Clear();
    return false;
}

const GString& GStringFileManager::LookupString(const GString& language, int32_t id) {
    const GString* text = FindIn(FindTable(language), id);
    return text ? *text : Empty();
}

GStringTable* GStringFileManager::GetLanguageTable(const GString& language) {
    if (!gState) return nullptr;
    if (GStringTable* table = FindTable(language)) return table;
    gState->languages.Reserve(gState->languages.GetCount() + 1);
    GStringTable* table = new GStringTable;
    try {
        gState->tables.Set(language, table);
    } catch (...) {
        delete table;
        throw;
    }
    gState->languages.Append(language);
    return table;
}

void GStringFileManager::SetString(GStringTable* table, int32_t id, const GString& text,
                                   GEncoding* encoding) {
    if (!table) return;
    if (encoding) {
        table->Set(id, GString(text.ToBuffer(encoding), encoding, true));
    } else {
        table->Set(id, text);
    }
}

void GStringFileManager::GetCurrentLanguage(GString& out) {
    if (gState) {
        out = gState->currentLanguage;
    } else {
        out.Clear();
    }
}

bool GStringFileManager::SetCurrentLanguage(const GString& language) {
    if (!gState) return false;
    if (GStringTable* table = FindTable(language)) {
        gState->currentLanguage = language;
        gState->current = table;
        return true;
    }
    gState->currentLanguage = GString("enUS");
    gState->current = gState->english;
    return false;
}

const GArray<GString>& GStringFileManager::GetLanguages() {
    return gState ? gState->languages : NoLanguages();
}
