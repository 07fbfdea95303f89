#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace Orvanta {
class ILogInterface;
}

// Brings the library to life for a host and takes it down again. Construct
// one before any other use of the library (then install the service
// factory) and destroy it last. The constructor starts, in this order: the
// base library with the private temporary folder, the PDF engine, the XML
// parser (its version check warns and the start goes on), the flavour and
// branding records, the certification core, the script-package value and
// the XMP toolkit; the destructor stops, in reverse, those that started. A
// step that fails is reported, with what failed, to the Qt-side logger the
// host installed (initializeBasicQt), else to the default logger of the
// host's service factory, else to Qt's message handler; the start goes on.
class VANDREL_EXPORT VandrelStaticDataInitializer {
public:
    // texts 1-5: the flavour record's texts (the first is the application
    // name); the two picture paths of the branding record; the version
    // numbers (the minor one is stored times 100); buildType a
    // GflFlavorData::BuildType value; the pre-release number shown after the
    // build-type word; the branding name; the version text; unused: no
    // effect; tempFolderName: the private temporary folder is
    // tempFolderName + "Vandrel" inside the current temporary folder (empty
    // leaves the temporary folder as it is).
    VandrelStaticDataInitializer(const QString& text1, const QString& text2, const QString& text3,
                                 const QString& text4, const QString& text5, const QString& aboutPicturePath,
                                 const QString& splashScreenPath, int majorVersion, int minorVersion,
                                 int buildNumber, int buildType, int preReleaseNumber,
                                 const QString& brandingName, const QString& versionText,
                                 const QString& unused, const QString& tempFolderName);
    ~VandrelStaticDataInitializer();
    VandrelStaticDataInitializer(const VandrelStaticDataInitializer&) = delete;
    VandrelStaticDataInitializer& operator=(const VandrelStaticDataInitializer&) = delete;

    // Installs the file handler framework's process-wide logger, kept until
    // finalizeBasicQt, and loads the Mac file-type table. What is already
    // installed stays; each refusal is a message to the given logger, which
    // must not be null.
    static void initializeBasicQt(const QString& macFileTypesPath, Orvanta::ILogInterface* logger);
    static void finalizeBasicQt();
    // The base library and the private temporary folder alone (name +
    // "Vandrel", as for the constructor). True when the base library runs
    // and the folder, if named, could be used.
    static bool initializeBasicFramework(const QString& tempFolderName);
    static void finalizeBasicFramework();

private:
    unsigned started = 0;
};
