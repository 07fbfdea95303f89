#pragma once

#include <QString>
#include <memory>

#include "base/core/VandrelExport.h"
#include "core/fields/ScriptPackageManifest.h"

namespace MarloxSupportCommon {

// The base of a script package: unpacks a package archive into a folder,
// checks the folder against its manifest and hands out the sections of the
// declaration file. Failures answer false (or a null text) and leave an
// English phrase as the error; nothing is logged or thrown. One thread at a
// time.
class VANDREL_EXPORT BasicScriptPackageWrapper {
public:
    BasicScriptPackageWrapper();
    virtual ~BasicScriptPackageWrapper();
    BasicScriptPackageWrapper(const BasicScriptPackageWrapper&) = delete;
    BasicScriptPackageWrapper& operator=(const BasicScriptPackageWrapper&) = delete;

    // The top-level entries first, without password; then the whole archive
    // with the package password.
    virtual bool extractPackage(const QString& packagePath, const QString& resultFolder);
    virtual bool isValid() const;
    // The manifest, the declaration file and the icon it names.
    virtual bool ValidatePackage();

    // The error, or "unknown error" when there is none.
    QString getErrorText() const;

    // The declaration section with the tag ("WholeXml": the whole document);
    // a null text and ok false on failure, an empty text with ok true when
    // the section is missing.
    QString getDeclarationPart(const QString& section, bool* ok) const;
    QString getDeclarationElementText(bool* ok) const;

    // The absolute path of a file the manifest names, relative to the package
    // folder; false (error set) when the name is absolute, holds "..", or the
    // existing item lies outside the folder through a link.
    bool ResolvePackagePath(const QString& relative, QString& absolute) const;

protected:
    QString packageFolder;
    mutable QString error;
    bool valid = true;
    std::unique_ptr<ScriptPackageManifest> manifest;
};

// Deciphers the site's package password into the process-wide slot with
// which protected packages are unpacked; the start-up calls it once.
VANDREL_EXPORT void InitScriptPackagePassword();

// A zero-length file named like its folder (less its last suffix), beside
// "manifest.xml": the stand-in for the package unpacked in that folder.
VANDREL_EXPORT bool IsScriptInPackageFolder(const QString& path);

// Rewrites the type recorded in a packed package's manifest. The package is
// replaced only by a whole new archive.
VANDREL_EXPORT bool ChangeScriptPackageType(const QString& packagePath, const QString& type, QString& error);

}  // namespace MarloxSupportCommon
