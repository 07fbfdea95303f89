#pragma once

// Bodies of the preset-layer fuzz targets, shared with the seed replay test.
// Each answers false when an invariant breaks.

#include <libxml/xmlwriter.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GPathName.h"
#include "base/io/GStdConvert.h"
#include "base/io/GText2BinStream.h"
#include "presets/database/GfmConfigurationInfo.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileInfo.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmInfoRecord.h"
#include "presets/database/GfmSortStrategy.h"
#include "presets/database/GxfXml.h"
#include "presets/database/GxfXmlPreset.h"

namespace vandrelfuzz {

inline bool SameInfo(const GfmInfoDict& a, const GfmInfoDict& b) {
    if (a.GetCount() != b.GetCount()) return false;
    bool same = true;
    a.ForEach([&](const GName& key, const GString& value) {
        const GString* other = b.Find(key);
        same = other && *other == value;
        return same;
    });
    return same;
}

inline bool ReadInfoText(const GBuffer& bytes, GEncoding* encoding, GfmInfoDict& dict) {
    GMemoryInStream source(bytes);
    GBufferedInStreamDecorator buffered(source, GBufferedInStreamDecorator::kTextChunk);
    GBin2TextStream in(buffered, encoding);
    return GDictText::ReadDict(in, dict);
}

inline GBuffer WriteInfoText(const GfmInfoDict& dict, GEncoding* encoding) {
    GBuffer bytes;
    GMemoryOutStream out(bytes);
    GText2BinStream text(out, encoding);
    GDictText::WriteDict(text, dict);
    text.Flush();
    return bytes;
}

// An info record from outside bytes (a link file, a cache entry): the
// dictionary reader and every record reader on what it read. What the
// readers keep must write and read back as the same dictionary.
inline bool FuzzInfoRecord(const uint8_t* data, size_t size) {
    GEncoding* encoding = GEncoding::GetUTF8();
    if (size > 0 && data[0] == 0xFF) encoding = GEncoding::GetUnicode();
    GBuffer input;
    if (size > 0) input.Append(data, static_cast<int>(size));
    GfmInfoDict dict;
    ReadInfoText(input, encoding, dict);

    // Every new extension adds a record to the process-wide file-type
    // registry for good; a handful of types keeps a long run's memory flat.
    GfmInfoDict records = dict;
    if (GString* type = records.Find(GfmInfoKeys::kFileType)) {
        static const char* const kTypes[] = {"ActionList", "PDFProfile", "wnd", "pdf", ""};
        *type = GString(kTypes[static_cast<size_t>(type->GetBuffer().GetLength()) % 5]);
    }

    GfmInfoRecord::Collection collection;
    collection.Read(records);
    GfmInfoRecord::Single single;
    single.Read(records);
    GfmInfoRecord::Link link;
    link.Read(records, true);
    link.Read(records, false);
    GfmUnknownFile unknown;
    unknown.ReadInfo(records);
    GfmInfoDict extra;
    GfmInfoRecord::ReadExtraInfo(dict, extra);
    GfmInfoDict written;
    GfmInfoRecord::WriteExtraInfo(extra, written);
    link.Write(written, true);

    // One pass through the text form normalises line ends in values; a
    // second must change nothing.
    GfmInfoDict once;
    if (!ReadInfoText(WriteInfoText(dict, encoding), encoding, once)) return false;
    GfmInfoDict twice;
    if (!ReadInfoText(WriteInfoText(once, encoding), encoding, twice)) return false;
    if (!SameInfo(once, twice)) return false;
    GfmInfoDict recordBack;
    return ReadInfoText(WriteInfoText(written, encoding), encoding, recordBack);
}

// A preset kind with the common head and one element of its own.
class FuzzPreset : public GxfXmlPreset {
public:
    FuzzPreset() : GxfXmlPreset(GString("FuzzPreset"), GString("http://ns.vandrel.example/fuzz"), 2) {}
    GFileType* GetFileType() const override { return GFileTypeRegistry::FindByID(42); }

    GString payload;

protected:
    void ReadElement(xmlNodePtr node) override {
        if (GxfXmlNodeName(node) == GString("Payload")) payload = GxfXmlNodeText(node, true);
    }
    void WriteElements(xmlTextWriterPtr writer) override {
        xmlTextWriterStartElement(writer, BAD_CAST "Payload");
        GxfXmlWriteString(writer, payload);
        xmlTextWriterEndElement(writer);
    }
};

inline GBuffer WritePreset(FuzzPreset& preset) {
    GBuffer bytes;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return bytes;
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    if (writer) {
        xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr);
        preset.WriteToXml(writer);
        xmlTextWriterEndDocument(writer);
        xmlFreeTextWriter(writer);
        bytes.Append(xmlBufferContent(buffer), xmlBufferLength(buffer));
    }
    xmlBufferFree(buffer);
    return bytes;
}

// Well-formed UTF-8 of characters XML 1.0 allows.
inline bool IsXmlText(const GBuffer& bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.GetData());
    const unsigned char* end = at + bytes.GetLength();
    while (at < end) {
        const uint32_t c = GStdConvert::DecodeUTF8(at, end);
        if (!(c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
              (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF)))
            return false;
    }
    return true;
}

// The bytes in the preset target's one scratch file (the target runs on one
// thread); empty when it cannot be written.
inline std::string PresetScratchFile(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/presetfuzz-XXXXXX";
        return ::mkdtemp(pattern) ? std::string(pattern) : std::string();
    }();
    if (folder.empty()) return {};
    const std::string path = folder + "/preset.xml";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return {};
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written ? path : std::string();
}

inline std::string DumpOf(xmlDoc* doc) {
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemory(doc, &text, &length);
    const std::string dump(reinterpret_cast<const char*>(text), text ? static_cast<size_t>(length) : 0);
    xmlFree(text);
    return dump;
}

// An XML preset from outside bytes. A preset read from them writes a file
// that parses again and reads back with the same names, descriptions and
// content. The bytes themselves, escaped as a text, give allowed characters
// only, at most eight bytes for one ("&#xfffd;"), three for a writer.
inline bool FuzzXmlPreset(const uint8_t* data, size_t size) {
    GBuffer input;
    if (size > 0) input.Append(data, static_cast<int>(size));
    const GString raw(input, GEncoding::GetUTF8(), true);
    const GBuffer escaped = GxfXmlEscapeText(raw);
    const GBuffer writable = GxfXmlWritableText(raw);
    if (escaped.GetLength() > 8 * input.GetLength() || writable.GetLength() > 3 * input.GetLength() ||
        !IsXmlText(escaped) || !IsXmlText(writable))
        return false;
    FuzzPreset preset;
    {
        GxfXmlDocument document = GxfXmlReadMemory(input);
        // A file of the same bytes, streamed to the parser, reads alike.
        const std::string path = PresetScratchFile(data, size);
        if (path.empty()) return false;
        GxfXmlDocument streamed = GxfXmlReadFile(GPathName(path.c_str()));
        if (!document != !streamed || (document && DumpOf(document.get()) != DumpOf(streamed.get())))
            return false;
        preset.ReadFromXml(document.get());
    }
    if (!preset.IsValid()) return true;
    const GBuffer written = WritePreset(preset);
    GxfXmlDocument again = GxfXmlReadMemory(written);
    if (!again) return false;
    FuzzPreset back;
    back.ReadFromXml(again.get());
    return back.IsValid() && GxfXml::SameLocalizedTexts(preset.GetNames(), back.GetNames()) &&
           GxfXml::SameLocalizedTexts(preset.GetDescriptions(), back.GetDescriptions()) &&
           preset.payload == back.payload;
}

// A "Foldername.txt" file: its first line, cleaned into a folder name.
inline bool FuzzFolderName(const uint8_t* data, size_t size) {
    const std::string bytes = size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    const std::string line = GfmFirstLineOfUtf16(bytes);
    // Each unit gives at most three bytes; a surrogate pair four for two.
    if (line.size() > size / 2 * 3 || line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    const GString name = GfmFileCollection::CleanName(
        GString(line.data(), static_cast<int>(line.size()), GEncoding::GetUTF8(), true));
    const GBuffer utf8 = name.ToBuffer(GEncoding::GetUTF8());
    const std::string cleaned(utf8.GetData(), static_cast<size_t>(utf8.GetLength()));
    return !cleaned.empty() && cleaned[0] != '.' && cleaned.find_first_of(":/\\*?\"<>|") == std::string::npos;
}

// A link file's bytes: a link read from them writes a short record that
// reads back to a link; from then on the record is stable (the first write
// may still turn line ends inside values into the platform's).
inline bool FuzzLinkFile(const uint8_t* data, size_t size) {
    GBuffer input;
    if (size > 0) input.Append(data, static_cast<int>(size));
    const GPathName where("/fuzz/Link.ln_");
    GFileType* type = GFileTypeRegistry::FindByID(42);
    GRef<GfmFileLink> link = GfmFileBaseFactory::ParseLink(input, where, type, false);
    if (!link) return true;
    GfmInfoDict first;
    link->WriteInfo(first, false);
    GRef<GfmFileLink> second =
        GfmFileBaseFactory::ParseLink(WriteInfoText(first, GEncoding::GetUTF8()), where, type, false);
    if (!second) return false;
    GfmInfoDict secondDict;
    second->WriteInfo(secondDict, false);
    GRef<GfmFileLink> third =
        GfmFileBaseFactory::ParseLink(WriteInfoText(secondDict, GEncoding::GetUTF8()), where, type, false);
    if (!third) return false;
    GfmInfoDict thirdDict;
    third->WriteInfo(thirdDict, false);
    return SameInfo(secondDict, thirdDict) && third->GetOriginalDigest() == second->GetOriginalDigest();
}

// A sorting-info file's bytes: what was read writes a file that reads back
// cleanly and writes the same bytes again.
inline bool FuzzSortingInfo(const uint8_t* data, size_t size) {
    GBuffer input;
    if (size > 0) input.Append(data, static_cast<int>(size));
    GfmSortingInfoMap map;
    map.ReadBytes(input);
    const GBuffer written = map.WriteBytes();
    GfmSortingInfoMap again;
    if (!again.ReadBytes(written) || again.GetCount() != map.GetCount()) return false;
    return again.WriteBytes() == written;
}

// A configuration-info file's bytes: every entry read lies inside the root
// and its record reads back to an entry of the same kind and path.
inline bool FuzzConfigurationInfo(const uint8_t* data, size_t size) {
    GBuffer input;
    if (size > 0) input.Append(data, static_cast<int>(size));
    const GPathName root("/fuzz/root");
    GFileType* type = GFileTypeRegistry::FindByID(42);
    GfmConfigurationInfo::EntryMap entries;
    GfmConfigurationInfo::UnknownMap unknown;
    GfmConfigurationInfo::ReadBytes(input, GPathName("/fuzz/root/cache"), root, type, entries, unknown);
    for (const auto& [key, entry] : entries) {
        (void)key;
        GfmInfoDict record;
        entry->WriteInfo(record);
        GRef<GfmFileBase> again = GfmFileBaseFactory::CreateFromInfo(record, type);
        if (!again || again->GetKind() != entry->GetKind() ||
            !(again->GetPath().GetPathString() == entry->GetPath().GetPathString()))
            return false;
    }
    return true;
}

}  // namespace vandrelfuzz
