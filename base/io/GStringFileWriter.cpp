#include "base/io/GStringFileWriter.h"

#include <algorithm>
#include <cstring>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GText2BinStream.h"
#include "base/io/GWinAnsiEncoding.h"

GEncoding* GStringFileWriter::FileEncodingOf(const GString& text) {
    GEncoding* own = text.GetEncodingRef();
    if (own &&
        (own == GWinAnsiEncoding::Get() || own == GEncoding::GetMacRoman() || own == GEncoding::GetUTF8()))
        return own;
    return GEncoding::GetUnicode();
}

const char* GStringFileWriter::HeaderNameOf(GEncoding* fileEncoding) {
    if (fileEncoding == GWinAnsiEncoding::Get()) return "WinAnsiEncoding";
    if (fileEncoding == GEncoding::GetMacRoman()) return "MacRomanEncoding";
    if (fileEncoding == GEncoding::GetUTF8()) return "UTF8Encoding";
    return "UnicodeEncoding";
}

void GStringFileWriter::MakeGroups(std::vector<Entry> entries, std::vector<Group>& out) {
    out.clear();
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const char* na = HeaderNameOf(FileEncodingOf(*a.text));
        const char* nb = HeaderNameOf(FileEncodingOf(*b.text));
        if (int order = std::strcmp(na, nb)) return order < 0;
        return a.id < b.id;
    });
    for (const Entry& entry : entries) {
        GEncoding* encoding = FileEncodingOf(*entry.text);
        if (out.empty() || out.back().encoding != encoding) out.push_back(Group{encoding, {}});
        out.back().entries.push_back(entry);
    }
}

void GStringFileWriter::WriteTable(GBuffer& out, const GString& language, const Group& group) {
    GMemoryOutStream memory(out);
    GText2BinStream text(memory, group.encoding);
    text.WriteCString("StringTable ");
    text.WriteText(language);
    text.WriteCString(" ");
    text.WriteCString(HeaderNameOf(group.encoding));
    text.WriteNewLine();
    for (const Entry& entry : group.entries) {
        text.WriteCString("\tString\t");
        text.WriteText(GString(int(entry.id)));
        text.WriteCString(",\t");
        text.WriteQuoted(*entry.text);
        text.WriteNewLine();
    }
    text.WriteCString("EndStringTable");
    text.WriteNewLine();
    text.Flush();
}
