#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/branding/GabBranding.h"

// The product's branding record: the name and the two picture paths given
// at start-up, and the notices text shipped beside the application.
class VANDREL_EXPORT GQMMarloxBranding : public GabBranding {
public:
    GQMMarloxBranding(QString name, GBuffer aboutPicturePath, GBuffer splashScreenPath);
    ~GQMMarloxBranding() override;

    GBuffer GetAboutPicturePath() override;
    // "Resources/Licenses/TextInSoftware.txt" in the folder above the
    // application's executable folder, read as UTF-8; empty when missing.
    GBuffer GetCreditsText() override;
    GBuffer GetSplashScreenPath() override;

    const QString& GetBrandingName() const { return brandingName; }

private:
    QString brandingName;
    GBuffer aboutPicturePath;
    GBuffer splashScreenPath;
};
