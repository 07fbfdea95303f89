#include "base/io/GStringFileReader.h"

#include <climits>

#include "base/core/GBuffer.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileInStream.h"
#include "base/io/GStringFileManager.h"
#include "base/platform/PMacXSystemInfo.h"

namespace {

// The word as host-order UTF-16 units, for looking at its characters.
GBuffer UnitsOf(const GString& word) { return word.ToBuffer(GEncoding::GetUnicode()); }

int32_t UnitCount(const GBuffer& units) { return units.GetLength() / 2; }

uint16_t UnitAt(const GBuffer& units, int32_t i) {
    uint16_t u;
    const char* p = units.GetData() + 2 * i;
    reinterpret_cast<char*>(&u)[0] = p[0];
    reinterpret_cast<char*>(&u)[1] = p[1];
    return u;
}

bool StartsWith(const GBuffer& units, const char* ascii) {
    int32_t i = 0;
    for (; ascii[i]; ++i) {
        if (i >= UnitCount(units) || UnitAt(units, i) != uint16_t(ascii[i])) return false;
    }
    return true;
}

// The unit index just past the first "*/", or -1.
int32_t EndOfComment(const GBuffer& units, int32_t from) {
    for (int32_t i = from; i + 1 < UnitCount(units); ++i) {
        if (UnitAt(units, i) == '*' && UnitAt(units, i + 1) == '/') return i + 2;
    }
    return -1;
}

// The leading decimal number with an optional sign; 0 without digits. Values
// beyond 32 bits stop at the limit.
int32_t LeadingNumber(const GBuffer& units) {
    int32_t i = 0;
    bool negative = false;
    if (i < UnitCount(units) && (UnitAt(units, i) == '-' || UnitAt(units, i) == '+')) {
        negative = UnitAt(units, i) == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < UnitCount(units); ++i) {
        uint16_t u = UnitAt(units, i);
        if (u < '0' || u > '9') break;
        value = value * 10 + (u - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

bool Is(const GString& word, const char* ascii) { return word == GString(ascii); }

// Bytes of the units from index on, in the stream's own form, so they can be
// handed back to it.
int32_t TailBytes(const GBuffer& units, int32_t from, GBin2TextStream& in) {
    const int32_t bytes = 2 * (UnitCount(units) - from);
    if (in.IsWide()) return bytes;
    GString tail(units.GetData() + 2 * from, bytes, GEncoding::GetUnicode(), true);
    return tail.ToBuffer(in.GetEncoding()).GetLength();
}

}  // namespace

GStringFileReaderBase::GStringFileReaderBase(const GPathName& file) : path(file), encoding(nullptr) {}

GStringFileReaderBase::~GStringFileReaderBase() = default;

void GStringFileReaderBase::Parse() {
    GFileInStream file(path);
    Parse(file);
}

void GStringFileReaderBase::Parse(GInStream& source) {
    OnBeginParse();
    DefinePlatformSymbols();
    GBufferedInStreamDecorator buffered(source, GBufferedInStreamDecorator::kStringFileChunk);
    GBin2TextStream in(buffered, nullptr);
    ParseText(in);
    OnEndParse();
}

void GStringFileReaderBase::DefineSymbol(const GString& symbol) {
    if (!IsDefined(symbol)) symbols.Append(symbol);
}

bool GStringFileReaderBase::IsDefined(const GString& symbol) const {
    for (const GString& defined : symbols) {
        if (defined == symbol) return true;
    }
    return false;
}

void GStringFileReaderBase::DefinePlatformSymbols() {
    switch (PMacXSystemInfo::GetPlatformID()) {
        case 0:
            DefineSymbol(GString("EA_OS_MACOSX"));
            break;
        case 1:
            DefineSymbol(GString("EA_OS_LINUX"));
            break;
        case 2:
            DefineSymbol(GString("WIN"));
            break;
        default:
            break;
    }
}

void GStringFileReaderBase::NormalizeLanguage(GString& word) {
    static const char* const kNames[][2] = {{"English", "enUS"},
                                            {"French", "frFR"},
                                            {"German", "deDE"},
                                            {"Spanish", "esES"},
                                            {"\"Neutral\"", "Neutral"}};
    for (const auto& name : kNames) {
        if (Is(word, name[0])) {
            word = GString(name[1]);
            return;
        }
    }
}

void GStringFileReaderBase::ParseText(GBin2TextStream& in) {
    GString word;
    while (in.ReadWord(word)) {
        if (!Is(word, "StringTable")) continue;
        GString encodingName;
        if (!in.ReadWord(language)) break;
        NormalizeLanguage(language);
        in.ReadWord(encodingName);
        GBuffer name = encodingName.ToBuffer(GEncoding::GetUTF8());
        encoding = GStringFileManager::GetEncodingByName(name.GetCString());
        // A UTF-16 body stays UTF-16 whatever its header names (older
        // writers named the table's encoding instead of the file's), and an
        // unknown name keeps the decoding so far.
        if (in.IsWide() && encoding != GEncoding::GetUnicode()) encoding = GEncoding::GetUnicode();
        if (encoding) in.SetEncoding(encoding);
        GString rest;
        in.ReadToLineEnd(rest);
        OnBeginTable();
        ReadTable(in);
    }
}

void GStringFileReaderBase::ReadTable(GBin2TextStream& in) {
    int32_t previous = 0;
    GString word;
    while (in.ReadWord(word)) {
        if (Is(word, "String")) {
            ReadEntry(in, previous);
        } else if (!HandleWord(word, in)) {
            return;
        }
    }
}

void GStringFileReaderBase::ReadEntry(GBin2TextStream& in, int32_t& previous) {
    GString idWord;
    if (!in.ReadWord(idWord)) return;
    int32_t id;
    if (Is(idWord, "Next,")) {
        id = previous == INT32_MAX ? INT32_MAX : previous + 1;
    } else {
        id = LeadingNumber(UnitsOf(idWord));
    }
    previous = id;
    GString text;
    GString piece;
    GString rest;
    in.SkipWhiteSpace(false);
    if (in.ReadQuoted(piece)) {
        text = piece;
        in.ReadToLineEnd(rest);
        // Lines that begin with a quoted text continue it.
        for (;;) {
            in.SkipWhiteSpace(false);
            if (!in.ReadQuoted(piece)) break;
            text += piece;
            in.ReadToLineEnd(rest);
        }
    }
    AddString(id, text);
}

bool GStringFileReaderBase::HandleWord(const GString& word, GBin2TextStream& in) {
    GBuffer units = UnitsOf(word);
    if (UnitCount(units) < 2) return false;
    if (UnitAt(units, 0) == '#') return HandleDirective(word, in) || HandleUnknownDirective(word, in);
    if (StartsWith(units, "/*")) {
        GString next;
        while (in.ReadWord(next)) {
            GBuffer nextUnits = UnitsOf(next);
            int32_t end = EndOfComment(nextUnits, 0);
            if (end < 0) continue;
            if (end < UnitCount(nextUnits)) in.PutBack(TailBytes(nextUnits, end, in));
            return true;
        }
        return false;
    }
    if (StartsWith(units, "//")) {
        GString rest;
        in.ReadToLineEnd(rest);
        return true;
    }
    return false;
}

bool GStringFileReaderBase::HandleUnknownDirective(const GString&, GBin2TextStream&) { return false; }

bool GStringFileReaderBase::HandleDirective(const GString& word, GBin2TextStream& in) {
    GString rest;
    if (Is(word, "#endif")) {
        in.ReadToLineEnd(rest);
        return true;
    }
    const bool ifdef = Is(word, "#ifdef");
    if (!ifdef && !Is(word, "#ifndef")) return false;
    GString symbol;
    in.ReadWord(symbol);
    if (IsDefined(symbol) == ifdef) {
        in.ReadToLineEnd(rest);
    } else {
        SkipConditionalBlock(in);
    }
    return true;
}

void GStringFileReaderBase::SkipConditionalBlock(GBin2TextStream& in) {
    GString rest;
    // The line of the opening directive ends first.
    in.ReadToLineEnd(rest);
    int32_t depth = 1;
    GString word;
    while (depth > 0 && in.ReadWord(word)) {
        if (Is(word, "#ifdef") || Is(word, "#ifndef")) {
            ++depth;
        } else if (Is(word, "#endif")) {
            --depth;
        }
        in.ReadToLineEnd(rest);
    }
}

GStringFileReader::GStringFileReader(const GPathName& file) : GStringFileReaderBase(file), table(nullptr) {}

GStringFileReader::~GStringFileReader() = default;

void GStringFileReader::OnBeginTable() { table = GStringFileManager::GetLanguageTable(language); }

void GStringFileReader::AddString(int32_t id, const GString& text) {
    GStringFileManager::SetString(table, id, text, encoding);
}
