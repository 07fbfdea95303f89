#pragma once

#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GString.h"

class GBin2TextStream;
class GEncoding;
class GInStream;
class GPathName;
class GText2BinStream;

// The dictionary text of the base library's small tables. A block holds one
// table, a pair a line, between "#BEGINDICT" and "#ENDDICT":
//
//     #BEGINDICT
//     "key" "value"
//     #ENDDICT
//
// A list document holds named blocks between a begin and an end marker (the
// preference files use "#BEGINPREFS" and "#ENDPREFS"); each name is a quoted
// line before its block. Keys and values are quoted with backslash escapes;
// lines end with the platform's line end when written, and with CR, LF or
// CR LF when read. Malformed text never throws: the readers answer false and
// keep what they read before the fault.
namespace GDictText {

// Reads one block from the stream's position into table (emptied first).
// Keys of GBuffer tables are the ASCII bytes of the read keys, and keys of
// GName tables those bytes interned.
bool ReadDict(GBin2TextStream& in, GHashMap<GBuffer, GString>& table);
bool ReadDict(GBin2TextStream& in, GHashMap<GString, GString>& table);
bool ReadDict(GBin2TextStream& in, GHashMap<GName, GString>& table);

// Writes the table as one block, in slot order.
void WriteDict(GText2BinStream& out, const GHashMap<GBuffer, GString>& table);
void WriteDict(GText2BinStream& out, const GHashMap<GString, GString>& table);
void WriteDict(GText2BinStream& out, const GHashMap<GName, GString>& table);

// Writes a list document: the begin marker, then for each name with a
// non-empty table an empty line, the quoted name and its block, then an
// empty line and the end marker.
void WriteList(GText2BinStream& out, const GHashMap<GBuffer, GHashMap<GBuffer, GString>>& lists,
               const char* beginMarker, const char* endMarker);

}  // namespace GDictText

// Reads a list document into a table of tables (the caller's, filled in
// place). L is the list key type, K and V those of the inner tables; the
// instances are <GBuffer, GBuffer, GString> and <GBuffer, GString, GString>.
template <class L, class K, class V>
class GDictListReader {
public:
    using Table = GHashMap<L, GHashMap<K, V>>;

    GDictListReader(Table& table, const GString& beginMarker, const GString& endMarker);
    virtual ~GDictListReader();
    GDictListReader(const GDictListReader&) = delete;
    GDictListReader& operator=(const GDictListReader&) = delete;

    // A missing file empties the table and answers true; otherwise Read of
    // the file. A null encoding leaves the choice to the byte-order mark.
    bool ReadFile(const GPathName& path, GEncoding* encoding);
    // Empties the table, then reads one document from the stream's position.
    // False when the text does not start with the begin marker or ends with
    // a word other than the end marker. A block that fails drops its name
    // and ends the read with true; the names read before it stay.
    bool Read(GInStream& stream, GEncoding* encoding);

protected:
    virtual void MakeListKey(const GString& name, L& key);
    virtual bool IsBeginMarker(const GString& word);
    virtual bool IsEndMarker(const GString& word);

    Table* table;
    GString beginMarker;
    GString endMarker;
};

// The reader of documents whose names are ASCII bytes.
template <class K, class V>
class GDictBufferReader : public GDictListReader<GBuffer, K, V> {
public:
    using GDictListReader<GBuffer, K, V>::GDictListReader;

protected:
    void MakeListKey(const GString& name, GBuffer& key) override;
};
