#pragma once

#include <QString>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "core/runtime/VandrelExport.h"

class QDate;

// The pictures and legal text of the product's About and splash windows.
// One record is installed process-wide behind a shared pointer; texts are
// UTF-8 bytes.
class VANDREL_EXPORT GabBranding {
public:
    GabBranding();
    virtual ~GabBranding();
    GabBranding(const GabBranding&) = delete;
    GabBranding& operator=(const GabBranding&) = delete;

    virtual GBuffer GetAboutPicturePath();
    // The branding folder of the file system, else the application's
    // resources folder.
    virtual GPathName GetBrandingFolder();
    virtual GString GetApplicationName();
    virtual GBuffer GetCreditsText();
    virtual GBuffer GetSplashScreenPath();

    // The splash picture for today: a dated variant beside it when one
    // applies, else the path as GetSplashScreenPath gives it. Chosen once.
    GBuffer GetCurrentSplashScreenPath();
    // The dated variant of the file that applies on the day, or an empty
    // text. Variants are named base_date.suffix, the date MMdd, yyyyMMdd,
    // MMdd-MMdd or yyyyMMdd-yyyyMMdd; a single date beats a range, a full
    // date a month and day, a range that starts later (then ends earlier)
    // another of its kind.
    static QString FindDatedVariant(const QString& file, const QDate& day);

    static std::shared_ptr<GabBranding> GetInstance();
    static void SetInstance(std::shared_ptr<GabBranding> branding);

private:
    GBuffer splashScreenCache;
};
