#include "core/fields/ScriptPackageManifest.h"

#include <new>

#include "base/filehandler/WholeFileWriter.h"
#include "core/fields/StringCipher.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/xml/BoundedXml.h"

namespace MarloxSupportCommon {

namespace {

const QString kManifestRoot = QStringLiteral("Manifest");
const QString kProgramFiles = QStringLiteral("ScriptProgramFiles");
const QString kProgramFile = QStringLiteral("ScriptProgramFile");
const QString kLanguage = QStringLiteral("ScriptLanguage");
const QString kLocalizationItems = QStringLiteral("LocalizationItems");
const QString kLocalizationItem = QStringLiteral("LocalizationItem");
const QString kLocalizationCode = QStringLiteral("LocalizationCode");
const QString kEnabled = QStringLiteral("Enabled");
const QString kSign = QStringLiteral("Sign");

// The site's manifest key, deciphered for this one read or write.
QByteArray ManifestPassPhrase() {
    return StringCipher::DecipherValue(StringCipher::GetSecrets().manifestKey, StringCipher::kIterations)
        .toLatin1();
}

bool Parse(const QByteArray& bytes, QDomDocument& document) {
    return BoundedXml::ParseDom(document, bytes, true);
}

QDomElement FirstBelowRoot(const QDomDocument& document, const QString& tag) {
    const QDomElement root = document.documentElement();
    if (root.isNull()) return {};
    return root.elementsByTagName(tag).item(0).toElement();
}

QString SignAttribute(const QDomDocument& document, const QString& name) {
    const QDomElement sign = document.documentElement().firstChildElement(kSign);
    return sign.isNull() ? QString() : sign.attribute(name);
}

}  // namespace

ScriptPackageManifest::ScriptPackageManifest() : valid(true) {
    document.appendChild(document.createElement(kManifestRoot));
}

ScriptPackageManifest::ScriptPackageManifest(const QString& path, bool encodedRequested) {
    QByteArray bytes;
    PBoundedFile::Status status = PBoundedFile::Status::kOk;
    BoundedFileRead::Read(path, kMaxFileSize, bytes, &status);
    if (status == PBoundedFile::Status::kMissing || status == PBoundedFile::Status::kBadPath) {
        error = QStringLiteral("the script manifest file does not exist");
        return;
    }
    if (status == PBoundedFile::Status::kTooLarge) {
        error = QStringLiteral("the script manifest file is too large");
        return;
    }
    if (status != PBoundedFile::Status::kOk) {
        error = QStringLiteral("cannot open the script manifest file");
        return;
    }
    if (bytes.isEmpty()) {
        error = QStringLiteral("the script manifest file is empty");
        return;
    }
    try {
        bool parsed = false;
        if (!encodedRequested) parsed = Parse(bytes, document);
        if (!parsed) {
            encoded = true;
            bool ok = false;
            const QByteArray plain = StringCipher::DecryptWithPassPhrase(bytes, ManifestPassPhrase(),
                                                                         StringCipher::kIterations, &ok);
            if (!ok) {
                error = QStringLiteral("cannot decrypt script manifest file");
                return;
            }
            if (plain.isEmpty()) {
                error = QStringLiteral("the script manifest is empty");
                return;
            }
            if (!Parse(plain, document)) {
                error = QStringLiteral("cannot parse the script manifest file");
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        document = QDomDocument();
        error = QStringLiteral("out of memory reading the script manifest file");
        return;
    }
    if (document.documentElement().isNull()) {
        error = QStringLiteral("the script manifest does not contain the required element");
        return;
    }
    valid = true;
}

bool ScriptPackageManifest::write(const QString& path, bool encode) {
    Orvanta::WholeFileWriter file(path);
    if (!file.open()) {
        error = QStringLiteral("cannot open the script manifest file for writing: ") + file.errorString();
        return false;
    }
    QByteArray bytes = document.toByteArray(1);
    if (encode) {
        bool ok = false;
        bytes =
            StringCipher::EncryptWithPassPhrase(bytes, ManifestPassPhrase(), StringCipher::kIterations, &ok);
        if (!ok) {
            error = QStringLiteral("cannot encrypt the script manifest file");
            return false;
        }
    }
    if (!file.write(bytes) || !file.commit()) {
        error = QStringLiteral("cannot write the script manifest file: ") + file.errorString();
        return false;
    }
    return true;
}

QString GetElementTextByTagName(const QDomDocument& document, const QString& tag) {
    const QDomElement element = FirstBelowRoot(document, tag);
    return element.isNull() ? QString() : element.text();
}

void SetElementTextByTagName(QDomDocument& document, const QString& tag, const QString& text) {
    QDomElement element = FirstBelowRoot(document, tag);
    if (!element.isNull()) {
        element.removeChild(element.firstChild());
    } else {
        element = document.createElement(tag);
        document.documentElement().appendChild(element);
    }
    element.appendChild(document.createTextNode(text));
}

void RemoveElementByTagName(QDomDocument& document, const QString& tag) {
    QDomElement element = document.elementsByTagName(tag).item(0).toElement();
    if (!element.isNull()) element.parentNode().removeChild(element);
}

void RemovePrivateEntries(QDomDocument& document) {
    RemoveElementByTagName(document, kSign);
    RemoveElementByTagName(document, QStringLiteral("ScriptObfuscatorOptions"));
    RemoveElementByTagName(document, QStringLiteral("ScripterPassword"));
}

void SetScriptProgramFile(QDomDocument& document, const QString& path) {
    SetElementTextByTagName(document, kProgramFile, path);
}

void AddScriptProgramFile(QDomDocument& document, const QPair<QString, QString>& file) {
    QDomElement files = FirstBelowRoot(document, kProgramFiles);
    if (files.isNull()) {
        files = document.createElement(kProgramFiles);
        document.documentElement().appendChild(files);
    }
    QDomElement entry = document.createElement(kProgramFile);
    entry.setAttribute(kLanguage, file.first);
    entry.appendChild(document.createTextNode(file.second));
    files.appendChild(entry);
}

ScriptProgramFiles GetScriptProgramFiles(const QDomDocument& document) {
    ScriptProgramFiles files;
    const QDomElement holder = FirstBelowRoot(document, kProgramFiles);
    if (holder.isNull()) return files;
    const QDomNodeList entries = holder.elementsByTagName(kProgramFile);
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.item(i).toElement();
        files.append({entry.attribute(kLanguage), entry.text()});
    }
    return files;
}

LocalizationItems GetLocalizationItems(const QDomDocument& document) {
    LocalizationItems items;
    const QDomElement holder = document.documentElement().firstChildElement(kLocalizationItems);
    for (QDomElement item = holder.firstChildElement(kLocalizationItem); !item.isNull();
         item = item.nextSiblingElement(kLocalizationItem))
        items.insert(item.attribute(kLocalizationCode),
                     {item.text(), item.attribute(kEnabled) == QLatin1String("Yes")});
    return items;
}

void SetLocalizationItems(QDomDocument& document, const LocalizationItems& items) {
    QDomElement root = document.documentElement();
    QDomElement holder = root.firstChildElement(kLocalizationItems);
    if (holder.isNull()) {
        holder = document.createElement(kLocalizationItems);
        root.appendChild(holder);
    }
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QDomElement item = document.createElement(kLocalizationItem);
        item.setAttribute(kLocalizationCode, it.key());
        item.setAttribute(kEnabled, it->enabled ? QStringLiteral("Yes") : QStringLiteral("No"));
        item.appendChild(document.createTextNode(it->text));
        holder.appendChild(item);
    }
}

QString GetSignElementId(const QDomDocument& document) {
    return SignAttribute(document, QStringLiteral("ElementID"));
}

QString GetSignerUserId(const QDomDocument& document) {
    return SignAttribute(document, QStringLiteral("SignerUserID"));
}

QString GetSignerCompanyId(const QDomDocument& document) {
    return SignAttribute(document, QStringLiteral("SignerCompanyID"));
}

}  // namespace MarloxSupportCommon
