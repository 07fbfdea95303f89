#include "core/runtime/branding/GQMMarloxBranding.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "base/core/GException.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"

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
    QFile file(folder + "/.." + "/Resources/Licenses/TextInSoftware.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return GBuffer();
    return GQt::ByteArrayToGBuffer(file.readAll());
}
