#include "base/core/GflFlavorData.h"

#include "base/core/GDateValue.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"

namespace {

constexpr int32_t kLibraryFileFolder = -6;

GflFlavorData* gInstance = nullptr;

GString Ascii(const GBuffer& bytes) { return GString(bytes, GEncoding::GetASCII(), true); }

void AppendNumber(GString& out, int32_t value) { out += GString(value); }

}  // namespace

GflFlavorData::GflFlavorData(GBuffer text1, GBuffer text2, GBuffer text3, GBuffer text4, GBuffer text5,
                             int32_t major, int32_t minor, int32_t type, int32_t preRelease, int32_t build,
                             int32_t flag, GString extra)
    : applicationName(std::move(text1)),
      productName(std::move(text2)),
      productText3(std::move(text3)),
      productText4(std::move(text4)),
      productCode(std::move(text5)),
      majorVersion(major),
      minorVersion(minor),
      buildType(type),
      preReleaseNumber(preRelease),
      buildNumber(build),
      extraText(std::move(extra)),
      flavorFlag(flag) {
    // Virtual calls would reach this class only: publish the base texts; a
    // derived class republishes its own version text when it is made.
    Publish(false);
}

GflFlavorData::~GflFlavorData() {
    GString name;
    GflFlavorData::GetApplicationName(name);
    // Only with a string-files preference file beside the application.
    GStringFileManager::DumpStringsFromRun(name);
}

void GflFlavorData::GetBuildDate(GString& out) const { out = GString(__DATE__ " " __TIME__); }

void GflFlavorData::GetApplicationDate(GDateValue& date) const {
    GPathName library = GFileSystem::GetSpecialFolder(kLibraryFileFolder);
    GFileSystem::GetModificationDate(library, date);
    GDateValue created;
    GFileSystem::GetCreationDate(library, created);
    if (date.Compare(created) == -1) date = created;
}

void GflFlavorData::BaseVersionString(GString& out) const {
    out = GString();
    if (majorVersion <= 9) out = GString("0");
    AppendNumber(out, majorVersion);
    int32_t m = minorVersion;
    if (m % 100 != 0) {
        out += GString(".");
        AppendNumber(out, m / 100);
        out += GString(".");
        AppendNumber(out, (m % 100) / 10);
        out += GString(".");
        AppendNumber(out, m % 10);
    } else if (m >= 100) {
        out += GString(".");
        if (m <= 999) out += GString("0");
        AppendNumber(out, m / 100);
    }
    switch (GflFlavorData::GetBuildType()) {
        case kAlpha:
            out += GString(" Alpha ");
            AppendNumber(out, preReleaseNumber);
            break;
        case kBeta:
            out += GString(" Beta ");
            AppendNumber(out, preReleaseNumber);
            break;
        case kReleaseCandidate:
            out += GString(" RC ");
            AppendNumber(out, preReleaseNumber);
            break;
        case kPreRelease:
            out += GString(" Pre-release");
            break;
        default:
            break;
    }
}

void GflFlavorData::GetVersionString(GString& out) const { BaseVersionString(out); }

void GflFlavorData::GetVersionBuildString(GString& out) const {
    GetVersionString(out);
    out += GString(" Build ");
    AppendNumber(out, buildNumber);
}

void GflFlavorData::GetApplicationName(GString& out) const { out = Ascii(applicationName); }
void GflFlavorData::GetProductName(GString& out) const { out = Ascii(productName); }
void GflFlavorData::GetProductText3(GString& out) const { out = Ascii(productText3); }
void GflFlavorData::GetProductText3Buffer(GBuffer& out) const { out = productText3; }
void GflFlavorData::GetProductCode(GString& out) const { out = Ascii(productCode); }

void GflFlavorData::SetProductCode(GBuffer& code) {
    productCode.Swap(code);
    PublishStrings();
}

void GflFlavorData::PublishStrings() { Publish(true); }

void GflFlavorData::Publish(bool virtualVersion) {
    GStringTable* table = GStringFileManager::GetLanguageTable(GString("Neutral"));
    if (!table) return;
    GString text;
    auto put = [table](int32_t id, const GString& value) {
        GStringFileManager::SetString(table, id, value, nullptr);
    };
    GetApplicationName(text);
    put(kApplicationNameId, text);
    GetProductText3(text);
    put(kProductText3Id, text);
    put(kProductText4Id, GString(productText4, GEncoding::GetUTF8(), true));
    GetProductCode(text);
    put(kProductCodeId, text);
    put(kMajorVersionId, GString(GetMajorVersion()));
    put(kMinorVersionId, GString(GetMinorVersion() / 100));
    if (virtualVersion) {
        GetVersionString(text);
    } else {
        BaseVersionString(text);
    }
    put(kVersionStringId, text);
    put(kExtraTextId, extraText);
    GString code;
    GetProductCode(code);
    GStringFileManager::SetFilePrefix(code);
}

GflFlavorData* GflFlavorData::GetInstance() { return gInstance; }

void GflFlavorData::SetInstance(GflFlavorData* record) {
    delete gInstance;
    gInstance = record;
}
