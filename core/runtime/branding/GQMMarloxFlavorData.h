#pragma once

#include <QString>

#include "base/core/GString.h"
#include "base/core/GflFlavorData.h"
#include "core/runtime/VandrelExport.h"

// The product's flavour record: the base record with the product's own
// version text, the given text followed by the build-type word and the
// pre-release number ("13.2 Beta 3"), also published under the neutral
// string id of the version text.
class VANDREL_EXPORT GQMMarloxFlavorData : public GflFlavorData {
public:
    // minorTimes100: the minor version multiplied by 100.
    GQMMarloxFlavorData(const QString& text1, const QString& text2, const QString& text3,
                        const QString& text4, const QString& text5, int major, int minorTimes100,
                        int buildType, int preReleaseNumber, int buildNumber, const QString& versionText);
    ~GQMMarloxFlavorData() override;

    void GetVersionString(GString& out) const override;

private:
    GString versionText;
};
