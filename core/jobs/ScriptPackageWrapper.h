#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/fields/BasicScriptPackageWrapper.h"
#include "core/runtime/VandrelExport.h"

namespace MXCore {

class FileAutoCleaner;

// The language of a legacy script's code.
enum class LegacyScriptLang { JavaScript = 0 };

// A scripted element's package: a package file unpacked into a folder of its
// own, or an unpacked script folder, checked against the package types the
// caller accepts; it serves the declaration, the programs, the icon and the
// translations. Folders it made go when it goes. Failures are the base's
// error phrase beside the valid flag; nothing is logged.
class VANDREL_EXPORT ScriptPackageWrapper : public MarloxSupportCommon::BasicScriptPackageWrapper {
public:
    // Bits of the accepted types.
    enum Type { Script = 1, Configurator = 2, App = 4, Tool = 8 };

    // unpackFolder empty: a new temporary folder, removed with the wrapper.
    ScriptPackageWrapper(const QString& scriptPath, int allowedTypes, const QString& unpackFolder);
    ~ScriptPackageWrapper() override;

    bool extractPackage(const QString& packagePath, const QString& targetFolder) override;
    bool ValidatePackage() override;

    // (the path names an unpacked script folder, such a folder is accepted).
    QPair<bool, bool> CheckScriptFormat(const QString& path);
    int GetScriptPackageTypeEnum(const QString& type) const;

    const QString& getScriptFilePath() const { return scriptPath; }
    bool isUnpacked() const { return unpacked; }
    int GetPackageVersion() const { return packageVersion; }
    const QString& getUnpackedScriptFolder() const { return packageFolder; }
    QString getTypeOfScript() const;
    // "20.1" when the manifest names none.
    QString getMarloxVersion() const;
    // The manifest in UTF-8, plain also when it was stored enciphered.
    QByteArray GetManifestData() const;

    QString getDeclarationConnectionText(bool* ok) const;
    QString getDeclarationExtraPropertiesText(bool* ok) const;
    QString getDeclarationAsString(bool* ok) const;

    // The programs' absolute paths in manifest order, existing or not.
    QStringList getScriptCodeFiles() const;
    // The last JavaScript program: Latin-1 in packages of the current
    // format, UTF-8 in legacy ones.
    QString getLegacyScriptCode(LegacyScriptLang* language, bool* ok) const;
    QByteArray getIconByteArray() const;
    // Translation code (without "_" when asked) to its ".qm" file.
    QMap<QString, QString> getQmFilePaths(bool removeUnderscores) const;
    QMap<QString, QByteArray> getQmFiles() const;

private:
    std::unique_ptr<FileAutoCleaner> cleaner;
    int allowedTypes;
    QString scriptPath;
    int packageVersion = 0;
    bool unpacked = false;
};

}  // namespace MXCore
