#include "core/startup/VandrelStaticDataInitializer.h"

#include <exempi/xmp.h>

#include <QFileInfo>
#include <QtGlobal>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/filehandler/FileHandler.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/ILogInterface.h"
#include "base/filehandler/PcExchange.h"
#include "base/startup/GBaseLib.h"
#include "certification/workflow/GpwtCore.h"
#include "core/fields/BasicScriptPackageWrapper.h"
#include "core/metadata/ImageDataPlugin.h"
#include "core/runtime/branding/FlavorAndBranding.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/platform/ScriptPackageValue.h"
#include "core/startup/BaseLibraryStart.h"
#include "core/startup/StartUpLog.h"
#include "core/startup/XmlParserCheck.h"
#include "pdf/engine/GOLib.h"

namespace {

// The steps that started, so that the stop undoes only those.
enum Started : unsigned {
    kBaseLibrary = 1u << 0,
    kPdfEngine = 1u << 1,
    kFlavorAndBranding = 1u << 2,
    kCertification = 1u << 3,
    kXmpToolkit = 1u << 4,
};

// A start step that failed: to the Qt-side logger that the host installed,
// else to the default logger of the host's installed log services, else to
// Qt's message handler.
void ReportFailure(const QString& what) {
    const QString text = "Library start-up: " + what;
    if (!LogStartUpLine(text, StartUpSeverity::kError)) qCritical("%s", qUtf8Printable(text));
}

QString MessageOf(const GException& e) { return GQt::ToQStringFromGString(e.GetFullMessageText()); }

}  // namespace

VandrelStaticDataInitializer::VandrelStaticDataInitializer(
    const QString& text1, const QString& text2, const QString& text3, const QString& text4,
    const QString& text5, const QString& aboutPicturePath, const QString& splashScreenPath, int majorVersion,
    int minorVersion, int buildNumber, int buildType, int preReleaseNumber, const QString& brandingName,
    const QString& versionText, const QString&, const QString& tempFolderName) {
    const QString folderName = PrivateTempFolderName(tempFolderName);
    try {
        const bool folderUsed = StartBaseLibraryWithTempFolder(folderName);
        started |= kBaseLibrary;
        if (!folderUsed)
            ReportFailure("the private temporary folder '" + folderName +
                          "' cannot be used; the temporary folder stays as it was");
    } catch (const GException& e) {
        ReportFailure("the base library did not start: " + MessageOf(e));
    }
    try {
        if (GOLib::Initialize())
            started |= kPdfEngine;
        else
            ReportFailure(QStringLiteral("the PDF engine did not start"));
        // The image data plug-ins start and stop with the PDF engine.
        if ((started & kPdfEngine) && !MXCore::startImageDataPlugins())
            ReportFailure(QStringLiteral("the image data plug-ins did not start"));
    } catch (const GException& e) {
        ReportFailure("the PDF engine did not start: " + MessageOf(e));
    }
    CheckXmlParserVersion();
    try {
        initializeFlavorAndBranding(text1, text2, text3, text4, text5, aboutPicturePath, splashScreenPath,
                                    majorVersion, minorVersion, buildNumber, buildType, preReleaseNumber,
                                    brandingName, versionText);
        started |= kFlavorAndBranding;
    } catch (const GException& e) {
        ReportFailure("the flavour and branding records were not made: " + MessageOf(e));
    }
    try {
        GpwtCore::Initialize();
        started |= kCertification;
    } catch (const GException& e) {
        ReportFailure("the certification core did not start: " + MessageOf(e));
    }
    PrepareScriptPackageValue();
    MarloxSupportCommon::InitScriptPackagePassword();
    // The toolkit's core and its file handlers start together; a failure
    // leaves both stopped.
    if (xmp_init())
        started |= kXmpToolkit;
    else
        ReportFailure("the XMP toolkit did not start (error " + QString::number(xmp_get_error()) + ")");
}

VandrelStaticDataInitializer::~VandrelStaticDataInitializer() {
    if (started & kXmpToolkit) xmp_terminate();
    if (started & kCertification) GpwtCore::Terminate();
    if (started & kFlavorAndBranding) finalizeFlavorAndBranding();
    if (started & kPdfEngine) {
        MXCore::stopImageDataPlugins();
        GOLib::Terminate();
    }
    if (started & kBaseLibrary) GBaseLib::Terminate();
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
