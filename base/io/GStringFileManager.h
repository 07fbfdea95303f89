#pragma once

#include <cstdint>

#include "base/core/GString.h"

class GEncoding;
template <class T>
class GArray;
template <class K, class V>
class GHashMap;

// One language's texts by string id; each text is kept in the encoding it was
// stored in.
using GStringTable = GHashMap<int32_t, GString>;

// The process-wide store of localized texts: one table per language code,
// the current language, and the language-independent table "Neutral".
//
// All state is static. Between Initialize and Terminate the tables "enUS"
// and "Neutral" exist; outside that span lookups answer nothing. The manager
// has no lock: the base library's start fills it and afterwards it is used
// from one thread at a time.
class GStringFileManager {
public:
    // A row of a built-in table. An id of -1 means the previous row's id + 1.
    struct StringRow {
        int32_t id;
        const char* text;
    };

    // Does nothing.
    static void Prepare();
    // Makes the tables "enUS" and "Neutral" and makes "enUS" current.
    static void Initialize();
    // Deletes every table and forgets the current language.
    static void Terminate();
    // Forgets the registered string-file folder.
    static void ForgetFolder();

    // Stores each row's text under its id in the language's table, tagged
    // with the named encoding ("WinAnsiEncoding", "MacRomanEncoding",
    // "UnicodeEncoding", "ShiftJISEncoding", "UTF8Encoding"; any other name
    // stores the bytes with no encoding). Line ends become the platform's.
    // With hex set the texts are hex digit pairs, decoded first.
    static void RegisterStrings(const char* language, const char* encodingName, const StringRow* rows,
                                int32_t count, bool hex);

    // The text of id from "Neutral", else the current language, else "enUS";
    // the empty text when none holds it.
    static const GString& GetString(int32_t id);
    // The text of id in that language's table alone; false (out emptied)
    // when the language has no table or the table lacks the id.
    static bool FindString(const GString& language, int32_t id, GString& out);
    // The same as a reference; the empty text when absent.
    static const GString& LookupString(const GString& language, int32_t id);

    // The language's table, made empty on first use. Null outside the
    // manager's start and stop.
    static GStringTable* GetLanguageTable(const GString& language);
    // Stores text under id, replacing an earlier text; with an encoding the
    // text is converted into it first.
    static void SetString(GStringTable* table, int32_t id, const GString& text, GEncoding* encoding);

    // The shared encoding of a name as RegisterStrings reads it, or null.
    static GEncoding* GetEncodingByName(const char* name);

    static void GetCurrentLanguage(GString& out);
    // Makes the language current when it has a table (true); otherwise
    // "enUS" becomes current (false).
    static bool SetCurrentLanguage(const GString& language);
    // The codes that have tables, in order of creation; "Neutral" is not
    // listed. Empty outside the manager's start and stop.
    static const GArray<GString>& GetLanguages();
};
