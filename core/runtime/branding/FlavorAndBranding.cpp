#include "core/runtime/branding/FlavorAndBranding.h"

#include <memory>

#include "base/filehandler/GQt.h"
#include "core/runtime/branding/GQMMarloxBranding.h"
#include "core/runtime/branding/GQMMarloxFlavorData.h"

void initializeFlavorAndBranding(const QString& text1, const QString& text2, const QString& text3,
                                 const QString& text4, const QString& text5, const QString& aboutPicturePath,
                                 const QString& splashScreenPath, int major, int minor, int buildNumber,
                                 int buildType, int preReleaseNumber, const QString& brandingName,
                                 const QString& versionText) {
    // The pre-release number comes before the build number here.
    GflFlavorData::SetInstance(new GQMMarloxFlavorData(text1, text2, text3, text4, text5, major, minor * 100,
                                                       buildType, preReleaseNumber, buildNumber,
                                                       versionText));
    GabBranding::SetInstance(std::make_shared<GQMMarloxBranding>(
        brandingName, GQt::ToGBuffer(aboutPicturePath), GQt::ToGBuffer(splashScreenPath)));
}

void finalizeFlavorAndBranding() {
    GabBranding::SetInstance(nullptr);
    GflFlavorData::SetInstance(nullptr);
}
