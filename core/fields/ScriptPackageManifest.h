#pragma once

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "base/core/VandrelExport.h"

namespace MarloxSupportCommon {

// The manifest of a script package ("manifest.xml"), held in memory: read
// from a plain or an enciphered file (enciphered with the site's manifest
// key), written back either way. Failures come back through valid or the
// answer of write, with the reason in error; nothing is logged.
class VANDREL_EXPORT ScriptPackageManifest {
public:
    // A new manifest: the root "Manifest" alone.
    ScriptPackageManifest();
    // Reads the file as plain XML first unless encoded is asked for, then
    // deciphered.
    ScriptPackageManifest(const QString& path, bool encoded);
    ScriptPackageManifest(const ScriptPackageManifest&) = delete;
    ScriptPackageManifest& operator=(const ScriptPackageManifest&) = delete;

    // Replaces the file only when the whole manifest is written (a link is
    // written through, a device or pipe written into).
    bool write(const QString& path, bool encode);

    QDomDocument document;
    bool valid = false;
    bool encoded = false;
    QString error;

    // Manifests larger than this are refused as they are read.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
};

struct VANDREL_EXPORT LocalizationItem {
    QString text;
    bool enabled = false;
    bool operator==(const LocalizationItem&) const = default;
};

// (language, path) of each program file, in document order.
using ScriptProgramFiles = QList<QPair<QString, QString>>;
using LocalizationItems = QMap<QString, LocalizationItem>;

// The first element with the tag below the root, at any depth; a null text
// when there is none.
VANDREL_EXPORT QString GetElementTextByTagName(const QDomDocument& document, const QString& tag);
VANDREL_EXPORT void SetElementTextByTagName(QDomDocument& document, const QString& tag, const QString& text);
VANDREL_EXPORT void RemoveElementByTagName(QDomDocument& document, const QString& tag);
// Drops the signature, the obfuscator options and the scripter's password.
VANDREL_EXPORT void RemovePrivateEntries(QDomDocument& document);
VANDREL_EXPORT void SetScriptProgramFile(QDomDocument& document, const QString& path);
VANDREL_EXPORT void AddScriptProgramFile(QDomDocument& document, const QPair<QString, QString>& file);
VANDREL_EXPORT ScriptProgramFiles GetScriptProgramFiles(const QDomDocument& document);
VANDREL_EXPORT LocalizationItems GetLocalizationItems(const QDomDocument& document);
// Appends the items; those already there stay.
VANDREL_EXPORT void SetLocalizationItems(QDomDocument& document, const LocalizationItems& items);
VANDREL_EXPORT QString GetSignElementId(const QDomDocument& document);
VANDREL_EXPORT QString GetSignerUserId(const QDomDocument& document);
VANDREL_EXPORT QString GetSignerCompanyId(const QDomDocument& document);

}  // namespace MarloxSupportCommon
