#include "core/runtime/branding/GQMMarloxFlavorData.h"

#include "base/core/GBuffer.h"
#include "base/filehandler/GQt.h"
#include "base/io/GStringFileManager.h"

namespace {

constexpr int32_t kFlavorFlag = 1;

}  // namespace

GQMMarloxFlavorData::GQMMarloxFlavorData(const QString& text1, const QString& text2, const QString& text3,
                                         const QString& text4, const QString& text5, int major,
                                         int minorTimes100, int buildType, int preReleaseNumber,
                                         int buildNumber, const QString& version)
    : GflFlavorData(GQt::ToGBuffer(text1), GQt::ToGBuffer(text2), GQt::ToGBuffer(text3),
                    GQt::ToGBuffer(text4), GQt::ToGBuffer(text5), major, minorTimes100, buildType,
                    preReleaseNumber, buildNumber, kFlavorFlag, GString()),
      versionText(GQt::ToGStringFromQString(version)) {
    switch (buildType) {
        case kAlpha:
            versionText += GString(" Alpha ");
            break;
        case kBeta:
            versionText += GString(" Beta ");
            break;
        case kReleaseCandidate:
            versionText += GString(" RC ");
            break;
        default:
            break;
    }
    // A release (4) shows no number; any other type the number alone.
    if (buildType != 4) versionText += GString(static_cast<int32_t>(preReleaseNumber));
    if (GStringTable* table = GStringFileManager::GetLanguageTable(GString("Neutral"))) {
        GStringFileManager::SetString(table, kVersionStringId, versionText, nullptr);
    }
}

GQMMarloxFlavorData::~GQMMarloxFlavorData() = default;

void GQMMarloxFlavorData::GetVersionString(GString& out) const { out = versionText; }
