#pragma once

// Round-trip bodies of the fuzz targets over the value readers: what is
// written reads back the same, what is normalised stays put when normalised
// again, and two routes to one result agree. Shared with the replay test, as
// in FuzzEntries.h; each answers false when a property breaks. They need the
// base library started (the encodings).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GNumberConversions.h"
#include "base/core/GPageRangeList.h"
#include "base/core/GString.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacPathNameImpBase.h"

namespace vandrelfuzz {

inline std::string BytesOf(const GBuffer& b) {
    return std::string(b.GetData(), static_cast<size_t>(b.GetLength()));
}

inline std::string ASCIIOf(const GString& s) { return BytesOf(s.ToBuffer(GEncoding::GetASCII())); }

inline GBuffer BufferOf(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }

// The pieces between the separators, empty ones included.
inline std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

// Page ranges.

inline std::string WrittenRanges(const GPageRangeList& list) {
    GString out;
    list.Format(out, 0, GString(","), GString("-"));
    return ASCIIOf(out);
}

// A list and its written form read back as the same list; an empty list
// writes nothing, which reads as a syntax error and no ranges.
inline bool RangesReadBack(const GPageRangeList& list) {
    if (!list.IsValid()) return false;
    GPageRangeList again;
    int result = again.Parse(BufferOf(WrittenRanges(list)));
    return result == (list.GetCount() > 0 ? GPageRangeList::kParsed : GPageRangeList::kSyntaxError) &&
           again == list;
}

inline bool FuzzPageRanges(const uint8_t* data, size_t size) {
    GBuffer text(data, static_cast<int>(size));
    GPageRangeList list;
    int result = list.Parse(text);
    if (result == GPageRangeList::kBadCharacter) return list.GetCount() == 0 && !list.IsAll();
    // Also what a syntax error leaves behind is a valid list.
    if (!RangesReadBack(list)) return false;
    if (result == GPageRangeList::kParsed) {
        // The items in the other order give the same list.
        std::string work;
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != ' ' && data[i] != '\t') work += static_cast<char>(data[i]);
        }
        std::vector<std::string> items = SplitAt(work, ',');
        std::string reversed;
        for (size_t i = items.size(); i-- > 0;) reversed += items[i] + (i ? "," : "");
        GPageRangeList other;
        if (other.Parse(BufferOf(reversed)) != GPageRangeList::kParsed || !(other == list)) return false;
    }
    // Resolved against a page count, no number counts from the end; the list
    // is still valid, reads back, and meets itself in itself.
    GPageRangeList resolved(list);
    resolved.ResolveFromEnd(size > 0 ? data[0] * 3 : 7);
    if (resolved.HasFromEnd() || !RangesReadBack(resolved)) return false;
    GPageRangeList self(resolved, resolved);
    return self == resolved;
}

// PDF dates.

inline int ZoneMinutes(const GDateValue& d) { return d.zoneSign * (d.zoneHours * 60 + d.zoneMinutes); }

inline bool FuzzPDFDates(const uint8_t* data, size_t size) {
    GBuffer text(data, static_cast<int>(size));
    GDateValue date;
    const GDateValue before = date;
    int result = date.FromPDFString(text);
    if (result == 0) return date == before && ZoneMinutes(date) == ZoneMinutes(before);
    if (result != 1 && result != 2) return false;
    GBuffer written;
    date.ToPDFString(written);
    GDateValue again;
    if (again.FromPDFString(written) != 1) return false;
    if (!(again == date) || ZoneMinutes(again) != ZoneMinutes(date)) return false;
    GBuffer rewritten;
    again.ToPDFString(rewritten);
    return rewritten == written;
}

// Path names in every form.

inline std::string PathBytes(const GPathName& p) {
    return BytesOf(p.GetPathString().ToBuffer(GEncoding::GetUTF8()));
}

// A '/Volumes' folder whose name is that of a volume mounted elsewhere
// ('/Volumes/Root' for the start-up volume, '/Volumes/shm' where a volume of
// that name is mounted at /dev/shm) has forms that name that volume: the one
// kind of path that cannot come back.
inline bool NamesAnotherVolume(const std::string& path) {
    static const std::string folder = "/Volumes/";
    if (path.compare(0, folder.size(), folder) != 0 || path.size() == folder.size()) return false;
    const std::string component = path.substr(folder.size(), path.find('/', folder.size()) - folder.size());
    if (component.empty()) return false;
    std::string name = component;
    std::replace(name.begin(), name.end(), ':', '/');
    GString mount = PMacPathNameImpBase::GetMountFolder(
        GString(name.data(), static_cast<int>(name.size()), GEncoding::GetUTF8(), true));
    return BytesOf(mount.ToBuffer(GEncoding::GetUTF8())) != folder + component;
}

inline bool FuzzPathNames(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    GString text(data + 1, static_cast<int>(size - 1), GEncoding::GetUTF8(), true);
    GPathName path;
    try {
        switch (data[0] % 4) {
            case 0:
                path.SetPath(text);
                break;
            case 1:
                path.SetHFSPath(text);
                break;
            case 2:
                path.SetFileSpecString(text);
                break;
            default:
                path.SetWindowsPath(text);
                break;
        }
    } catch (const GException& e) {
        return data[0] % 4 == 2 && e.GetCode() == 40090 && path.IsEmpty();
    }
    const std::string normal = PathBytes(path);
    // Normalising a normal path changes nothing.
    GPathName again;
    again.SetPath(path.GetPathString());
    if (PathBytes(again) != normal) return false;
    if (PathBytes(path.GetParent()) != PathBytes(GPathName(path.GetParent().GetPathString()))) return false;
    // The file specification form reads back to the path.
    if (!NamesAnotherVolume(normal)) {
        GPathName spec;
        spec.SetFileSpecString(path.GetFileSpecString());
        if (PathBytes(spec) != normal) return false;
    }
    // So does the HFS form, which has no doubled separators.
    std::string single;
    for (char c : normal) {
        if (c != '/' || single.empty() || single.back() != '/') single += c;
    }
    GPathName collapsed(GString(single.data(), static_cast<int>(single.size()), GEncoding::GetUTF8(), true));
    if (!NamesAnotherVolume(PathBytes(collapsed))) {
        GPathName hfs;
        hfs.SetHFSPath(path.GetHFSPath());
        if (PathBytes(hfs) != PathBytes(collapsed)) return false;
    }
    return true;
}

// Text streams over memory and buffered sources.

// Put-back and marks of a buffered stream against a position model: exact
// where the stream keeps all history, within bounds where it keeps less.
inline bool FollowsThePositionModel(GBufferedInStream& stream, const uint8_t* data, size_t size, bool exact) {
    int64_t pos = 0;
    int64_t mark = -1;
    GBuffer out;
    for (size_t i = 0; i < size && i < 200; ++i) {
        const int arg = data[i] >> 3;
        switch (data[i] % 5) {
            case 0: {
                int32_t n = 1 + arg % 17;
                int64_t expected = std::min<int64_t>(n, static_cast<int64_t>(size) - pos);
                int32_t got = stream.Read(out, n);
                if (expected <= 0) {
                    if (got != -1) return false;
                    break;
                }
                if (got != expected || std::memcmp(out.GetData(), data + pos, static_cast<size_t>(got)) != 0)
                    return false;
                pos += got;
                break;
            }
            case 1: {
                int32_t n = arg % 23;
                int32_t back = stream.PutBack(n);
                int64_t most = std::min<int64_t>(n, pos);
                if (back < 0 || back > most || (exact && back != most)) return false;
                pos -= back;
                if (pos < mark) mark = -1;
                break;
            }
            case 2:
                stream.SetMark();
                mark = pos;
                break;
            case 3: {
                int32_t back = stream.GotoMark();
                if (mark < 0) {
                    if (back != -1) return false;
                    break;
                }
                if (back < 0 || back > pos - mark || (exact && back != pos - mark)) return false;
                pos -= back;
                mark = -1;
                break;
            }
            default: {
                int64_t n = arg % 11;
                int64_t skipped = stream.Skip(n);
                if (skipped != std::min<int64_t>(n, static_cast<int64_t>(size) - pos)) return false;
                pos += skipped;
                break;
            }
        }
    }
    return true;
}

struct TextStep {
    int64_t result;
    std::string bytes;
    GEncoding* encoding;
};

// Runs the reading operations that data picks on a text reader over source.
inline std::vector<TextStep> ReadText(GBufferedInStream& source, GEncoding* encoding, const uint8_t* data,
                                      size_t size) {
    std::vector<TextStep> steps;
    GBin2TextStream reader(source, encoding);
    for (size_t i = 0; i < size && i < 64; ++i) {
        GString out;
        int64_t result = 0;
        switch (data[size - 1 - i] % 7) {
            case 0:
                result = reader.ReadWord(out);
                break;
            case 1:
                result = reader.ReadToLineEnd(out);
                break;
            case 2:
                result = reader.ReadQuoted(out);
                break;
            case 3:
                result = reader.SkipWhiteSpace(data[i] & 1);
                break;
            case 4:
                result = reader.ReadChars(1 + data[i] % 300, out);
                break;
            case 5:
                result = reader.ReadUntil(GString(",;"), out);
                break;
            default:
                result = reader.ReadUntilAnyOf(GBuffer(" \n\""), out);
                break;
        }
        steps.push_back({result, BytesOf(out.GetBuffer()), out.GetEncodingRef()});
    }
    return steps;
}

inline bool FuzzTextStreams(const uint8_t* data, size_t size) {
    GBuffer input(data, static_cast<int>(size));
    {
        GMemoryInStream memory(input);
        if (!FollowsThePositionModel(memory, data, size, true)) return false;
    }
    {
        // A decorator that holds the whole input in one chunk keeps all of it.
        GBufferedInStreamDecorator whole(std::make_unique<GMemoryInStream>(input),
                                         static_cast<int32_t>(size) + 1);
        if (!FollowsThePositionModel(whole, data, size, true)) return false;
        GBufferedInStreamDecorator small(std::make_unique<GMemoryInStream>(input),
                                         size > 0 ? 1 + data[0] % 13 : 1);
        if (!FollowsThePositionModel(small, data, size, false)) return false;
    }
    // The text reader gives the same over memory as over a decorator that
    // keeps the history it puts back into (two chunks of at least 512 bytes).
    GEncoding* encodings[] = {nullptr, GEncoding::GetASCII(), GEncoding::GetUTF8(), GEncoding::GetUnicode()};
    GEncoding* encoding = encodings[size > 1 ? data[1] % 4 : 0];
    GMemoryInStream memory(input);
    std::vector<TextStep> direct = ReadText(memory, encoding, data, size);
    const int32_t chunks[] = {512, 513, 700, 1024, 4096};
    GBufferedInStreamDecorator decorated(std::make_unique<GMemoryInStream>(input),
                                         chunks[size > 2 ? data[2] % 5 : 0]);
    std::vector<TextStep> buffered = ReadText(decorated, encoding, data, size);
    if (direct.size() != buffered.size()) return false;
    for (size_t i = 0; i < direct.size(); ++i) {
        if (direct[i].result != buffered[i].result || direct[i].bytes != buffered[i].bytes ||
            direct[i].encoding != buffered[i].encoding)
            return false;
    }
    return true;
}

// Number and escape conversions.

// The platform line end, and line ends as the escapes read them back: CR,
// LF, CR LF and LF CR are one line end each.
inline std::string WithPlatformLineEnds(const std::string& text) {
    std::string lineEnd = (GLineEndHasCR() ? std::string("\r") : "") + (GLineEndHasLF() ? "\n" : "");
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
            out += lineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

// 0x80 and 0xA5 introduce escapes when read but are not escaped when
// written, so such a byte before an escaped letter, or before a character
// that is written as an escape, has no written form of its own.
inline bool IsBareFollower(uint16_t unit) {
    return unit != 0 && unit < 0x80 && std::strchr("\"'\\nt\t\r\n", unit);
}

inline bool HasBareIntroducer(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '\\' && GIsEscapeIntroducer(c) && IsBareFollower(static_cast<unsigned char>(text[i + 1])))
            return true;
    }
    return false;
}

// Value of a Roman numeral, read independently of the writer.
inline long RomanValue(const std::string& text) {
    auto digit = [](char c) -> long {
        switch (c) {
            case 'i':
                return 1;
            case 'v':
                return 5;
            case 'x':
                return 10;
            case 'l':
                return 50;
            case 'c':
                return 100;
            case 'd':
                return 500;
            case 'm':
                return 1000;
            default:
                return -1000000000L;
        }
    };
    long total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        long v = digit(text[i]);
        if (i + 1 < text.size() && digit(text[i + 1]) > v)
            total -= v;
        else
            total += v;
    }
    return total;
}

inline bool JoinedPartsSplitBack(const GArray<GBuffer>& parts) {
    GBuffer joined;
    GJoinEscaped(parts, joined);
    GArray<GBuffer> split;
    GSplitEscaped(joined, split);
    if (split.GetCount() != parts.GetCount()) return false;
    for (int i = 0; i < parts.GetCount(); ++i) {
        if (!(split[i] == parts[i])) return false;
    }
    return true;
}

inline bool IsNumberByStrtod(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

inline bool FuzzConversions(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Escapes read back, line ends as the platform's.
    if (!HasBareIntroducer(text)) {
        GBuffer b = BufferOf(text);
        GEscapeText(b);
        GBuffer escaped = b;
        GUnescapeText(b);
        if (BytesOf(b) != WithPlatformLineEnds(text)) return false;
        GEscapeText(b);
        if (!(b == escaped)) return false;
    }
    // Escaped lists: the parts split at zero bytes come back.
    GArray<GBuffer> parts;
    if (size > 0) {
        for (const std::string& part : SplitAt(text, '\0')) parts.Append(BufferOf(part));
    }
    if (!JoinedPartsSplitBack(parts)) return false;
    // Whatever text is split, joining its parts and splitting again agrees.
    GArray<GBuffer> read;
    GSplitEscaped(BufferOf(text), read);
    if (!JoinedPartsSplitBack(read)) return false;
    // The number syntax is what strtod reads whole, over its characters.
    if (text.find('\0') == std::string::npos && GIsNumberSyntax(BufferOf(text)) != IsNumberByStrtod(text))
        return false;
    // Roman numerals.
    int n = size >= 2 ? (data[0] << 8 | data[1]) % 5000 : static_cast<int>(size);
    std::string lower = BytesOf(GRomanLowercase(n));
    std::string upper = BytesOf(GRomanUppercase(n));
    std::string lowered = upper;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered != lower || (n <= 0 ? !lower.empty() : RomanValue(lower) != n)) return false;
    // Numbers written as text read back.
    if (size >= 8) {
        double x;
        std::memcpy(&x, data, sizeof x);
        if (std::isfinite(x)) {
            GBuffer number;
            number.SetNumber(x);
            double y = number.ToDouble();
            if (!(std::fabs(y - x) <= 1e-12 * std::fabs(x) + 1e-15)) return false;
            for (const char* format : {"%a", "%A", "%.17g", "%.17e"}) {
                GBuffer formatted;
                formatted.Format(GBuffer(format), x);
                if (std::strtod(formatted.GetCString(), nullptr) != x) return false;
            }
            GBuffer fixed;
            fixed.Format(GBuffer("%f"), x);
            char plain[400];
            std::snprintf(plain, sizeof plain, "%f", x);
            if (std::strtod(fixed.GetCString(), nullptr) != std::strtod(plain, nullptr)) return false;
            int64_t whole;
            std::memcpy(&whole, data, sizeof whole);
            if (GString(static_cast<long long>(whole)).ToInteger() != whole) return false;
        }
    }
    return true;
}

// String formatting and utilities.

inline GString UTF16Of(const GBuffer& units, bool keep) {
    return GString(units, GEncoding::GetUnicode(), keep);
}

inline bool SameText(const GString& a, const GString& b) {
    return a == b && b == a && !(a != b) && !(a < b) && !(a > b) && a.Hash() == b.Hash();
}

inline bool FuzzStrings(const uint8_t* data, size_t size) {
    GBuffer bytes(data, static_cast<int>(size));
    std::vector<GString> forms;
    // Texts built every way from the same UTF-8 are one text.
    if (GEncoding::GetUTF8()->IsValid(bytes)) {
        GString converted(bytes, GEncoding::GetUTF8(), false);
        forms.push_back(converted);
        forms.push_back(GString(bytes, GEncoding::GetUTF8(), true));
        forms.push_back(UTF16Of(converted.GetBuffer(), true));
    }
    // And UTF-16 units kept as they are and composed.
    GBuffer units(data, static_cast<int>(size & ~size_t(1)));
    std::vector<GString> wide = {UTF16Of(units, false), UTF16Of(units, true)};
    for (const std::vector<GString>* group : {&forms, &wide}) {
        for (const GString& a : *group) {
            for (const GString& b : *group) {
                if (!SameText(a, b)) return false;
            }
            // The cipher carries UTF-8: only text that UTF-8 holds comes back.
            GBuffer utf8;
            if (a.ConvertTo(utf8, GEncoding::GetUTF8()) == GEncoding::kConverted &&
                !SameText(GString::DecipherFromHex(GString::EncipherToHex(a)), a))
                return false;
        }
    }
    const GString& s = wide[0];
    // Splitting at a unit the text does not hold gives back its parts.
    if (size >= 2) {
        uint16_t separator;
        std::memcpy(&separator, data, 2);
        GString sep = UTF16Of(GBuffer(&separator, 2), false);
        GArray<GString> parts;
        GString::Split(s, sep, parts, true);
        GString joined;
        GString::Join(parts, sep, joined);
        if (!SameText(joined, s) && !(s.IsEmpty() && joined.IsEmpty())) return false;
    }
    // Trimming twice trims nothing more, from either side first.
    GString left(s), right(s);
    GString::TrimRight(GString::TrimLeft(left));
    GString::TrimLeft(GString::TrimRight(right));
    GString again(left);
    GString::TrimLeft(GString::TrimRight(again));
    if (!SameText(left, right) && !(left.IsEmpty() && right.IsEmpty())) return false;
    if (!SameText(again, left) && !(again.IsEmpty() && left.IsEmpty())) return false;
    // Escaped text reads back, line ends as the platform's.
    GString escaped(s);
    GString::Escape(escaped);
    GString unescaped(escaped);
    GString::Unescape(unescaped);
    GString reescaped(unescaped);
    GString::Escape(reescaped);
    bool bare = false;
    const GBuffer composed = s.ToBuffer(GEncoding::GetUnicode());
    for (int i = 0; i + 1 < composed.GetLength() / 2; ++i) {
        uint16_t u, v;
        std::memcpy(&u, composed.GetData() + 2 * i, 2);
        std::memcpy(&v, composed.GetData() + 2 * i + 2, 2);
        if ((u == 0x80 || u == 0xA5) && IsBareFollower(v)) bare = true;
    }
    if (!bare && !SameText(reescaped, escaped) && !(reescaped.IsEmpty() && escaped.IsEmpty())) return false;
    // Formatting without arguments, or with each numbered placeholder as its
    // own argument, changes nothing.
    GString formatted(s);
    formatted.Format(static_cast<const GString*>(nullptr));
    if (!SameText(formatted, s) && !(formatted.IsEmpty() && s.IsEmpty())) return false;
    GString probe(s);
    if (probe.Find(GString("%s")) < 0) {
        std::vector<GString> own;
        for (int k = 1; k <= 9; ++k) own.push_back(GString(("%" + std::to_string(k)).c_str()));
        GArray<const GString*> args;
        for (const GString& a : own) args.Append(&a);
        GString numbered(s);
        numbered.Format(args);
        if (!SameText(numbered, s) && !(numbered.IsEmpty() && s.IsEmpty())) return false;
    }
    // Case mapping is idempotent; natural order is irreflexive.
    GString lower(s);
    lower.ToLower();
    GString lowerAgain(lower);
    lowerAgain.ToLower();
    if (!SameText(lower, lowerAgain)) return false;
    if (GString::NaturalLess(s, s)) return false;
    // A format text with one floating conversion either formats or is
    // refused with 40017, never more than the area holds.
    if (size >= 8) {
        double x;
        std::memcpy(&x, data, sizeof x);
        GBuffer format(data + 8, static_cast<int>(size - 8));
        try {
            GBuffer out;
            out.Format(format, x);
            if (out.GetLength() > 1023) return false;
        } catch (const GException& e) {
            if (e.GetCode() != 40017) return false;
        }
    }
    return true;
}

}  // namespace vandrelfuzz
