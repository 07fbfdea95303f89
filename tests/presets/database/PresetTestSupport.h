#pragma once

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GText2BinStream.h"
#include "presets/database/GfmInfoRecord.h"

namespace presettest {

inline std::string Utf8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

inline std::string Str(const GBuffer& b) {
    return std::string(b.GetData(), static_cast<size_t>(b.GetLength()));
}
inline GBuffer Buf(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }
inline GString Text(const std::string& utf8) {
    return GString(utf8.data(), static_cast<int>(utf8.size()), GEncoding::GetUTF8(), true);
}

// The "#BEGINDICT" text of a record, as a link file holds it (UTF-8).
inline std::string WriteDictText(const GfmInfoDict& dict) {
    GBuffer bytes;
    {
        GMemoryOutStream out(bytes);
        GText2BinStream text(out, GEncoding::GetUTF8());
        GDictText::WriteDict(text, dict);
        text.Flush();
    }
    return Str(bytes);
}

inline bool ReadDictText(const std::string& bytes, GfmInfoDict& dict) {
    GBuffer input = Buf(bytes);
    GMemoryInStream source(input);
    GBufferedInStreamDecorator buffered(source, GBufferedInStreamDecorator::kTextChunk);
    GBin2TextStream in(buffered, GEncoding::GetUTF8());
    return GDictText::ReadDict(in, dict);
}

inline std::string Value(const GfmInfoDict& dict, const char* key) {
    const GString* value = dict.Find(GName(key));
    return value ? Utf8(*value) : std::string("<absent>");
}

}  // namespace presettest

#include <libxml/xmlwriter.h>

#include "base/core/GException.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmFile.h"
#include "presets/database/GxfXmlPreset.h"

namespace presettest {

// A small XML preset kind: the common head plus one "Payload" element.
class TestPreset : public GxfXmlPreset {
public:
    static constexpr const char* kNamespace = "http://ns.vandrel.example/presets/test";

    TestPreset() : GxfXmlPreset(GString("TestPreset"), GString(kNamespace), 2) {}

    GFileType* GetFileType() const override { return GFileTypeRegistry::FindByID(42); }

    GString payload;
    std::string readLog;  // the local names ReadElement saw, one a line

protected:
    void ReadElement(xmlNodePtr node) override {
        const GString name = GxfXmlNodeName(node);
        readLog += Utf8(name) + "\n";
        if (name == GString("Payload")) payload = GxfXmlNodeText(node, false);
    }
    void WriteElements(xmlTextWriterPtr writer) override {
        xmlTextWriterStartElement(writer, BAD_CAST "Payload");
        GxfXmlWriteString(writer, payload);
        xmlTextWriterEndElement(writer);
    }
};

// The preset file of TestPreset, as the client template makes it.
class TestPresetFile : public GfmFile {
public:
    static inline bool failSaves = false;

    TestPresetFile(const GPathName& p, bool doNotLoad) : GfmFile(p) {
        if (!doNotLoad) preset.LoadFromFile(p);
    }
    const GfmFileProperties& GetProperties() const override { return preset; }
    GfmFileProperties& GetProperties() override { return preset; }
    bool IsValid() const override { return preset.IsValid(); }
    bool Save() override {
        if (!preset.IsValid() || failSaves) return false;
        try {
            preset.SaveToFile(path);
        } catch (const GException&) {
            return false;
        }
        preset.SetModified(false);
        return true;
    }

    TestPreset preset;
};

}  // namespace presettest
