#pragma once

#include <cstdint>

#include "base/core/GString.h"

class GBuffer;
class GEncoding;
class GPathName;
template <class T>
class GArray;

// One language's texts by string id; each text is kept in the encoding it was
// stored in. Defined with the manager; only the manager reads it.
class GStringTable;

// The process-wide store of localized texts: one table per language code,
// the current language, and the language-independent table "Neutral".
// Texts come from tables the modules register, and from ".lng" string files
// of a configured folder, loaded the first time a language is asked for.
//
// All state is static. Between Initialize and Terminate the tables "enUS"
// and "Neutral" exist; outside that span lookups answer nothing. Every
// operation takes the manager's lock, so it may be called from any thread.
// A text handed out by reference stays valid until Terminate, even when it
// is replaced or its language removed.
class GStringFileManager {
public:
    // A row of a built-in table. An id of -1 means the previous row's id + 1.
    struct StringRow {
        int32_t id;
        const char* text;
    };

    // Holds the manager's lock for a scope: the language table of the
    // string files uses it for its own state.
    class Lock {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };

    // Does nothing.
    static void Prepare();
    // Makes the tables "enUS" and "Neutral" and makes "enUS" current.
    static void Initialize();
    // Deletes every table and forgets the current language.
    static void Terminate();
    // Forgets the configured string-file folder.
    static void ForgetFolder();
    static void ForgetConfiguration() { ForgetFolder(); }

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
    // The same search; false (out emptied) when no table holds the id.
    static bool TryGetString(int32_t id, GString& out);
    // The texts of first, first + 1, ... as long as TryGetString finds them.
    static GArray<GString> GetStrings(int32_t first);
    static void GetStrings(int32_t first, GArray<GString>& out);
    // The text of id in that language's table alone (its string files are
    // loaded first when it has no table yet); false (out emptied) when the
    // language has no table or the table lacks the id.
    static bool FindString(const GString& language, int32_t id, GString& out);
    // The same as a reference; the empty text when absent.
    static const GString& LookupString(const GString& language, int32_t id);
    static const GString& GetStringInLanguage(const GString& language, int32_t id) {
        return LookupString(language, id);
    }

    // The language's table, made empty on first use (no files are loaded).
    // Null outside the manager's start and stop.
    static GStringTable* GetLanguageTable(const GString& language);
    // The language's table, or null; a language without one whose files
    // were never tried gets them loaded first.
    static GStringTable* FindLanguageTable(const GString& language);
    // Stores text under id, replacing an earlier text; with an encoding the
    // text is converted into it first.
    static void SetString(GStringTable* table, int32_t id, const GString& text, GEncoding* encoding);

    // The shared encoding of a name as RegisterStrings reads it, or null.
    static GEncoding* GetEncodingByName(const char* name);

    static void GetCurrentLanguage(GString& out);
    // A copy of the current code, and of its UTF-8 bytes.
    static GString GetCurrentLanguage();
    static GBuffer GetCurrentLanguageBytes();
    // Makes the language current when it has a table, found or loaded
    // (true); otherwise "enUS" becomes current (false).
    static bool SetCurrentLanguage(const GString& language);
    static bool SetCurrentLanguage(const GString& language, GString& previous);
    static bool IsNotCurrentLanguage(const GString& language);
    // Forgets a language and its table; "enUS" stays. A current language
    // gives way to "enUS" first.
    static void RemoveLanguage(const GString& language);

    // The available languages: on the first call, the codes that have
    // tables (in order of creation, "Neutral" not listed), then those of the
    // configured folder's string files; kept until Terminate. Empty outside
    // the manager's start and stop.
    static const GArray<GString>& GetLanguages();
    static int32_t GetLanguageCount();
    // The platform's choice among candidates by the user's preferred
    // languages; "enUS" when none fits.
    static void ChooseLanguage(const GArray<GString>& candidates, GString& out);
    // The first preferred code (such as "fr-CA") that matches an available
    // language of the configured folder ("enUS" always counts): exactly in
    // its platform form, else by its first two letters.
    static bool SelectLanguageFromPreferred(const GArray<GString>& preferred, GString& out);
    // "zhCN" -> "zh-Hans", "zhTW" -> "zh-Hant", "jaJA" -> "ja-JP"; others
    // get "-" after their first two characters.
    static GString ToSystemLanguageCode(const GString& code);

    // Where and which string files load: files in folder whose names are
    // prefix, then versionDigits digits of a version in [lowest, highest],
    // and contain the language code, with the extension "lng".
    static void ConfigureStringFiles(const GPathName& folder, const GString& prefix, int32_t lowest,
                                     int32_t highest, int32_t versionDigits);
    // When the folder holds a "wc*.lng" file, loads the folder's files of
    // prefix and then of "WC" at once (every language) and configures
    // nothing; otherwise ConfigureStringFiles.
    static void ConfigureStringFilesOrLoadWC(const GPathName& folder, const GString& prefix, int32_t lowest,
                                             int32_t highest, int32_t versionDigits);
    static bool GetStringFileConfiguration(GPathName& folder, GString& prefix, int32_t& lowest,
                                           int32_t& highest, int32_t& versionDigits);
    // Parses every file of folder that the name rule accepts; the number
    // parsed. A relative, empty or missing folder loads nothing.
    static int32_t LoadStringFiles(const GPathName& folder, const GString& prefix, int32_t lowest,
                                   int32_t highest, int32_t versionDigits, const GString& language);
    // LoadStringFiles with the configuration; 0 without one.
    static int32_t LoadLanguage(const GString& language);
    // The name rule of LoadStringFiles for one file name.
    static bool MatchesStringFileName(const GString& fileName, const GString& prefix, int32_t lowest,
                                      int32_t highest, int32_t versionDigits, const GString& language);

    // The name in front of written string files.
    static void SetApplicationName(const GString& name);
    static void SetFilePrefix(const GString& name) { SetApplicationName(name); }

    // Writes every language's texts as string files into folder: one file
    // per language and encoding, named <application>__StringFile_<code>_<n>.lng.
    // Errors of the file layer pass out.
    static void WriteStringFiles(const GPathName& folder);
    // The path of "OrvantaStringFiles.prefs" beside the application (bundle);
    // whether a file is there.
    static bool FindStringFilesPrefs(GPathName& out);
    // When that file exists, writes every text of the run below its output
    // folder, in "StringFiles/strings from run <application> UTC_<stamp>".
    // The output folder is "General"/"OutputFolder" of the file; when unset,
    // the file's own folder, which is then stored there. Never throws.
    static void DumpStringsFromRun(const GString& application);
    static void WriteRunStrings(const GString& application) { DumpStringsFromRun(application); }
    // The dump folder's name for a moment (seconds since 1970, UTC) and a
    // process: "strings from run <application> UTC_DDMMYYYY_HHMM_<pid>".
    static GString MakeDumpFolderName(const GString& application, int64_t utcSeconds, int32_t processID);
};
