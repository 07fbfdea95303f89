/*
 * Keeps localized texts in memory, one table per language code, and answers lookups by id, falling
 * back from one table to the next. Tables are filled from arrays of rows or by parsing string
 * files that match a configured folder, prefix and version range; asking for a language without a
 * table triggers that parse once. The tables hang off one pointer, set by Initialize and cleared
 * by Terminate, while the folder configuration and application name are separate globals that
 * survive. One recursive mutex guards them. Tables can also be written back as string files, for
 * instance into a dump folder named after the run.
 */
#include "base/io/GStringFileManager.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GProcessInfo.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GHexDecode.h"
#include "base/io/GLanguageManager.h"
#include "base/io/GPathName.h"
#include "base/io/GPrefManager.h"
#include "base/io/GPrefModule.h"
#include "base/io/GSafeSave.h"
#include "base/io/GStringFileReader.h"
#include "base/io/GStringFileWriter.h"
#include "base/io/GWinAnsiEncoding.h"
#include "base/platform/PMacPlatform.h"
#include "base/platform/PMacXSystemInfo.h"
#include "base/platform/PSystemClock.h"
#include "base/platform/PUNIXMutex.h"

// Texts live on the heap and a replaced one is kept until the table goes, so
// a reference handed out by a lookup outlives any later store.
class GStringTable {
public:
    GStringTable() = default;
    // The destructor deletes the texts, so a copied table would delete them a second time.
    GStringTable(const GStringTable&) = delete;
    GStringTable& operator=(const GStringTable&) = delete;
    ~GStringTable() {
        texts.ForEach([](const int32_t&, GString* text) { delete text; });
        for (GString* text : retired) delete text;
    }

    // The map holds pointers, so the text itself does not move when the map grows. Null means the
    // id is absent; a stored empty text is still found.
    const GString* Find(int32_t id) const {
        GString* const* found = texts.Find(id);
        return found ? *found : nullptr;
    }

    void Set(int32_t id, GString&& text) {
        std::unique_ptr<GString> fresh(new GString(std::move(text)));
        if (GString** slot = texts.Find(id)) {
            // The growth is requested before anything changes: if it throws, the slot still owns
            // the old text and fresh frees the new one.
            retired.Reserve(retired.GetCount() + 1);
            // The old pointer has to be recorded before the slot is overwritten, or nothing could
            // delete that text later.
            retired.Append(*slot);
            *slot = fresh.release();
            return;
        }
        // The map gets the pointer while fresh still owns it, so a throw in Set does not leak the
        // text; ownership is given up only afterwards.
        texts.Set(id, fresh.get());
        fresh.release();
    }

    template <class F>
    void ForEach(F&& f) const {
        texts.ForEach([&f](const int32_t& id, GString* const& text) { f(id, *text); });
    }

private:
    GHashMap<int32_t, GString*> texts;
    GArray<GString*> retired;
};

namespace {

struct State {
    // Owns the tables. The three pointers below only borrow from it and are not deleted
    // separately.
    GHashMap<GString, GStringTable*> tables;
    GStringTable* english = nullptr;
    GStringTable* neutral = nullptr;
    // Not null once Initialize is done: a failed switch or the removal of the current language
    // points it at the "enUS" table.
    GStringTable* current = nullptr;
    GString currentLanguage;
    // UTF-8 form of currentLanguage, made once per switch. MakeCurrent writes both, so they agree.
    GBuffer currentBytes;
    // Codes with a table, in order of creation. "Neutral" is kept out, so code that needs it must
    // add it by hand, as WriteStringFiles does.
    GArray<GString> languages;
    // Languages whose files FindLanguageTable has already tried to load, with or without success.
    // It spares a folder scan on each lookup in a language that has no files.
    GArray<GString> tried;
    // The list GetLanguages hands out by reference, filled once. It is separate from languages
    // because it also names codes known only from files.
    GArray<GString> available;
    bool availableComputed = false;
    // Tables of removed languages, kept for the references handed out.
    GArray<GStringTable*> removed;

    ~State() {
        tables.ForEach([](const GString&, GStringTable* table) { delete table; });
        for (GStringTable* table : removed) delete table;
    }
};

// Lives apart from the tables: Terminate does not forget it.
struct Configuration {
    bool configured = false;
    GPathName folder;
    GString prefix;
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t digits = 0;
};

// Null outside Initialize and Terminate, so entry points test it after taking the lock.
State* gState = nullptr;
Configuration gConfiguration;
GString gApplicationName;

// Made at first use and never destroyed, so late users at exit still find it.
GRecursiveMutex& ManagerMutex() {
    // Recursive because locked methods call each other: SetCurrentLanguage holds it while
    // FindLanguageTable, LoadLanguage and LoadStringFiles each take it again.
    static GRecursiveMutex* mutex = new GRecursiveMutex();
    return *mutex;
}

const GString& Empty() {
    // A static object, so lookups that return a reference have something to refer to even when
    // there is no state.
    static const GString empty;
    return empty;
}

const GArray<GString>& NoLanguages() {
    static const GArray<GString> none;
    return none;
}

const char kEnglish[] = "enUS";
const char kNeutral[] = "Neutral";

GStringTable* FindTable(const GString& language) {
    // Only looks up: it neither creates a table nor loads files, unlike the two public methods
    // built on it.
    if (!gState) return nullptr;
    GStringTable** found = gState->tables.Find(language);
    return found ? *found : nullptr;
}

const GString* FindIn(const GStringTable* table, int32_t id) { return table ? table->Find(id) : nullptr; }

const GString* Search(int32_t id) {
    if (!gState) return nullptr;
    // An id in "Neutral" hides the same id in the other two tables. Only a null pointer moves the
    // search on, so an id stored with an empty text ends it.
    if (const GString* text = FindIn(gState->neutral, id)) return text;
    if (const GString* text = FindIn(gState->current, id)) return text;
    return FindIn(gState->english, id);
}

// CR, LF and CR LF each become the platform's line end.
void AppendWithLineEnds(GBuffer& out, const char* text, int32_t length) {
    const bool cr = PMacPlatform::LineEndHasCR();
    const bool lf = PMacPlatform::LineEndHasLF();
    // First byte not yet copied. Stretches without line ends are appended whole: for "a\r\nb" the
    // loop copies "a" and one line end, moves start to 3, and the last append adds "b".
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') continue;
        out.Append(text + start, i - start);
        if (cr) out.Append("\r", 1);
        if (lf) out.Append("\n", 1);
        // Skips the LF of a CR LF pair, which would otherwise give a second line end. The bound is
        // tested first, so a CR as the last byte reads nothing beyond the text.
        if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    out.Append(text + start, length - start);
}

GString Tagged(const GBuffer& bytes, GEncoding* encoding) {
    if (encoding) return GString(bytes, encoding, true);
    GString text;
    // Without an encoding the bytes go in unchanged and nothing is converted.
    text.GetBuffer() = bytes;
    return text;
}

void MakeCurrent(const GString& language, GStringTable* table) {
    // Code, bytes and table change together here, so callers should not set one alone. The caller
    // holds the lock and has checked gState.
    gState->currentLanguage = language;
    gState->currentBytes = language.ToBuffer(GEncoding::GetUTF8());
    gState->current = table;
}

// UTF-16 units of a text, host order.
std::vector<uint16_t> Units(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUnicode());
    std::vector<uint16_t> units(size_t(bytes.GetLength() / 2));
    // Copying with memcpy avoids any demand on the buffer's alignment. The empty case is left out
    // because an empty vector's data pointer may be null, which memcpy does not allow even for
    // zero bytes.
    if (!units.empty()) std::memcpy(units.data(), bytes.GetData(), units.size() * 2);
    return units;
}

// The text upper-cased in ASCII; false when it holds anything else.
bool UpperASCII(const GString& text, std::string& out) {
    out.clear();
    for (uint16_t u : Units(text)) {
        // On false, out holds just the part before the first unit outside ASCII, so callers must
        // not use it.
        if (u >= 0x80) return false;
        char c = char(u);
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        out += c;
    }
    return true;
}

void LowerASCII(std::string& text) {
    for (char& c : text) {
        // Bytes outside A to Z stay as they are, so multi-byte UTF-8 sequences come through
        // intact.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
}

std::string UTF8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), size_t(bytes.GetLength()));
}

// The string files of a folder that the name rule accepts.
void CollectStringFiles(const GPathName& folder, const GString& prefix, int32_t lowest, int32_t highest,
                        int32_t digits, const GString& language, GArray<GPathName>& out) {
    // The test does not throw, so a missing folder adds nothing to out instead of raising an
    // error.
    if (folder.IsEmpty() || !GFileSystem::FolderExistsNoThrow(folder)) return;
    for (GFileSystemIterator it(folder, GFileSystem::kFiles | GFileSystem::kHidden, 0); it.HasCurrent();
         it.Next()) {
        const GPathName& file = *it.GetCurrent();
        if (GStringFileManager::MatchesStringFileName(file.GetName(), prefix, lowest, highest, digits,
                                                      language))
            out.Append(file);
    }
}

// The language a string file declares, through the language table when
// one is installed (which keeps the row and so parses each file once).
GString LanguageOfFile(const GPathName& file) {
    if (GLanguageManager* manager = GLanguageManager::GetInstance()) {
        // A file without a row yields an empty code, which ScanFolderLanguages leaves out.
        if (const GLanguageInfo* row = manager->FindOrAdd(file)) return row->LanguageID;
        return GString();
    }
    GStringFileReader reader(file);
    reader.Parse();
    return reader.GetLanguage();
}

// The languages of the configured folder's string files, each once.
void ScanFolderLanguages(GArray<GString>& out) {
    if (!gConfiguration.configured) return;
    GArray<GPathName> files;
    CollectStringFiles(gConfiguration.folder, gConfiguration.prefix, gConfiguration.lowest,
                       gConfiguration.highest, gConfiguration.digits, GString(), files);
    for (const GPathName& file : files) {
        GString language = LanguageOfFile(file);
        // Compares with everything already in out, including codes the caller put there, so
        // GetLanguages can pass its table codes in and get only new ones added.
        if (!language.IsEmpty() && !out.Contains(language)) out.Append(language);
    }
}

void WriteLanguage(const GPathName& folder, const GString& language, const GStringTable& table) {
    std::vector<GStringFileWriter::Entry> entries;
    // Entries point at the table's own texts, so the table must not go away before the files are
    // written; WriteStringFiles holds the lock for that time.
    table.ForEach([&entries](int32_t id, const GString& text) { entries.push_back({id, &text}); });
    std::vector<GStringFileWriter::Group> groups;
    GStringFileWriter::MakeGroups(std::move(entries), groups);
    for (int32_t number = 0; number < int32_t(groups.size()); ++number) {
        GBuffer bytes;
        GStringFileWriter::WriteTable(bytes, language, groups[number]);
        // Each group becomes one file, numbered from 0. With the application name "App" the first
        // file for enUS is "App__StringFile_enUS_0.lng".
        GString name = gApplicationName;
        name += GString("__StringFile_");
        name += language;
        name += GString("_");
        name += GString(int(number));
        name += GString(".lng");
        GPathName path(folder);
        path.AppendString(name);
        GSafeSave::WriteFile(path, bytes);
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last and
    // does not shift the months before it.
    days += 719468;
    // Division truncates toward zero, so negative days are lowered first to round down. For -1 the
    // era is -1 and dayOfEra 146096, which keeps dayOfEra in 0 to 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. For 1970-01-01 days is 719468, so era is 4,
    // dayOfEra 135080, yearOfEra 369 and dayOfYear 306.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March as 0. Day 306 gives mp 10, which becomes day 1 of month 1.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February end the March-based year, so they belong to the next calendar year: 369
    // + 4 * 400 + 1 is 1970.
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The width is the caller's choice; MakeDumpFolderName asks for 4 digits for the year.
GString TwoDigits(int value, int digits) {
    GString text;
    text.SetInteger(value, digits);
    return text;
}

}  // namespace

GStringFileManager::Lock::Lock() { ManagerMutex().Lock(); }

GStringFileManager::Lock::~Lock() { ManagerMutex().Unlock(); }

void GStringFileManager::Prepare() {}

void GStringFileManager::Initialize() {
    Lock lock;
    // A second Initialize starts afresh: the old tables are deleted, and references handed out
    // from them end here.
    Terminate();
    // Has to be set before the tables are made, because GetLanguageTable returns null without a
    // state.
    gState = new State;
    GString english(kEnglish);
    GStringTable* table = GetLanguageTable(english);
    gState->english = table;
    // Made second, so its code is the last entry in languages, which the removal below relies on.
    gState->neutral = GetLanguageTable(GString(kNeutral));
    // "Neutral" holds the same texts in every language and is no language.
    gState->languages.RemoveLast();
    MakeCurrent(english, table);
}

void GStringFileManager::Terminate() {
    Lock lock;
    // Deleting null does nothing, so Terminate may run before any Initialize, as Initialize itself
    // does.
    delete gState;
    gState = nullptr;
}

void GStringFileManager::ForgetFolder() {
    Lock lock;
    gConfiguration = Configuration();
}

GEncoding* GStringFileManager::GetEncodingByName(const char* name) {
    // Null is an ordinary answer here: RegisterStrings then stores the bytes untagged. Names must
    // match exactly, including case.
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
    Lock lock;
    // Rows that arrive while there is no state are dropped, not queued, so modules must register
    // after Initialize.
    if (!gState || !language) return;
    GEncoding* encoding = GetEncodingByName(encodingName);
    GStringTable* table = GetLanguageTable(Tagged(GBuffer(language, int(std::strlen(language))), encoding));
    // Starts at -1 so that a first row marked -1 gets id 0.
    int32_t id = -1;
    for (int32_t i = 0; i < count; ++i) {
        // Ids 100, -1, -1, 200, -1 are stored as 100, 101, 102, 200, 201.
        id = rows[i].id == -1 ? id + 1 : rows[i].id;
        const char* text = rows[i].text ? rows[i].text : "";
        int32_t length = int32_t(std::strlen(text));
        GBuffer bytes;
        // Hex can carry zero bytes, at which strlen would cut a plain text. The line-end rewrite
        // works on single bytes and is applied to plain texts only.
        if (hex) {
            GHexDecodeText(text, length, bytes);
        } else {
            AppendWithLineEnds(bytes, text, length);
        }
        // When an id occurs twice, the later row wins.
        table->Set(id, Tagged(bytes, encoding));
    }
}

const GString& GStringFileManager::GetString(int32_t id) {
    Lock lock;
    const GString* text = Search(id);
    return text ? *text : Empty();
}

bool GStringFileManager::TryGetString(int32_t id, GString& out) {
    Lock lock;
    if (const GString* text = Search(id)) {
        out = *text;
        return true;
    }
    out.Clear();
    return false;
}

GArray<GString> GStringFileManager::GetStrings(int32_t first) {
    GArray<GString> out;
    GetStrings(first, out);
    return out;
}

void GStringFileManager::GetStrings(int32_t first, GArray<GString>& out) {
    Lock lock;
    out.SetSize(0);
    // The counter is 64 bits wide so that stepping past INT32_MAX ends the loop instead of
    // overflowing.
    for (int64_t id = first; id <= INT32_MAX; ++id) {
        // Each id goes through the full fallback, so one list may mix tables, say id 10 from the
        // current language and id 11 from "enUS". The first gap ends it.
        const GString* text = Search(int32_t(id));
        if (!text) break;
        out.Append(*text);
    }
}

bool GStringFileManager::FindString(const GString& language, int32_t id, GString& out) {
    Lock lock;
    if (const GString* text = FindIn(FindLanguageTable(language), id)) {
        out = *text;
        return true;
    }
    out.Clear();
    return false;
}

const GString& GStringFileManager::LookupString(const GString& language, int32_t id) {
    Lock lock;
    const GString* text = FindIn(FindLanguageTable(language), id);
    return text ? *text : Empty();
}

GStringTable* GStringFileManager::GetLanguageTable(const GString& language) {
    Lock lock;
    if (!gState) return nullptr;
    if (GStringTable* table = FindTable(language)) return table;
    // Growing the list comes first: a throw from it after the map had taken the pointer would make
    // unique_ptr delete a table the map still lists.
    gState->languages.Reserve(gState->languages.GetCount() + 1);
    std::unique_ptr<GStringTable> table(new GStringTable);
    gState->tables.Set(language, table.get());
    gState->languages.Append(language);
    return table.release();
}

GStringTable* GStringFileManager::FindLanguageTable(const GString& language) {
    Lock lock;
    if (!gState) return nullptr;
    // An existing table is answered as it is, even an empty one. A language for which a module has
    // registered rows therefore does not get its files loaded here.
    if (GStringTable* table = FindTable(language)) return table;
    if (gState->tried.Contains(language)) return nullptr;
    // Noted before loading, so a load that throws, or that asks for the same language again, does
    // not start another one.
    gState->tried.Append(language);
    LoadLanguage(language);
    // Looked up again because the load may have matched no file, in which case there is still no
    // table.
    return FindTable(language);
}

void GStringFileManager::SetString(GStringTable* table, int32_t id, const GString& text,
                                   GEncoding* encoding) {
    // GetLanguageTable returns null without a state, and its result may be passed straight in.
    if (!table) return;
    Lock lock;
    if (encoding) {
        table->Set(id, GString(text.ToBuffer(encoding), encoding, true));
    } else {
        // Set takes over its argument, so it is given a copy and the caller's text stays
        // untouched.
        table->Set(id, GString(text));
    }
}

void GStringFileManager::GetCurrentLanguage(GString& out) {
    Lock lock;
    if (gState) {
        out = gState->currentLanguage;
    } else {
        out.Clear();
    }
}

GString GStringFileManager::GetCurrentLanguage() {
    GString out;
    GetCurrentLanguage(out);
    return out;
}

GBuffer GStringFileManager::GetCurrentLanguageBytes() {
    Lock lock;
    return gState ? gState->currentBytes : GBuffer();
}

bool GStringFileManager::SetCurrentLanguage(const GString& language) {
    Lock lock;
    if (!gState) return false;
    if (GStringTable* table = FindLanguageTable(language)) {
        MakeCurrent(language, table);
        return true;
    }
    // A failed switch does not keep the language that was current. A caller that wants to return
    // to it uses the overload that reports the previous code.
    MakeCurrent(GString(kEnglish), gState->english);
    return false;
}

bool GStringFileManager::SetCurrentLanguage(const GString& language, GString& previous) {
    // Held across both calls, so no other thread can switch languages between reading the old code
    // and setting the new one.
    Lock lock;
    GetCurrentLanguage(previous);
    return SetCurrentLanguage(language);
}

bool GStringFileManager::IsNotCurrentLanguage(const GString& language) {
    Lock lock;
    // Without a state there is no current language, so any code counts as different.
    return !gState || !(language == gState->currentLanguage);
}

void GStringFileManager::RemoveLanguage(const GString& language) {
    Lock lock;
    // The state's english and neutral pointers refer to these two tables, and Search depends on
    // them.
    if (!gState || language == GString(kEnglish) || language == GString(kNeutral)) return;
    GStringTable* table = FindTable(language);
    if (!table) return;
    // Switched before the table leaves the map, or Search would go on answering from the removed
    // language.
    if (table == gState->current) MakeCurrent(GString(kEnglish), gState->english);
    // Reserved before the table leaves the map: a throw here changes nothing there, while one
    // after the removal would leave the table without an owner.
    gState->removed.Reserve(gState->removed.GetCount() + 1);
    gState->tables.Remove(language);
    gState->removed.Append(table);
    gState->languages.Remove(language);
}

const GArray<GString>& GStringFileManager::GetLanguages() {
    Lock lock;
    if (!gState) return NoLanguages();
    if (!gState->availableComputed) {
        // The scan works on a copy that is stored only when complete. If it throws,
        // availableComputed stays false and the next call starts over.
        GArray<GString> available(gState->languages);
        ScanFolderLanguages(available);
        gState->available = std::move(available);
        gState->availableComputed = true;
    }
    // The list is not rewritten after the first call, so this reference holds until Terminate.
    return gState->available;
}

int32_t GStringFileManager::GetLanguageCount() { return GetLanguages().GetCount(); }

void GStringFileManager::ChooseLanguage(const GArray<GString>& candidates, GString& out) {
    // Works on its arguments alone and takes no lock. The platform call deals in UTF-8 bytes, so
    // codes are converted on the way in and the choice on the way out.
    GArray<GBuffer> codes;
    for (const GString& candidate : candidates) codes.Append(candidate.ToBuffer(GEncoding::GetUTF8()));
    GBuffer chosen;
    PMacXSystemInfo::ChooseLanguage(codes, chosen);
    out = GString::FromUTF8(chosen.GetData(), chosen.GetLength());
}

bool GStringFileManager::SelectLanguageFromPreferred(const GArray<GString>& preferred, GString& out) {
    Lock lock;
    GArray<GString> candidates;
    ScanFolderLanguages(candidates);
    // Placed first, so it wins ties on two letters: with only enGB in the folder, a wish for
    // "en-AU" gives enUS.
    if (!candidates.Contains(GString(kEnglish))) candidates.InsertAt(0, GString(kEnglish));
    // Each wish is settled, exactly or by two letters, before the next is looked at. With "fr-CA"
    // and "de-DE" wanted and frFR and deDE on hand, frFR is chosen although deDE would match
    // exactly.
    for (const GString& code : preferred) {
        std::string wanted = UTF8(code);
        LowerASCII(wanted);
        const GString* partial = nullptr;
        for (const GString& candidate : candidates) {
            std::string system = UTF8(ToSystemLanguageCode(candidate));
            LowerASCII(system);
            if (system == wanted) {
                out = candidate;
                return true;
            }
            // Remembers just the first near match and keeps looking, since a later candidate may
            // match exactly. Both sizes are checked so that two short codes do not pass as equal.
            if (!partial && system.size() >= 2 && wanted.size() >= 2 &&
                system.compare(0, 2, wanted, 0, 2) == 0)
                partial = &candidate;
        }
        if (partial) {
            out = *partial;
            return true;
        }
    }
    // Here out keeps whatever the caller had in it.
    return false;
}

GString GStringFileManager::ToSystemLanguageCode(const GString& code) {
    // The general rule below would turn these into "zh-CN", "zh-TW" and "ja-JA".
    static const char* const kSpecial[][2] = {{"zhCN", "zh-Hans"}, {"zhTW", "zh-Hant"}, {"jaJA", "ja-JP"}};
    for (const auto& pair : kSpecial) {
        if (code == GString(pair[0])) return GString(pair[1]);
    }
    GString result(code);
    if (Units(result).size() >= 2) result.InsertChar(2, '-');
    return result;
}

void GStringFileManager::ConfigureStringFiles(const GPathName& folder, const GString& prefix, int32_t lowest,
                                              int32_t highest, int32_t versionDigits) {
    Lock lock;
    // Only records the values. Reading waits until a later call needs the files.
    gConfiguration.configured = true;
    gConfiguration.folder = folder;
    gConfiguration.prefix = prefix;
    gConfiguration.lowest = lowest;
    gConfiguration.highest = highest;
    gConfiguration.digits = versionDigits;
}

void GStringFileManager::ConfigureStringFilesOrLoadWC(const GPathName& folder, const GString& prefix,
                                                      int32_t lowest, int32_t highest,
                                                      int32_t versionDigits) {
    Lock lock;
    bool hasWC = false;
    if (!folder.IsEmpty() && GFileSystem::FolderExistsNoThrow(folder)) {
        for (GFileSystemIterator it(folder, GFileSystem::kFiles | GFileSystem::kHidden, 0); it.HasCurrent();
             it.Next()) {
            std::string name;
            std::string extension;
            if (!UpperASCII(it.GetCurrent()->GetNameWithoutExtension(), name) ||
                !UpperASCII(it.GetCurrent()->GetExtension(), extension))
                continue;
            // Both parts are already upper-cased, so "wc100.lng" counts. A name shorter than two
            // characters simply compares unequal.
            if (extension == "LNG" && name.compare(0, 2, "WC") == 0) {
                hasWC = true;
                break;
            }
        }
    }
    if (!hasWC) {
        ConfigureStringFiles(folder, prefix, lowest, highest, versionDigits);
        return;
    }
    // The order matters: a later store under the same id replaces the earlier one, so the second
    // load has the last word.
    LoadStringFiles(folder, prefix, lowest, highest, versionDigits, GString());
    LoadStringFiles(folder, GString("WC"), lowest, highest, versionDigits, GString());
}

bool GStringFileManager::GetStringFileConfiguration(GPathName& folder, GString& prefix, int32_t& lowest,
                                                    int32_t& highest, int32_t& versionDigits) {
    Lock lock;
    // On false the output arguments are left as they were.
    if (!gConfiguration.configured) return false;
    folder = gConfiguration.folder;
    prefix = gConfiguration.prefix;
    lowest = gConfiguration.lowest;
    highest = gConfiguration.highest;
    versionDigits = gConfiguration.digits;
    return true;
}

bool GStringFileManager::MatchesStringFileName(const GString& fileName, const GString& prefix, int32_t lowest,
                                               int32_t highest, int32_t versionDigits,
                                               const GString& language) {
    // Used only to split the name into stem and extension; no file is touched.
    GPathName asPath;
    asPath.SetPathStringRaw(fileName);
    std::string extension;
    std::string name;
    std::string upperPrefix;
    std::string code;
    if (!UpperASCII(asPath.GetExtension(), extension) || extension != "LNG") return false;
    if (!UpperASCII(asPath.GetNameWithoutExtension(), name)) return false;
    // Negative digits are refused before the casts to size_t below, where they would turn into
    // huge numbers.
    if (!UpperASCII(prefix, upperPrefix) || !UpperASCII(language, code) || versionDigits < 0) return false;
    // Guarantees that the digit loop stays inside the name. Prefix "AB", three digits and "frFR"
    // need nine characters, which "AB123frFR.lng" just has.
    if (name.size() < upperPrefix.size() + size_t(versionDigits) + code.size()) return false;
    if (name.compare(0, upperPrefix.size(), upperPrefix) != 0) return false;
    // The code may stand anywhere in the name, even inside the prefix. An empty code is found in
    // any name, which is how files of all languages are accepted.
    if (name.find(code) == std::string::npos) return false;
    int64_t version = 0;
    for (size_t i = upperPrefix.size(); i < upperPrefix.size() + size_t(versionDigits); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        version = version * 10 + (name[i] - '0');
        // Checked after each digit, so a long run of digits cannot overflow the 64-bit value.
        if (version > INT32_MAX) return false;
    }
    // Both bounds are included. With no version digits the version is 0, so the range must contain
    // 0 for anything to match.
    return version >= lowest && version <= highest;
}

int32_t GStringFileManager::LoadStringFiles(const GPathName& folder, const GString& prefix, int32_t lowest,
                                            int32_t highest, int32_t versionDigits, const GString& language) {
    Lock lock;
    GArray<GPathName> files;
    CollectStringFiles(folder, prefix, lowest, highest, versionDigits, language, files);
    for (const GPathName& file : files) {
        GStringFileReader reader(file);
        // The reader is dropped right after, so whatever a file contributes has to come from Parse
        // itself. An exception from it ends the loop and leaves the remaining files unread.
        reader.Parse();
    }
    return files.GetCount();
}

int32_t GStringFileManager::LoadLanguage(const GString& language) {
    Lock lock;
    if (!gConfiguration.configured) return 0;
    // Does not consult the tried list, so a direct call reads the files again each time.
    return LoadStringFiles(gConfiguration.folder, gConfiguration.prefix, gConfiguration.lowest,
                           gConfiguration.highest, gConfiguration.digits, language);
}

void GStringFileManager::SetApplicationName(const GString& name) {
    Lock lock;
    gApplicationName = name;
}

void GStringFileManager::WriteStringFiles(const GPathName& folder) {
    Lock lock;
    if (!gState) return;
    GFileSystem::CreateFolder(folder);
    // A copy, because "Neutral" is added for the writing and must not enter the state's own list.
    GArray<GString> languages(gState->languages);
    languages.Append(GString(kNeutral));
    for (const GString& language : languages) {
        // Writes what is in memory; languages known only from files on disk are not loaded for
        // this.
        if (const GStringTable* table = FindTable(language)) WriteLanguage(folder, language, *table);
    }
}

bool GStringFileManager::FindStringFilesPrefs(GPathName& out) {
    GPathName application = GFileSystem::GetSpecialFolder(GFileSystem::kApplicationFolder);
    GPathName folder = application.GetParent();
    GString text = folder.GetPathString();
    int at = text.Find(GString(".app/"));
    if (at > 0) {
        GPathName bundle;
        // Keeps ".app" and drops the slash: in a path starting with "/Applications/Foo.app/" the
        // match is at 17, the first 21 characters are "/Applications/Foo.app", and the file is
        // expected in "/Applications".
        bundle.SetPath(text.Mid(0, at + 4));
        folder = bundle.GetParent();
    }
    out = folder;
    out.AppendString(GString("OrvantaStringFiles.prefs"));
    // The path is filled in whether or not the file exists.
    return GFileSystem::FileExistsNoThrow(out);
}

GString GStringFileManager::MakeDumpFolderName(const GString& application, int64_t utcSeconds,
                                               int32_t processID) {
    int64_t days = utcSeconds / 86400;
    int64_t seconds = utcSeconds % 86400;
    // The remainder is negative for times before 1970. For -1 this gives 86399 seconds on day -1,
    // which is 23:59 on 31 December 1969.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    GString name("strings from run ");
    name += application;
    name += GString(" UTC_");
    name += TwoDigits(day, 2);
    name += TwoDigits(month, 2);
    name += TwoDigits(year, 4);
    name += GString("_");
    name += TwoDigits(int(seconds / 3600), 2);
    // Whole minutes within the hour: 45296 seconds give 12 and 34. Seconds are not part of the
    // name, so the process id tells apart runs from the same minute.
    name += TwoDigits(int(seconds / 60 % 60), 2);
    name += GString("_");
    name += GString(int(processID));
    return name;
}

void GStringFileManager::DumpStringsFromRun(const GString& application) {
    try {
        GPathName prefs;
        if (!FindStringFilesPrefs(prefs)) return;
        Lock lock;
        // Read with the encoding of its byte-order mark, so a file made by
        // hand in ASCII is read too.
        GPrefFileModule settings(prefs, nullptr);
        GString configured = settings.Get(GBuffer("General"), GBuffer("OutputFolder"));
        GPathName output;
        if (configured.IsEmpty()) {
            output = prefs.GetParent();
            try {
                GEncoding* encoding = GPrefManager::GetDefaultEncoding();
                // The module was opened without an encoding, so one is set before the file is
                // written back, UTF-16 if there is no default.
                settings.SetEncoding(encoding ? encoding : GEncoding::GetUnicode());
                settings.Set(GBuffer("General"), GBuffer("OutputFolder"), output.GetPathString());
                settings.Flush();
            } catch (const GException&) {
                // A folder that cannot be written still takes the dump.
            }
        } else {
            output.SetPath(configured);
        }
        int64_t now = 0;
        int32_t micro = 0;
        PSystemClock::GetTimeOfDay(now, micro);
        int32_t pid = 0;
        // Without process information the name ends in 0.
        if (GProcessInfo* info = GProcessInfo::GetInstance()) pid = info->GetProcessID();
        output.AppendString(GString("StringFiles"));
        output.AppendString(MakeDumpFolderName(application, now, pid));
        WriteStringFiles(output);
    } catch (const GException&) {
    }
}
