#pragma once

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlwriter.h>

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"

class GDateValue;
class GPathName;

// One entry of a localised text: a language tag as MakeLanguageTag gives it
// (empty: no language) and the text.
struct GxfLocalizedText {
    GString tag;
    GString text;
};
using GxfLocalizedTextList = GArray<GxfLocalizedText>;

// The XML functions the presets and the variable sets share.
namespace GxfXml {

// Localised texts. Find gives the best match for a language (see
// ScoreLanguageTag; the first of equal scores wins), the empty text for an
// empty list; Get does it for the current language of the string files.
const GString& GetLocalizedText(const GxfLocalizedTextList& list);
const GString& FindLocalizedText(const GxfLocalizedTextList& list, const GString& language);
// The entry of the language's tag gets the text; else a new entry.
void PutLocalizedText(GxfLocalizedTextList& list, const GString& language, const GString& text);
// The list becomes the one entry (current language, text).
void SetLocalizedText(GxfLocalizedTextList& list, const GString& text);
void ClearLocalizedText(GxfLocalizedTextList& list);
// The element's "lang" attribute (xml:lang) and its text, put in the list.
void ReadLocalizedText(GxfLocalizedTextList& list, xmlNodePtr element);
// One element per entry, with xml:lang when the tag is not empty.
void WriteLocalizedText(const GxfLocalizedTextList& list, xmlTextWriterPtr writer, const char* elementName);
bool SameLocalizedTexts(const GxfLocalizedTextList& a, const GxfLocalizedTextList& b);
// The language tag and the text of a localised element, as
// ReadLocalizedText puts them.
void GetElementText(xmlNodePtr element, GString& tag, GString& text);

// A four-character code without '-' becomes an XML language tag ("enUS" ->
// "en-US", "zhCN" -> "zh-Hans"); anything else stays as it is.
GString MakeLanguageTag(const GString& code);
// Splits at '-' dropping empty parts: the first part, the second or empty.
void SplitLanguageTag(const GString& tag, GString& language, GString& region);
// How well an entry's tag serves the wanted language: 8 same language and
// region, 7 same language without a region, 6 same language, other region;
// English 4 (US), 3 (no region), 2 (other); 5 no language; 1 anything else.
int32_t ScoreLanguageTag(const GString& wantedCode, const GString& entryTag);

}  // namespace GxfXml

// Puts texts into one list as PutLocalizedText does, finding the entry of a
// tag through a table instead of a walk of the list, so that a file with
// many localised elements reads in linear time. The list is changed only
// through the index while it lives; Rebuild after any other change.
class GxfLocalizedTextIndex {
public:
    explicit GxfLocalizedTextIndex(GxfLocalizedTextList& list);
    GxfLocalizedTextIndex(const GxfLocalizedTextIndex&) = delete;
    GxfLocalizedTextIndex& operator=(const GxfLocalizedTextIndex&) = delete;

    void Put(const GString& language, const GString& text);
    void Read(xmlNodePtr element);
    void Rebuild();

private:
    GxfLocalizedTextList* list;
    GHashMap<GString, int32_t> positions;
};

// The text of the node's children (text, CDATA, and the replacement text of
// internal entities), as UTF-8 in a GString; empty for a null node. With
// clean, the base library's blanks go at both ends and every CR and LF
// anywhere. Entities are followed kGxfXmlEntityDepth deep at most.
GString GxfXmlNodeText(xmlNodePtr node, bool clean);
constexpr int32_t kGxfXmlEntityDepth = 16;
// The node's local name as UTF-8; empty for a null node.
GString GxfXmlNodeName(xmlNodePtr node);
// The text as UTF-8, walked character by character: a character XML 1.0
// allows is copied, any other becomes "&#x" its code point in lower-case hex
// ";" ("&#x1;"), and a byte that begins no well-formed UTF-8 sequence (or a
// lone surrogate of a UTF-16 text) becomes "&#xfffd;", the walk going on
// with the next. UTF-8 and ASCII texts are walked in the bytes they hold.
GBuffer GxfXmlEscapeText(const GString& text);
// The same walk for a text writer, which escapes markup itself: characters
// XML 1.0 does not allow and bytes that begin no UTF-8 sequence become
// U+FFFD, so that what is written always parses again.
GBuffer GxfXmlWritableText(const GString& text);
// Writes text through GxfXmlWritableText; the writer's result.
int GxfXmlWriteString(xmlTextWriterPtr writer, const GString& text);
// "2024-01-31T12:00:00", with "+01:00" or "-05:30" when the date has a zone.
GBuffer GxfXmlDateTime(const GDateValue& date);
// The XML language tag of an internal language code, as ASCII bytes.
GBuffer GxfXmlLanguageTag(const GString& code);
void GxfXmlInitParser();

// Silences libxml2's generic and structured error handlers for a scope and
// puts back the ones it found (libxml2 2.9 keeps them per thread).
class GxfXmlErrorSilencer {
public:
    GxfXmlErrorSilencer();
    ~GxfXmlErrorSilencer();
    GxfXmlErrorSilencer(const GxfXmlErrorSilencer&) = delete;
    GxfXmlErrorSilencer& operator=(const GxfXmlErrorSilencer&) = delete;

private:
    xmlGenericErrorFunc genericHandler = nullptr;
    void* genericContext = nullptr;
    xmlStructuredErrorFunc structuredHandler = nullptr;
    void* structuredContext = nullptr;
};

// Parsed documents, freed with their holder.
struct GxfXmlDocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using GxfXmlDocument = std::unique_ptr<xmlDoc, GxfXmlDocFree>;

// The parser options of every preset read: no network, no entity
// substitution, no external DTD or entity is loaded, no messages.
extern const int kGxfXmlParseOptions;
// A preset holds its settings and at most a few embedded profiles or
// pictures: some KB, a few MB at most. Larger files are not read.
constexpr int64_t kGxfMaxPresetBytes = int64_t(32) << 20;
// Parse a file or bytes with those options, errors silenced; null when the
// input does not parse. A file is streamed to the parser through the
// bounded open: null as well for one that is no regular file or larger than
// kGxfMaxPresetBytes.
GxfXmlDocument GxfXmlReadFile(const GPathName& path);
GxfXmlDocument GxfXmlReadMemory(const GBuffer& bytes);
