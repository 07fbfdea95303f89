/*
 * Parses preset XML with libxml2, turns nodes into strings and strings into bytes a text writer
 * can take, and keeps lists of texts by language tag. Text leaves a tree through GxfXmlNodeText,
 * for element bodies and the lang attribute alike, and enters a writer through GxfXmlWritableText.
 * The shared parse options leave entity references as nodes, so the text reader follows them
 * itself under its own depth and size limits. Lookups score list entries against the wanted
 * language; the index caches positions in its list, so the two must stay in step.
 */
#include "presets/database/GxfXml.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlstring.h>

#include <cstdio>
#include <string>

#include "base/core/GDateValue.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "base/io/GStdConvert.h"
#include "base/io/GStringFileManager.h"
#include "base/platform/PBoundedFile.h"

namespace {

// What one node text may grow to through entities; the parser bounds their
// amplification already, this keeps a single call bounded all the same.
constexpr size_t kMaxNodeText = size_t{8} << 20;

GString FromUtf8(const std::string& bytes) {
    return GString(bytes.data(), static_cast<int>(bytes.size()), GEncoding::GetUTF8(), true);
}

int32_t UnitCount(const GString& text) {
    GString units(text);
    units.ToUnicode();
    return units.GetBuffer().GetLength() / 2;
}

bool HasDash(const GString& text) {
    GString copy(text);
    return copy.FindChar('-') >= 0;
}

// Walks the siblings in document order and appends their text to out, which the recursive calls
// share, so the size limit holds for the whole expansion and not for each entity. The top list has
// depth 0 and a reference is followed only below depth 16, which also ends an entity that refers
// to itself.
void AppendNodeList(xmlDocPtr doc, xmlNodePtr list, int32_t depth, std::string& out) {
    for (xmlNodePtr node = list; node && out.size() < kMaxNodeText; node = node->next) {
        switch (node->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (node->content) out.append(reinterpret_cast<const char*>(node->content));
                break;
            case XML_ENTITY_REF_NODE: {
                // Only internal entities have a text here: external ones are
                // never loaded.
                if (depth >= kGxfXmlEntityDepth || !doc) break;
                xmlEntityPtr entity = xmlGetDocEntity(doc, node->name);
                if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY)
                    AppendNodeList(doc, entity->children, depth + 1, out);
                break;
            }
            // Child elements, comments and processing instructions add nothing, not even the text
            // inside them: an element holding "a", a child element with "c", and "d" reads as
            // "ad".
            default:
                break;
        }
    }
    // The loop tests the size only before a node, so one long node can carry the text past the
    // limit; this cuts it back to exactly 8 MiB.
    if (out.size() > kMaxNodeText) out.resize(kMaxNodeText);
}

bool IsTrimmed(char c) { return (c >= 0x08 && c <= 0x0B) || c == 0x0D || c == 0x20; }

bool IsXmlChar(int c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Calls f(c, bytes, size) for each character of the text in order, with its
// UTF-8 bytes. Byte texts (UTF-8, ASCII) are walked as they are held: a byte
// that begins no well-formed UTF-8 sequence gives c = -1 with that one byte,
// and the walk goes on with the next. Other texts are walked by their UTF-16
// units, where a lone surrogate gives c = -1.
template <class F>
void WalkCharacters(const GString& text, F&& f) {
    GEncoding* encoding = text.GetEncodingRef();
    if (!encoding || text.IsEmpty()) return;
    if (encoding == GEncoding::GetUTF8() || encoding == GEncoding::GetASCII()) {
        const GBuffer& bytes = text.GetBuffer();
        const auto* at = reinterpret_cast<const unsigned char*>(bytes.GetData());
        const unsigned char* end = at + bytes.GetLength();
        while (at < end) {
            const unsigned char* start = at;
            const uint32_t c = GStdConvert::DecodeUTF8(at, end);
            if (c >= GStdConvert::kIncomplete) {
                // The decoder may have moved at before it failed, so the walk restarts one byte
                // after start. E2 82 41 thus gives -1 for E2, -1 for 82 and then the letter A, so
                // a broken sequence cannot swallow the good character after it.
                at = start + 1;
                f(-1, start, 1);
            } else {
                f(static_cast<int32_t>(c), start, static_cast<int>(at - start));
            }
        }
        return;
    }
    const GBuffer units = text.ToBuffer(GEncoding::GetUnicode());
    const int count = units.GetLength() / 2;
    const auto* unit = reinterpret_cast<const uint16_t*>(units.GetData());
    for (int i = 0; i < count; ++i) {
        uint32_t c = unit[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool paired =
                c <= 0xDBFF && i + 1 < count && unit[i + 1] >= 0xDC00 && unit[i + 1] <= 0xDFFF;
            if (!paired) {
                f(-1, nullptr, 0);
                continue;
            }
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i uses up the low
            // half, which would otherwise come round again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit[++i] - 0xDC00);
        }
        // The encoding is rebuilt here for f, which must copy the bytes during the call, as the
        // array is gone with the next round. U+20AC takes the three-byte branch and becomes E2 82
        // AC.
        unsigned char bytes[4];
        int size;
        if (c < 0x80) {
            bytes[0] = static_cast<unsigned char>(c);
            size = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            size = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            size = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            size = 4;
        }
        f(static_cast<int32_t>(c), bytes, size);
    }
}

void DropGeneric(void*, const char*, ...) {}

#if LIBXML_VERSION >= 21200
void DropStructured(void*, const xmlError*) {}
#else
void DropStructured(void*, xmlErrorPtr) {}
#endif

}  // namespace

namespace GxfXml {

const GString& GetLocalizedText(const GxfLocalizedTextList& list) {
    return FindLocalizedText(list, GStringFileManager::GetCurrentLanguage());
}

// Only the wanted code is turned into a tag; the entry's tag is taken as already in that form.
// Case is levelled on both sides first. For "enUS", an entry "en-GB" gives 6 and a plain "en" 7.
// For a German code, an untagged entry gives 5 and so beats "en-US" with 4.
int32_t ScoreLanguageTag(const GString& wantedCode, const GString& entryTag) {
    GString wantedLanguage;
    GString wantedRegion;
    SplitLanguageTag(MakeLanguageTag(wantedCode), wantedLanguage, wantedRegion);
    wantedLanguage.ToLower();
    wantedRegion.ToUpper();
    GString language;
    GString region;
    SplitLanguageTag(entryTag, language, region);
    language.ToLower();
    region.ToUpper();
    if (language == wantedLanguage) {
        if (region == wantedRegion) return 8;
        return region.IsEmpty() ? 7 : 6;
    }
    if (language == GString("en")) {
        if (region == GString("US")) return 4;
        return region.IsEmpty() ? 3 : 2;
    }
    return language.IsEmpty() ? 5 : 1;
}

// Each score is at least 1, so a list with entries always yields one of them. The reference points
// into the list, or to the static empty text, and is good only until the list changes.
const GString& FindLocalizedText(const GxfLocalizedTextList& list, const GString& language) {
    static const GString kEmpty;
    const GString* best = &kEmpty;
    int32_t bestScore = 0;
    for (const GxfLocalizedText& entry : list) {
        const int32_t score = ScoreLanguageTag(language, entry.tag);
        if (score > bestScore) {
            bestScore = score;
            best = &entry.text;
        }
    }
    return *best;
}

void PutLocalizedText(GxfLocalizedTextList& list, const GString& language, const GString& text) {
    const GString tag = MakeLanguageTag(language);
    for (GxfLocalizedText& entry : list) {
        if (entry.tag == tag) {
            entry.text = text;
            return;
        }
    }
    list.Append(GxfLocalizedText{tag, text});
}

void SetLocalizedText(GxfLocalizedTextList& list, const GString& text) {
    // The list is emptied before text is stored, so text must not be a reference to one of its own
    // entries.
    list.SetSize(0);
    PutLocalizedText(list, GStringFileManager::GetCurrentLanguage(), text);
}

void ClearLocalizedText(GxfLocalizedTextList& list) { list.SetSize(0); }

void GetElementText(xmlNodePtr element, GString& tag, GString& text) {
    tag.Clear();
    if (element && element->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
            // libxml2 keeps the prefix apart from the name, so "lang" matches xml:lang as well as
            // a plain lang, and the first one found wins. The cast holds because attributes and
            // nodes share their leading fields, and an attribute keeps its value in child text
            // nodes, which GxfXmlNodeText reads.
            if (xmlStrEqual(attribute->name, BAD_CAST "lang")) {
                tag = GxfXmlNodeText(reinterpret_cast<xmlNodePtr>(attribute), false);
                break;
            }
        }
    }
    text = GxfXmlNodeText(element, false);
}

void ReadLocalizedText(GxfLocalizedTextList& list, xmlNodePtr element) {
    GString tag;
    GString text;
    GetElementText(element, tag, text);
    PutLocalizedText(list, tag, text);
}

void WriteLocalizedText(const GxfLocalizedTextList& list, xmlTextWriterPtr writer, const char* elementName) {
    for (const GxfLocalizedText& entry : list) {
        xmlTextWriterStartElement(writer, BAD_CAST elementName);
        if (!entry.tag.IsEmpty()) {
            const GBuffer tag = GxfXmlWritableText(entry.tag);
            xmlTextWriterWriteAttribute(writer, BAD_CAST "xml:lang", BAD_CAST tag.GetCString());
        }
        GxfXmlWriteString(writer, entry.text);
        xmlTextWriterEndElement(writer);
    }
}

bool SameLocalizedTexts(const GxfLocalizedTextList& a, const GxfLocalizedTextList& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        if (a[i].tag != b[i].tag || a[i].text != b[i].text) return false;
    }
    return true;
}

// A finished tag such as "en-US" or "de" comes back unchanged, so a tag can pass through here more
// than once; PutLocalizedText relies on that for tags read from a file.
GString MakeLanguageTag(const GString& code) {
    if (UnitCount(code) == 4 && !HasDash(code)) return GStringFileManager::ToSystemLanguageCode(code);
    return code;
}

void SplitLanguageTag(const GString& tag, GString& language, GString& region) {
    GArray<GString> parts;
    GString::Split(tag, GString("-"), parts, false);
    // A tag with no parts, empty or made of dashes only, becomes the language as it stands.
    // "zh-Hans-CN" gives "zh" and "Hans"; the third part is dropped.
    language = parts.IsEmpty() ? tag : parts[0];
    region = parts.GetCount() > 1 ? parts[1] : GString();
}

}  // namespace GxfXml

// Only a pointer is kept, so the list must outlive the index. Entries already present are entered
// at once, so Put replaces their text instead of appending a second entry.
GxfLocalizedTextIndex::GxfLocalizedTextIndex(GxfLocalizedTextList& l) : list(&l) { Rebuild(); }

void GxfLocalizedTextIndex::Put(const GString& language, const GString& text) {
    const GString tag = GxfXml::MakeLanguageTag(language);
    if (const int32_t* at = positions.Find(tag)) {
        (*list)[*at].text = text;
        return;
    }
    positions.Set(tag, list->GetCount());
    list->Append(GxfLocalizedText{tag, text});
}

void GxfLocalizedTextIndex::Read(xmlNodePtr element) {
    GString tag;
    GString text;
    GxfXml::GetElementText(element, tag, text);
    Put(tag, text);
}

void GxfLocalizedTextIndex::Rebuild() {
    // Old positions could lie past the end of a shortened list, so the table starts empty. The
    // walk runs backwards so that a lower position overwrites a higher one: for tags a, b, a it
    // sets a to 2, b to 1, then a to 0.
    positions.RemoveAll();
    // The first entry of a tag is the one PutLocalizedText finds.
    for (int32_t i = list->GetCount() - 1; i >= 0; --i) positions.Set((*list)[i].tag, i);
}

GString GxfXmlNodeText(xmlNodePtr node, bool clean) {
    if (!node) return GString();
    std::string text;
    AppendNodeList(node->doc, node->children, 0, text);
    if (clean) {
        // Trimming comes before the CR and LF removal, so blanks beside a line break inside the
        // text stay: "\n a\r\n b " is cut to "a\r\n b" and ends as "a b".
        size_t first = 0;
        size_t last = text.size();
        while (first < last && IsTrimmed(text[first])) ++first;
        while (last > first && IsTrimmed(text[last - 1])) --last;
        std::string cleaned;
        cleaned.reserve(last - first);
        for (size_t i = first; i < last; ++i) {
            if (text[i] != '\n' && text[i] != '\r') cleaned.push_back(text[i]);
        }
        text.swap(cleaned);
    }
    return FromUtf8(text);
}

GString GxfXmlNodeName(xmlNodePtr node) {
    if (!node || !node->name) return GString();
    return FromUtf8(reinterpret_cast<const char*>(node->name));
}

GBuffer GxfXmlEscapeText(const GString& text) {
    GBuffer out;
    WalkCharacters(text, [&out](int32_t c, const unsigned char* bytes, int size) {
        if (c >= 0 && IsXmlChar(c)) {
            out.Append(bytes, size);
            return;
        }
        char reference[16];
        const int n = std::snprintf(reference, sizeof reference, "&#x%x;", unsigned(c >= 0 ? c : 0xFFFD));
        out.Append(reference, n);
    });
    return out;
}

GBuffer GxfXmlWritableText(const GString& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    GBuffer out;
    WalkCharacters(text, [&out](int32_t c, const unsigned char* bytes, int size) {
        if (c >= 0 && IsXmlChar(c))
            out.Append(bytes, size);
        else
            out.Append(kReplacement, 3);
    });
    return out;
}

int GxfXmlWriteString(xmlTextWriterPtr writer, const GString& text) {
    const GBuffer bytes = GxfXmlWritableText(text);
    // The writer reads up to the first zero byte. U+0000 is no XML character and has become U+FFFD
    // by now, so the text is not cut short there.
    return xmlTextWriterWriteString(writer, BAD_CAST bytes.GetCString());
}

GBuffer GxfXmlDateTime(const GDateValue& date) {
    // The fields hold the instant in UTC; the text shows it in its zone.
    int day = date.day, month = date.month, year = date.year;
    int hour = date.hour, minute = date.minute, second = date.second;
    // Works on the copies, so the date keeps its UTC fields. An instant of 2024-01-31 23:30:00 in
    // zone +01:00 is shown as 2024-02-01T00:30:00+01:00.
    GDateValue::ShiftToZone(day, month, year, hour, minute, second, date.zoneSign, date.zoneHours,
                            date.zoneMinutes);
    char text[64];
    int n;
    if (date.zoneSign == 0) {
        n = std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(year), unsigned(month),
                          unsigned(day), unsigned(hour), unsigned(minute), unsigned(second));
    } else {
        n = std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02u:%02u", unsigned(year),
                          unsigned(month), unsigned(day), unsigned(hour), unsigned(minute), unsigned(second),
                          date.zoneSign > 0 ? '+' : '-', unsigned(date.zoneHours),
                          unsigned(date.zoneMinutes));
    }
    GBuffer out;
    if (n > 0) out.Append(text, n < int(sizeof text) ? n : int(sizeof text) - 1);
    return out;
}

GBuffer GxfXmlLanguageTag(const GString& code) {
    return GStringFileManager::ToSystemLanguageCode(code).ToBuffer(GEncoding::GetASCII());
}

void GxfXmlInitParser() { xmlInitParser(); }

GxfXmlErrorSilencer::GxfXmlErrorSilencer() {
    // A thread's first touch of libxml2's per-thread handlers makes its
    // process-wide globals unless the parser was set up: two threads doing
    // that at once leak one of libxml2's mutexes. The parser's set-up takes
    // libxml2's own lock.
    xmlInitParser();
    // The current handlers are read before the setters replace them, so silencers can nest as long
    // as they end in reverse order.
    genericHandler = xmlGenericError;
    genericContext = xmlGenericErrorContext;
    structuredHandler = xmlStructuredError;
    structuredContext = xmlStructuredErrorContext;
    xmlSetGenericErrorFunc(nullptr, DropGeneric);
    xmlSetStructuredErrorFunc(nullptr, DropStructured);
}

GxfXmlErrorSilencer::~GxfXmlErrorSilencer() {
    xmlSetGenericErrorFunc(genericContext, genericHandler);
    xmlSetStructuredErrorFunc(structuredContext, structuredHandler);
}

// Entities stay references (no XML_PARSE_NOENT) and no DTD is fetched (no
// XML_PARSE_DTDLOAD), whatever libxml2's process-wide defaults say, so an
// external entity or DTD in a preset is never read.
const int kGxfXmlParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

namespace {

int ReadPreset(void* context, char* buffer, int length) {
    const int64_t got = static_cast<PBoundedFile*>(context)->Read(buffer, length);
    return got < 0 ? -1 : static_cast<int>(got);
}

// libxml2 calls this once it is done with the input. The file belongs to GxfXmlReadFile, which
// still asks for its status after the parse, so nothing is closed here and success is reported.
int KeepPresetOpen(void*) { return 0; }

}  // namespace

GxfXmlDocument GxfXmlReadFile(const GPathName& path) {
    const GBuffer native = path.GetNativeBytes();
    PBoundedFile file;
    if (file.Open(std::string_view(native.GetData(), static_cast<size_t>(native.GetLength())),
                  kGxfMaxPresetBytes) != PBoundedFile::Status::kOk)
        return nullptr;
    GxfXmlErrorSilencer silencer;
    GxfXmlDocument document(
        xmlReadIO(&ReadPreset, &KeepPresetOpen, &file, native.GetCString(), nullptr, kGxfXmlParseOptions));
    // A read that failed or passed the bound leaves no document, even where
    // the bytes before it parsed.
    if (file.GetStatus() != PBoundedFile::Status::kOk) return nullptr;
    return document;
}

GxfXmlDocument GxfXmlReadMemory(const GBuffer& bytes) {
    GxfXmlErrorSilencer silencer;
    return GxfXmlDocument(
        xmlReadMemory(bytes.GetData(), bytes.GetLength(), nullptr, nullptr, kGxfXmlParseOptions));
}
