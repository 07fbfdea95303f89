#pragma once

#include <QString>

// The process-wide flavour and branding records of the start-up: built from
// its arguments (texts 1 to 7, the numbers 8 to 12, texts 13 and 14) and
// removed again.
void initializeFlavorAndBranding(const QString& text1, const QString& text2, const QString& text3,
                                 const QString& text4, const QString& text5, const QString& aboutPicturePath,
                                 const QString& splashScreenPath, int major, int minor, int buildNumber,
                                 int buildType, int preReleaseNumber, const QString& brandingName,
                                 const QString& versionText);
void finalizeFlavorAndBranding();
