#pragma once

// The body of the string-file fuzz target, shared with the seed replay test.
// Needs the base library started (encodings, line ends).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileReader.h"
#include "base/io/GStringFileWriter.h"

namespace vandrelfuzz {

// Keeps every entry instead of storing it in the string tables.
class CollectingStringFileReader : public GStringFileReaderBase {
public:
    struct Row {
        std::u16string language;
        int32_t id;
        std::u16string text;
    };

    CollectingStringFileReader() : GStringFileReaderBase(GPathName()) {}
    std::vector<Row> rows;

    static std::u16string Units(const GString& text) {
        GBuffer bytes = text.ToBuffer(GEncoding::GetUnicode());
        std::u16string units(static_cast<size_t>(bytes.GetLength() / 2), u'\0');
        if (!units.empty()) std::memcpy(units.data(), bytes.GetData(), units.size() * 2);
        return units;
    }

protected:
    void AddString(int32_t id, const GString& text) override {
        rows.push_back({Units(language), id, Units(text)});
    }
};

// What a text reads back as after the writer: every line-end form is the
// platform's single carriage return.
inline std::u16string OneLineEnd(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u == u'\r' || u == u'\n') {
            if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != u)
                ++i;
            out += u'\r';
        } else {
            out += u;
        }
    }
    return out;
}

inline GString FromUnits(const std::u16string& units) {
    if (units.empty()) return GString(GBuffer(), GEncoding::GetUnicode(), false);
    return GString(units.data(), static_cast<int>(units.size() * 2), GEncoding::GetUnicode(), false);
}

// Parses the input (never an error, never more entries than "String"
// words fit in it); the last text of every language and id, written back as
// UTF-16 tables, must read back as the same table.
inline bool FuzzStringFile(const uint8_t* data, size_t size) {
    GBuffer input(data, static_cast<int>(size));
    CollectingStringFileReader first;
    try {
        GMemoryInStream source(input);
        first.Parse(source);
    } catch (const GException&) {
        return false;
    }
    if (first.rows.size() > size / 7 + 1) return false;

    std::map<std::u16string, std::map<int32_t, std::u16string>> tables;
    for (const auto& row : first.rows) tables[row.language][row.id] = row.text;
    for (const auto& [language, table] : tables) {
        // A language word that does not decode reads as empty; a header
        // cannot carry that.
        if (language.empty()) continue;
        std::vector<GString> texts;
        texts.reserve(table.size());
        GStringFileWriter::Group group{GEncoding::GetUnicode(), {}};
        for (const auto& [id, text] : table) {
            texts.push_back(FromUnits(text));
            group.entries.push_back({id, &texts.back()});
        }
        GBuffer written;
        GStringFileWriter::WriteTable(written, FromUnits(language), group);
        CollectingStringFileReader again;
        try {
            GMemoryInStream source(written);
            again.Parse(source);
        } catch (const GException&) {
            return false;
        }
        if (again.rows.size() != table.size()) return false;
        size_t i = 0;
        for (const auto& [id, text] : table) {
            const auto& row = again.rows[i++];
            if (row.id != id || row.text != OneLineEnd(text)) return false;
        }
    }
    return true;
}

}  // namespace vandrelfuzz
