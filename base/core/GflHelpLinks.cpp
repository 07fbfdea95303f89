#include "base/core/GflHelpLinks.h"

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GflFlavorData.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GHexDecode.h"
#include "base/io/GHexEncode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GText2BinStream.h"
#include "base/platform/PMacXSystemInfo.h"

#ifndef VANDREL_HELP_PAGE_ADDRESS
#define VANDREL_HELP_PAGE_ADDRESS "https://www.orvanta.com/help/redirect"
#endif

namespace {

const char* const kTopics[GflHelpTopics::kCount] = {
    "buynow",
    "latestversion",
    "documentation",
    "htmldocumentation",
    "productmovies",
    "profilelibrary",
    "actionlistlibrary",
    "support",
    "knowledgebase",
    "reporthelp",
    "pwarn",
    "dashboard",
    "dashboardquestions",
};

constexpr int32_t kPackLevel = 9;
constexpr int32_t kUnpackChunk = 1024;
constexpr int32_t kReadChunk = 65536;

GString Ascii(const char* text) { return GString(text, GEncoding::GetASCII(), true); }

GString Decimal(int32_t value) { return GString(value); }

const char* PlatformName(int32_t id) {
    switch (id) {
        case 0:
            return "mac";
        case 1:
            return "unix";
        case 2:
            return "win";
        default:
            return "unknown";
    }
}

// The zlib-format compression of data.
GBuffer Compress(const GBuffer& data) {
    GMemoryInStream source(data);
    GFlateEncode encoder(source, kPackLevel);
    GBuffer all;
    GBuffer chunk;
    while (encoder.Read(chunk, kReadChunk) > 0) all += chunk;
    return all;
}

}  // namespace

const char* GflHelpTopics::GetTopic(int32_t index) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kCount)) index = kDocumentation;
    return kTopics[index];
}

const char* GflHelpTopics::GetHelpPageAddress() { return VANDREL_HELP_PAGE_ADDRESS; }

GflHelpParameter GflMakeHelpParameter(const GBuffer& name, const GString& value) { return {name, value}; }

GflParameterTable GflMakeParameterMap(const GflHelpParameter* pairs, int32_t count) {
    GflParameterTable table(count);
    for (int32_t i = 0; i < count; ++i) table.Set(pairs[i].name, pairs[i].value);
    return table;
}

void GflSetParameter(GflParameterTable& table, const GBuffer& name, const GString& value) {
    table.Set(name, value);
}

bool GflGetParameter(const GflParameterTable& table, const GBuffer& name, GString& value) {
    if (table.Find(name, value)) return true;
    value = GString();
    return false;
}

void GflSetLanguageParameter(GflParameterTable& table, const GString& value) {
    table.Set(GBuffer("language"), value);
}

void GflMergeParameters(GflParameterTable& target, const GflParameterTable& source) {
    if (&target == &source) return;
    if (target.IsEmpty()) {
        target = source;
        return;
    }
    source.ForEach([&target](const GBuffer& name, const GString& value) { target.Set(name, value); });
}

bool GflPackParameters(const GflParameterTable& table, GBuffer& out) {
    out = GBuffer();
    try {
        GBuffer text;
        {
            GMemoryOutStream memory(text);
            GText2BinStream writer(memory, GEncoding::GetUnicode());
            GDictText::WriteDict(writer, table);
            writer.Flush();
        }
        GBuffer hex;
        GHexEncode::EncodeBuffer(Compress(text), hex);
        out = hex;
        return true;
    } catch (const GException&) {
        out = GBuffer();
        return false;
    }
}

bool GflUnpackParameters(GflParameterTable& table, const GBuffer& packed) {
    table.RemoveAll();
    try {
        GMemoryInStream source(packed);
        GHexDecode hex(source);
        GFlateDecode flate(hex);
        GBufferedInStreamDecorator buffered(flate, kUnpackChunk);
        GBin2TextStream text(buffered, nullptr);
        // A malformed block keeps what was read of it.
        GDictText::ReadDict(text, table);
        return true;
    } catch (const GException&) {
        table.RemoveAll();
        return false;
    }
}

GBuffer GflBuildHelpURL(const GBuffer& topic, const GflParameterTable& extra) {
    GflFlavorData* flavor = GflFlavorData::GetInstance();
    if (!flavor) throw GSimpleException(GExceptionCode::kGeneral);
    GString code;
    flavor->GetProductCode(code);
    GString language;
    GStringFileManager::GetCurrentLanguage(language);
    const GflHelpParameter product[] = {
        {GBuffer("res"), GString(topic, GEncoding::GetASCII(), true)},
        {GBuffer("pc"), code},
        {GBuffer("platform"), Ascii(PlatformName(PMacXSystemInfo::GetPlatformID()))},
        {GBuffer("hi"), Decimal(flavor->GetMajorVersion())},
        {GBuffer("lo"), Decimal(flavor->GetMinorVersion())},
        {GBuffer("flavor"), Decimal(flavor->GetBuildType())},
        {GBuffer("buildnumber"), Decimal(flavor->GetBuildNumber())},
        {GBuffer("language"), language},
    };
    GflParameterTable parameters(5);
    GflMergeParameters(parameters, GflMakeParameterMap(product, 8));
    GflMergeParameters(parameters, extra);
    GBuffer url(GflHelpTopics::GetHelpPageAddress());
    url += "?param=";
    GBuffer packed;
    if (GflPackParameters(parameters, packed)) url += packed;
    return url;
}

GString GflGetHelpURL(int32_t index) { return GflGetHelpURL(index, GString()); }

GString GflGetHelpURL(int32_t index, const GString& subtopic) {
    GflParameterTable extra;
    if (!subtopic.IsEmpty()) extra.Set(GBuffer("topic"), subtopic);
    return GString(GflBuildHelpURL(GBuffer(GflHelpTopics::GetTopic(index)), extra), GEncoding::GetASCII(),
                   true);
}
