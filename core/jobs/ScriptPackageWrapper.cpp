#include "core/jobs/ScriptPackageWrapper.h"

#include <QDir>
#include <QFileInfo>

#include "core/runtime/jobfiles/TempFolder.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/platform/PlatformUtilities.h"
#include "core/runtime/services/BaseFileHandler.h"

namespace MXCore {

namespace M = MarloxSupportCommon;

namespace {

const QString kManifestFile = QStringLiteral("manifest.xml");

QString MakeFolderFor(const QString& name, const QString& parent) {
    BaseFileHandler* handler = BaseFileHandler::GetInstance();
    return handler ? handler->makeTempFolderFor(name, parent) : QString();
}

}  // namespace

ScriptPackageWrapper::ScriptPackageWrapper(const QString& path, int allowedTypes, const QString& unpackFolder)
    : cleaner(std::make_unique<FileAutoCleaner>(QList<QString>(), nullptr)),
      allowedTypes(allowedTypes),
      scriptPath(path) {
    if (path.isEmpty()) {
        error = QStringLiteral("script path is empty");
        valid = false;
        return;
    }
    const QFileInfo item(path);
    if (!item.exists()) {
        error = QStringLiteral("script does not exist");
        valid = false;
        return;
    }
    const QPair<bool, bool> format = CheckScriptFormat(path);
    if (format.first) {
        unpacked = true;
        if (!format.second) {
            valid = false;
            return;
        }
        packageFolder = item.absolutePath();
        valid = ValidatePackage();
        return;
    }
    if (item.isFile() && item.size() > 0) {
        QString folder = unpackFolder;
        if (folder.isEmpty()) {
            folder = MakeFolderFor(item.completeBaseName(), QString());
            cleaner->add(folder);
            if (folder.isEmpty()) {
                error = QStringLiteral("script folder path is empty");
                valid = false;
                return;
            }
        }
        valid = extractPackage(path, folder) && ValidatePackage();
        return;
    }
    valid = false;
    const QDir holder = item.absoluteDir();
    if (QFileInfo::exists(holder.filePath(kManifestFile)))
        error = holder.dirName() != item.completeBaseName()
                    ? QStringLiteral("the script folder name does not match the script name")
                    : QStringLiteral("the script file is invalid");
    else
        error = QStringLiteral("the manifest file does not exist");
}

ScriptPackageWrapper::~ScriptPackageWrapper() = default;

bool ScriptPackageWrapper::extractPackage(const QString& packagePath, const QString& targetFolder) {
    if (!QFileInfo(targetFolder).isDir()) {
        error = QStringLiteral("result folder does not exist");
        return false;
    }
    const QString folder = MakeFolderFor(packagePath, targetFolder);
    if (folder.isEmpty()) {
        error = QStringLiteral("script folder path is empty");
        return false;
    }
    cleaner->add(folder);
    return BasicScriptPackageWrapper::extractPackage(packagePath, folder);
}

bool ScriptPackageWrapper::ValidatePackage() {
    if (!BasicScriptPackageWrapper::ValidatePackage()) return false;
    valid = false;
    const bool currentFormat =
        !M::GetElementTextByTagName(manifest->document, QStringLiteral("ScriptPasswordProtected")).isEmpty();
    if (unpacked) {
        if (!currentFormat) {
            error = QStringLiteral("script folders are not available for legacy scripting");
            return false;
        }
        if (manifest->encoded) {
            error = QStringLiteral("the script manifest is encoded");
            return false;
        }
        packageVersion = 1;
    } else if (currentFormat) {
        if (!manifest->encoded) {
            error = QStringLiteral("the script manifest is not encoded");
            return false;
        }
        packageVersion = 1;
    } else {
        packageVersion = manifest->encoded ? 1 : 0;
    }
    if (packageVersion == 1 && (GetScriptPackageTypeEnum(getTypeOfScript()) & allowedTypes) == 0) {
        error = QStringLiteral("unexpected script type");
        return false;
    }
    const M::ScriptProgramFiles programs = M::GetScriptProgramFiles(manifest->document);
    if (programs.isEmpty()) {
        error = QStringLiteral("script program is not defined");
        return false;
    }
    for (const auto& program : programs) {
        QString path;
        if (!ResolvePackagePath(program.second, path)) return false;
        if (!QFileInfo(path).isFile()) {
            error = QStringLiteral("script program does not exist");
            return false;
        }
    }
    valid = true;
    return true;
}

QPair<bool, bool> ScriptPackageWrapper::CheckScriptFormat(const QString& path) {
    if (!M::IsScriptInPackageFolder(path) || !QFileInfo(path).isFile()) return {false, false};
    if (allowedTypes == Script) return {true, true};
    error = QStringLiteral("script folders are not allowed");
    return {true, false};
}

int ScriptPackageWrapper::GetScriptPackageTypeEnum(const QString& type) const {
    if (type == QLatin1String("Script")) return Script;
    if (type == QLatin1String("Configurator")) return Configurator;
    if (type == QLatin1String("App")) return App;
    if (type == QLatin1String("Tool")) return Tool;
    return 0;
}

QString ScriptPackageWrapper::getTypeOfScript() const {
    return M::GetElementTextByTagName(manifest->document, QStringLiteral("ScriptPackageType"));
}

QString ScriptPackageWrapper::getMarloxVersion() const {
    const QString version = M::GetElementTextByTagName(manifest->document, QStringLiteral("MarloxVersion"));
    return version.isEmpty() ? QStringLiteral("20.1") : version;
}

QByteArray ScriptPackageWrapper::GetManifestData() const { return manifest->document.toByteArray(1); }

QString ScriptPackageWrapper::getDeclarationConnectionText(bool* ok) const {
    return getDeclarationPart(QStringLiteral("ConnectionFields"), ok);
}

QString ScriptPackageWrapper::getDeclarationExtraPropertiesText(bool* ok) const {
    return getDeclarationPart(QStringLiteral("ExtraProperties"), ok);
}

QString ScriptPackageWrapper::getDeclarationAsString(bool* ok) const {
    return getDeclarationPart(QStringLiteral("WholeXml"), ok);
}

QStringList ScriptPackageWrapper::getScriptCodeFiles() const {
    QStringList files;
    if (packageFolder.isEmpty() || !QFileInfo(packageFolder).isDir()) return files;
    for (const auto& program : M::GetScriptProgramFiles(manifest->document)) {
        QString path;
        if (ResolvePackagePath(program.second, path)) files.append(path);
    }
    return files;
}

QString ScriptPackageWrapper::getLegacyScriptCode(LegacyScriptLang* language, bool* ok) const {
    if (ok) *ok = false;
    const M::ScriptProgramFiles programs = M::GetScriptProgramFiles(manifest->document);
    if (!isValid() || programs.isEmpty()) return QString();
    if (language) *language = LegacyScriptLang::JavaScript;
    QString name;
    for (const auto& program : programs)
        if (program.first == QLatin1String("JavaScript")) name = program.second;
    QString path;
    if (name.isEmpty() || !ResolvePackagePath(name, path)) return QString();
    QByteArray code;
    if (!BoundedFileRead::Read(path, FileBounds::kScriptPart, code).isEmpty()) return QString();
    // Read as text: line ends are the system's own.
    code.replace("\r\n", "\n");
    if (ok) *ok = true;
    return packageVersion == 1 ? QString::fromLatin1(code) : QString::fromUtf8(code);
}

QByteArray ScriptPackageWrapper::getIconByteArray() const {
    if (!isValid()) return {};
    const QString icon = M::GetElementTextByTagName(manifest->document, QStringLiteral("ScriptIconFile"));
    QString path;
    if (icon.isEmpty() || !ResolvePackagePath(icon, path)) return {};
    QByteArray bytes;
    BoundedFileRead::Read(path, FileBounds::kScriptPart, bytes);
    return bytes;
}

QMap<QString, QString> ScriptPackageWrapper::getQmFilePaths(bool removeUnderscores) const {
    QMap<QString, QString> paths;
    if (!isValid()) return paths;
    const QString packageName = QFileInfo(scriptPath).fileName().section(u'.', 0, 0);
    const M::LocalizationItems items = M::GetLocalizationItems(manifest->document);
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QString code = it.key();
        const QString compact = QString(code).remove(u'_');
        for (const QString& name :
             {code + QStringLiteral(".qm"), packageName + u'_' + compact + QStringLiteral(".qm")}) {
            QString path;
            // A code that would leave the package folder names no file of it.
            const QString saved = error;
            const bool inside = !code.contains(u'/') && ResolvePackagePath(name, path);
            error = saved;
            if (inside && QFileInfo(path).isFile()) {
                paths.insert(removeUnderscores ? compact : code, QFileInfo(path).absoluteFilePath());
                break;
            }
        }
    }
    return paths;
}

QMap<QString, QByteArray> ScriptPackageWrapper::getQmFiles() const {
    QMap<QString, QByteArray> files;
    const QMap<QString, QString> paths = getQmFilePaths(false);
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        QByteArray bytes;
        if (BoundedFileRead::Read(it.value(), FileBounds::kScriptPart, bytes).isEmpty())
            files.insert(it.key(), bytes);
    }
    return files;
}

}  // namespace MXCore
