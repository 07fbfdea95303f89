#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

class GBin2TextStream;
class GEncoding;
class GInStream;
class GStringTable;

// Parses ".lng" string files: "StringTable <language> <encoding>" headers,
// "String <id>, \"text\"" entries (an id of "Next," counts on from the
// previous one), comments and #ifdef/#ifndef/#endif blocks over the symbols
// of the running platform. Subclasses decide what becomes of the entries.
//
// Malformed content is not an error: a word that is no part of the format
// ends its table, an unterminated text is dropped, a missing #endif skips to
// the end. Entries are handed over as they are read, so a read error leaves
// everything before it in place and passes out of Parse.
class GStringFileReaderBase {
public:
    explicit GStringFileReaderBase(const GPathName& path);
    virtual ~GStringFileReaderBase() = 0;
    GStringFileReaderBase(const GStringFileReaderBase&) = delete;
    GStringFileReaderBase& operator=(const GStringFileReaderBase&) = delete;

    // Reads the file of the path.
    void Parse();
    // Reads a stream from its current position instead; borrowed.
    void Parse(GInStream& source);

    // The language of the last table read.
    const GString& GetLanguage() const { return language; }
    const GPathName& GetPath() const { return path; }

protected:
    virtual void DefinePlatformSymbols();
    // "English" becomes "enUS", "French" "frFR", "German" "deDE", "Spanish"
    // "esES", "\"Neutral\"" "Neutral"; anything else stays.
    virtual void NormalizeLanguage(GString& word);
    // Comments and directives; false ends the table.
    virtual bool HandleWord(const GString& word, GBin2TextStream& in);
    virtual bool HandleUnknownDirective(const GString& word, GBin2TextStream& in);
    virtual bool HandleDirective(const GString& word, GBin2TextStream& in);
    virtual void OnBeginParse() {}
    virtual void OnEndParse() {}
    virtual void OnBeginTable() {}
    virtual void AddString(int32_t id, const GString& text) = 0;

    void DefineSymbol(const GString& symbol);
    bool IsDefined(const GString& symbol) const;

    GPathName path;
    GArray<GString> symbols;
    GString language;
    // Named by the current table's header; null for an unknown name.
    GEncoding* encoding;

private:
    void ParseText(GBin2TextStream& in);
    void ReadTable(GBin2TextStream& in);
    void ReadEntry(GBin2TextStream& in, int32_t& previous);
    void SkipConditionalBlock(GBin2TextStream& in);
};

// Stores every entry in the string-file manager's table of its language.
class GStringFileReader : public GStringFileReaderBase {
public:
    explicit GStringFileReader(const GPathName& path);
    ~GStringFileReader() override;

protected:
    void OnBeginTable() override;
    void AddString(int32_t id, const GString& text) override;

private:
    GStringTable* table;
};
