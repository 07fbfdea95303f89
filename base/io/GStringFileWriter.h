#pragma once

#include <cstdint>
#include <vector>

class GBuffer;
class GEncoding;
class GString;

// Writes texts as ".lng" string tables that GStringFileReader reads back:
// "StringTable <language> <encoding>", one "\tString\t<id>,\t\"text\"" line
// per entry and "EndStringTable", lines ending as the platform's do. The
// header always names the encoding the body is written in.
class GStringFileWriter {
public:
    struct Entry {
        int32_t id;
        const GString* text;
    };
    // Entries of one file, ids ascending, and the encoding it is written in.
    struct Group {
        GEncoding* encoding;
        std::vector<Entry> entries;
    };

    GStringFileWriter() = delete;

    // The encoding a text's file is written in: WinAnsi, Mac OS Roman and
    // UTF-8 texts keep theirs, every other (UTF-16, Shift-JIS, none, ...)
    // goes out as UTF-16.
    static GEncoding* FileEncodingOf(const GString& text);
    // The header's name of a file encoding, as the reader knows it.
    static const char* HeaderNameOf(GEncoding* fileEncoding);
    // Sorts the entries into groups, one per file encoding.
    static void MakeGroups(std::vector<Entry> entries, std::vector<Group>& out);
    // One whole file: UTF-16 starts with its byte-order mark.
    static void WriteTable(GBuffer& out, const GString& language, const Group& group);
};
