/*
 * Reads and writes small tables as quoted text. The public overloads all go through two templates,
 * ReadBlock and WriteBlock, and the StoreKey and KeyText overloads convert keys for each key type.
 * The list reader wraps the same block reading: it checks the begin marker, then takes a name and
 * a block in turn until no quoted name follows, then checks the end marker. All steps share one
 * text stream, so each must leave it where the next one starts.
 */
#include "base/io/GDictText.h"

#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/io/GText2BinStream.h"

namespace {

GBuffer AsciiBytes(const GString& text) {
    GBuffer bytes;
    text.ConvertTo(bytes, GEncoding::GetASCII());
    return bytes;
}

// The table's key type selects the overload, which lets ReadBlock stay free of key conversions. A
// new key type needs both a StoreKey and a KeyText.
void StoreKey(GHashMap<GBuffer, GString>& table, const GString& key, const GString& value) {
    table.Set(AsciiBytes(key), value);
}

void StoreKey(GHashMap<GString, GString>& table, const GString& key, const GString& value) {
    table.Set(key, value);
}

void StoreKey(GHashMap<GName, GString>& table, const GString& key, const GString& value) {
    GName name;
    name.Assign(AsciiBytes(key));
    table.Set(name, value);
}

// Text keys pass through by reference without a copy; the other overloads build a temporary that
// lives until the WriteQuoted call using it has ended.
const GString& KeyText(const GString& key) { return key; }
GString KeyText(const GBuffer& key) { return GString(key); }
GString KeyText(const GName& key) { return GString(key.GetText()); }

template <class K>
bool ReadBlock(GBin2TextStream& in, GHashMap<K, GString>& table) {
    table.RemoveAll();
    GString word;
    in.ReadWord(word);
    if (word != GString("#BEGINDICT")) return false;
    in.SkipWhiteSpace(true);
    GString key;
    GString value;
    GString rest;
    for (;;) {
        in.SkipWhiteSpace(false);
        // A failed quoted read is not yet an error: the closing word has no quote, so the same
        // spot is tried as a plain word below.
        if (in.ReadQuoted(key)) {
            in.SkipWhiteSpace(false);
            // A key without a value ends the block as malformed; the pairs stored before it stay
            // in the table.
            if (!in.ReadQuoted(value)) return false;
            // Whatever follows the value on its line is dropped, so the next key is looked for on
            // a new line.
            in.ReadToLineEnd(rest);
            StoreKey(table, key, value);
            continue;
        }
        // An unterminated key has eaten the rest of the input.
        if (!in.ReadWord(word)) return false;
        // Index 0 means the word starts with '#'.
        if (word.FindChar('#') == 0) {
            // "#ENDDICT", and any other word that starts with '#', ends the block.
            in.ReadToLineEnd(rest);
            return true;
        }
        return false;
    }
}

template <class K>
void WriteBlock(GText2BinStream& out, const GHashMap<K, GString>& table) {
    // An empty table still gets both marker lines, so ReadBlock can read it back.
    out.WriteCString("#BEGINDICT");
    out.WriteNewLine();
    table.ForEach([&out](const K& key, const GString& value) {
        out.WriteQuoted(KeyText(key));
        out.WriteCString(" ");
        out.WriteQuoted(value);
        out.WriteNewLine();
    });
    out.WriteCString("#ENDDICT");
    out.WriteNewLine();
}

}  // namespace

bool GDictText::ReadDict(GBin2TextStream& in, GHashMap<GBuffer, GString>& table) {
    return ReadBlock(in, table);
}
bool GDictText::ReadDict(GBin2TextStream& in, GHashMap<GString, GString>& table) {
    return ReadBlock(in, table);
}
void GDictText::WriteDict(GText2BinStream& out, const GHashMap<GBuffer, GString>& table) {
    WriteBlock(out, table);
}
void GDictText::WriteDict(GText2BinStream& out, const GHashMap<GString, GString>& table) {
    WriteBlock(out, table);
}
bool GDictText::ReadDict(GBin2TextStream& in, GHashMap<GName, GString>& table) {
    return ReadBlock(in, table);
}
void GDictText::WriteDict(GText2BinStream& out, const GHashMap<GName, GString>& table) {
    WriteBlock(out, table);
}

void GDictText::WriteList(GText2BinStream& out, const GHashMap<GBuffer, GHashMap<GBuffer, GString>>& lists,
                          const char* beginMarker, const char* endMarker) {
    out.WriteCString(beginMarker);
    out.WriteNewLine();
    lists.ForEach([&out](const GBuffer& name, const GHashMap<GBuffer, GString>& table) {
        // A name with an empty table is not written, so it is absent after reading back.
        if (table.IsEmpty()) return;
        out.WriteNewLine();
        out.WriteQuoted(GString(name));
        out.WriteNewLine();
        WriteBlock(out, table);
    });
    out.WriteNewLine();
    out.WriteCString(endMarker);
    out.WriteNewLine();
}

template <class L, class K, class V>
GDictListReader<L, K, V>::GDictListReader(Table& t, const GString& begin, const GString& end)
    : table(&t), beginMarker(begin), endMarker(end) {}

template <class L, class K, class V>
GDictListReader<L, K, V>::~GDictListReader() = default;

template <class L, class K, class V>
bool GDictListReader<L, K, V>::ReadFile(const GPathName& path, GEncoding* encoding) {
    if (!GFileSystem::FileExists(path)) {
        table->RemoveAll();
        return true;
    }
    GFileInStream file(path);
    return Read(file, encoding);
}

template <class L, class K, class V>
bool GDictListReader<L, K, V>::Read(GInStream& stream, GEncoding* encoding) {
    table->RemoveAll();
    // The buffer takes whole chunks from the caller's stream and does not give back the unused
    // part, so that stream may stand beyond the end marker afterwards.
    GBufferedInStreamDecorator buffered(stream, GBufferedInStreamDecorator::kTextChunk);
    GBin2TextStream in(buffered, encoding);
    GString word;
    in.ReadWord(word);
    if (!IsBeginMarker(word)) return false;
    GString name;
    for (;;) {
        in.SkipWhiteSpace(true);
        if (!in.ReadQuoted(name)) break;
        L key;
        MakeListKey(name, key);
        // A name met twice keeps only its last block.
        GHashMap<K, V>& inner = table->Set(key, GHashMap<K, V>());
        if (!GDictText::ReadDict(in, inner)) {
            // If the name had an earlier block, that one is gone too, since Set has already
            // replaced it.
            table->Remove(key);
            return true;
        }
    }
    // Text that simply stops after the last block is accepted; the end marker is checked only when
    // another word follows.
    if (!in.ReadWord(word)) return true;
    return IsEndMarker(word);
}

template <class L, class K, class V>
void GDictListReader<L, K, V>::MakeListKey(const GString& name, L& key) {
    // Decided at compile time, so a list key type other than GBuffer only has to be constructible
    // from a GString.
    if constexpr (std::is_same_v<L, GBuffer>) {
        key = AsciiBytes(name);
    } else {
        key = L(name);
    }
}

template <class L, class K, class V>
bool GDictListReader<L, K, V>::IsBeginMarker(const GString& word) {
    return word == beginMarker;
}

template <class L, class K, class V>
bool GDictListReader<L, K, V>::IsEndMarker(const GString& word) {
    return word == endMarker;
}

template <class K, class V>
void GDictBufferReader<K, V>::MakeListKey(const GString& name, GBuffer& key) {
    name.ConvertTo(key, GEncoding::GetASCII());
}

// The template bodies live here and not in the header, so other sources can link only the
// combinations listed. A new one needs its own line.
template class GDictListReader<GBuffer, GBuffer, GString>;
template class GDictListReader<GBuffer, GString, GString>;
template class GDictBufferReader<GBuffer, GString>;
template class GDictBufferReader<GString, GString>;
