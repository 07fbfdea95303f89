#include "core/fields/BasicScriptPackageWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <optional>

#include "core/fields/StringCipher.h"
#include "core/fields/ZipHelper.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/platform/ScriptPackageValue.h"
#include "core/xml/BoundedXml.h"

namespace MarloxSupportCommon {

namespace {

const QString kManifestFile = QStringLiteral("manifest.xml");
const QString kDeclarationFile = QStringLiteral("ScriptDeclarationFile");
const QString kIconFile = QStringLiteral("ScriptIconFile");
const QString kOutsideFolder = QStringLiteral("the script manifest names a path outside the package folder");

QString Translated(const char* text) { return QCoreApplication::translate("Logging", text); }

}  // namespace

BasicScriptPackageWrapper::BasicScriptPackageWrapper()
    : manifest(std::make_unique<ScriptPackageManifest>()) {}

BasicScriptPackageWrapper::~BasicScriptPackageWrapper() = default;

bool BasicScriptPackageWrapper::extractPackage(const QString& packagePath, const QString& resultFolder) {
    if (packagePath.isEmpty()) {
        error = QStringLiteral("empty path to the script");
        return false;
    }
    if (!QFileInfo::exists(packagePath)) {
        error = QStringLiteral("script does not exist");
        return false;
    }
    if (resultFolder.isEmpty()) {
        error = QStringLiteral("empty path to the result folder");
        return false;
    }
    if (!QFileInfo(resultFolder).isDir()) {
        error = QStringLiteral("result folder does not exist");
        return false;
    }
    packageFolder = resultFolder;
    static const QRegularExpression topLevel(QStringLiteral("^[^/]+$"));
    if (ZipHelper::ExtractFiles(packagePath, packageFolder, topLevel, std::nullopt, 0)) return true;
    if (ZipHelper::ExtractFiles(packagePath, packageFolder, ScriptPackageValue(), false, 0)) return true;
    error = QStringLiteral("cannot unpack the script package");
    return false;
}

bool BasicScriptPackageWrapper::isValid() const { return valid; }

bool BasicScriptPackageWrapper::ValidatePackage() {
    valid = false;
    if (packageFolder.isEmpty()) {
        error = QStringLiteral("the folder path is empty");
        return false;
    }
    const QString manifestPath = QDir(packageFolder).filePath(kManifestFile);
    if (!QFileInfo(manifestPath).isFile()) {
        error = QStringLiteral("the script manifest does not exist");
        return false;
    }
    manifest = std::make_unique<ScriptPackageManifest>(manifestPath, false);
    if (!manifest->valid) {
        error = manifest->error;
        return false;
    }
    const QString declaration = GetElementTextByTagName(manifest->document, kDeclarationFile);
    if (declaration.isEmpty()) {
        error = QStringLiteral("The script declaration is not defined");
        return false;
    }
    QString path;
    if (!ResolvePackagePath(declaration, path)) return false;
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("the script declaration does not exist");
        return false;
    }
    const QString icon = GetElementTextByTagName(manifest->document, kIconFile);
    if (!icon.isEmpty()) {
        if (!ResolvePackagePath(icon, path)) return false;
        if (!QFileInfo(path).isFile()) {
            error = QStringLiteral("the script icon does not exist");
            return false;
        }
    }
    valid = true;
    return true;
}

QString BasicScriptPackageWrapper::getErrorText() const {
    return error.isEmpty() ? QStringLiteral("unknown error") : error;
}

bool BasicScriptPackageWrapper::ResolvePackagePath(const QString& relative, QString& absolute) const {
    absolute.clear();
    const QStringList parts = relative.split(u'/');
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || parts.contains(QStringLiteral("..")) ||
        relative.contains(QChar(u'\0'))) {
        error = kOutsideFolder;
        return false;
    }
    const QString folder = QFileInfo(packageFolder).absoluteFilePath();
    const QString path = QDir::cleanPath(folder + u'/' + relative);
    const QFileInfo item(path);
    if (item.exists() || item.isSymLink()) {
        // Links may point anywhere: what counts is where the item really is.
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        const QString realItem = item.canonicalFilePath();
        if (realFolder.isEmpty() || realItem.isEmpty() || !realItem.startsWith(realFolder + u'/')) {
            error = kOutsideFolder;
            return false;
        }
    }
    absolute = path;
    return true;
}

QString BasicScriptPackageWrapper::getDeclarationPart(const QString& section, bool* ok) const {
    if (ok) *ok = false;
    if (!isValid()) return QString();
    const QString name = GetElementTextByTagName(manifest->document, kDeclarationFile);
    if (name.isEmpty()) {
        error = QStringLiteral("empty path to the declaration file");
        return QString();
    }
    QString path;
    if (!ResolvePackagePath(name, path)) return QString();
    QByteArray bytes;
    PBoundedFile::Status status = PBoundedFile::Status::kOk;
    BoundedFileRead::Read(path, FileBounds::kScriptPart, bytes, &status);
    if (status == PBoundedFile::Status::kMissing || status == PBoundedFile::Status::kNotRegular) {
        error = QStringLiteral("the declaration file does not exist");
        return QString();
    }
    QDomDocument document;
    if (bytes.isEmpty() || !BoundedXml::ParseDom(document, bytes, true)) {
        error = QStringLiteral("cannot parse the declaration file");
        return QString();
    }
    if (section == QLatin1String("WholeXml")) {
        if (ok) *ok = true;
        return document.toString(4);
    }
    const QDomElement root = document.documentElement();
    if (root.isNull()) {
        error = QStringLiteral("invalid root of the declaration file");
        return QString();
    }
    const QDomElement part = root.firstChildElement(section);
    QString text;
    if (!part.isNull()) {
        QTextStream stream(&text);
        part.save(stream, 0);
    } else {
        text = QLatin1String("");
    }
    if (ok) *ok = true;
    return text;
}

QString BasicScriptPackageWrapper::getDeclarationElementText(bool* ok) const {
    return getDeclarationPart(QStringLiteral("ElementFields"), ok);
}

void InitScriptPackagePassword() {
    SetScriptPackageValue(
        StringCipher::DecipherValue(StringCipher::GetSecrets().packagePassword, StringCipher::kIterations));
}

bool IsScriptInPackageFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo item(path);
    if (!item.exists() || item.size() != 0) return false;
    const QDir folder = item.absoluteDir();
    if (!QFileInfo(folder.filePath(kManifestFile)).exists()) return false;
    return folder.dirName() == item.completeBaseName();
}

bool ChangeScriptPackageType(const QString& packagePath, const QString& type, QString& error) {
    error.clear();
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/tempMarloxPackage_XXXXXX"));
    if (!temp.isValid()) {
        error = Translated("Failed to create the temp folder: '%1'").arg(temp.errorString());
        return false;
    }
    const QString folder = temp.path();
    if (!ZipHelper::ExtractFiles(packagePath, folder, std::nullopt, false, 0)) {
        error = Translated("Failed to extract the script package '%1' to the folder '%2'")
                    .arg(packagePath, folder);
        return false;
    }
    const QString manifestPath = QDir(folder).filePath(kManifestFile);
    ScriptPackageManifest manifest(manifestPath, true);
    if (!manifest.valid) {
        error = Translated("The script package manifest '%1' is invalid: %2")
                    .arg(manifestPath, Translated(manifest.error.toLatin1().constData()));
        return false;
    }
    SetElementTextByTagName(manifest.document, QStringLiteral("ScriptPackageType"), type);
    if (!manifest.write(manifestPath, true)) {
        error = Translated("Failed to write the script package manifest file '%1': %2")
                    .arg(manifestPath, Translated(manifest.error.toLatin1().constData()));
        return false;
    }
    // The new archive takes the package's place only when whole, so a
    // failure leaves the package as it was.
    if (!ZipHelper::CompressFolderContent(folder, packagePath, ZipPassword(), ZipCompressionLevel::Default,
                                          ZipCompressionMethod::Deflate, ZipHelper::Existing::kReplace)) {
        error = Translated("Failed to compress the folder '%1' content").arg(folder);
        return false;
    }
    return true;
}

}  // namespace MarloxSupportCommon
