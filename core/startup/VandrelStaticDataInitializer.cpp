#include "core/startup/VandrelStaticDataInitializer.h"

#include <exempi/xmp.h>
#include <libxml/xmlversion.h>

#include <QFileInfo>

#include "base/core/GException.h"
#include "base/filehandler/FileHandler.h"
#include "base/filehandler/ILogInterface.h"
#include "base/filehandler/PcExchange.h"
#include "base/startup/GBaseLib.h"
#include "certification/workflow/GpwtCore.h"
#include "core/runtime/FlavorAndBranding.h"
#include "core/runtime/ScriptPackageValue.h"
#include "core/startup/BaseLibraryStart.h"
#include "pdf/document/GOLib.h"

namespace {

// The XML parser version the library is written for (2.11.2). Older ones
// only warn.
constexpr int kXmlParserVersion = 21102;

}  // namespace

VandrelStaticDataInitializer::VandrelStaticDataInitializer(
    const QString& text1, const QString& text2, const QString& text3, const QString& text4,
    const QString& text5, const QString& aboutPicturePath, const QString& splashScreenPath, int majorVersion,
    int minorVersion, int buildNumber, int buildType, int preReleaseNumber, const QString& brandingName,
    const QString& versionText, const QString&, const QString& tempFolderName) {
    try {
        StartBaseLibraryWithTempFolder(PrivateTempFolderName(tempFolderName));
        GOLib::Initialize();
    } catch (const GException&) {
        // A partly started library goes on; nothing is reported.
    }
    xmlCheckVersion(kXmlParserVersion);
    initializeFlavorAndBranding(text1, text2, text3, text4, text5, aboutPicturePath, splashScreenPath,
                                majorVersion, minorVersion, buildNumber, buildType, preReleaseNumber,
                                brandingName, versionText);
    GpwtCore::Initialize();
    PrepareScriptPackageValue();
    // The toolkit's core and its file handlers start together; a failure
    // leaves both stopped.
    xmp_init();
}

VandrelStaticDataInitializer::~VandrelStaticDataInitializer() {
    xmp_terminate();
    GpwtCore::Terminate();
    finalizeFlavorAndBranding();
    GOLib::Terminate();
    GBaseLib::Terminate();
}

void VandrelStaticDataInitializer::initializeBasicQt(const QString& path, Orvanta::ILogInterface* logger) {
    Orvanta::FileHandler::GetInstance();
    if (Orvanta::ILogInterface::globalLogger() != nullptr) {
        logger->log(Orvanta::ILogInterface::Warning,
                    QStringLiteral("BasicQt global logger is already initialized"), QString());
    } else {
        Orvanta::ILogInterface::setGlobalLogger(logger);
    }
    if (Orvanta::PcExchange::instance != nullptr || path.isEmpty()) {
        logger->log(Orvanta::ILogInterface::Warning,
                    QStringLiteral("Mac file type correspondence table is already initialized"), QString());
    } else if (QFileInfo::exists(path)) {
        Orvanta::PcExchange::initialize(path);
    } else {
        logger->log(
            Orvanta::ILogInterface::Error,
            QStringLiteral("Cannot initialize Mac file type correspondence table: invalid file path '%1'"),
            path);
    }
}

void VandrelStaticDataInitializer::finalizeBasicQt() {
    Orvanta::PcExchange::release();
    Orvanta::ILogInterface::resetGlobalLogger();
}

bool VandrelStaticDataInitializer::initializeBasicFramework(const QString& tempFolderName) {
    return StartBaseLibraryWithTempFolder(PrivateTempFolderName(tempFolderName));
}

void VandrelStaticDataInitializer::finalizeBasicFramework() { GBaseLib::Terminate(); }
