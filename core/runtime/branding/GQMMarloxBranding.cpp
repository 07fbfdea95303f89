#include "core/runtime/branding/GQMMarloxBranding.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "base/core/GException.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace {

QString ExecutableFolder() {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    try {
        return QFileInfo(GQt::PathToQString(GFileSystem::GetSpecialFolder(GFileSystem::kApplicationFolder)))
            .absolutePath();
    } catch (const GException&) {
        return QString();
    }
}

}  // namespace

GQMMarloxBranding::GQMMarloxBranding(QString name, GBuffer about, GBuffer splash)
    : brandingName(std::move(name)),
      aboutPicturePath(std::move(about)),
      splashScreenPath(std::move(splash)) {}

GQMMarloxBranding::~GQMMarloxBranding() = default;

GBuffer GQMMarloxBranding::GetAboutPicturePath() { return aboutPicturePath; }

GBuffer GQMMarloxBranding::GetSplashScreenPath() { return splashScreenPath; }

GBuffer GQMMarloxBranding::GetCreditsText() {
    QString folder = ExecutableFolder();
    if (folder.isEmpty()) return GBuffer();
    QByteArray text;
    if (!BoundedFileRead::Read(folder + "/.." + "/Resources/Licenses/TextInSoftware.txt",
                               FileBounds::kSettings, text)
             .isEmpty())
        return GBuffer();
    // Read as text: line ends are the system's own.
    text.replace("\r\n", "\n");
    return GQt::ByteArrayToGBuffer(text);
}
