#include "core/services/MarloxSettings.h"

#include <QFileInfo>
#include <QIODevice>
#include <memory>
#include <new>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/vocabulary/XMLKey.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

namespace Key = XMLKey;
using MarloxSupportCommon::XmlField;

const QString kSubtype = QStringLiteral("Subtype");
const QString kType = QStringLiteral("Type");

QDomDocument EmptySettings() {
    QDomDocument document;
    document.appendChild(document.createElement(Key::UP_USERPREFERENCES));
    return document;
}

}  // namespace

MarloxSettingsGroup::MarloxSettingsGroup(const QDomElement& element, const MarloxSettings* settings)
    : mSettings(settings), mElement(element) {}

MarloxSettingsGroup* MarloxSettingsGroup::Clone() const { return new MarloxSettingsGroup(Clone2()); }

MarloxSettingsGroup MarloxSettingsGroup::Clone2() const {
    return MarloxSettingsGroup(mElement.cloneNode(true).toElement(), nullptr);
}

QString MarloxSettingsGroup::GetProperty(const QString& name) const { return mElement.attribute(name); }

void MarloxSettingsGroup::SetProperty(const QString& name, const QString& value) {
    mElement.setAttribute(name, value);
}

XmlField MarloxSettingsGroup::GetField(const QString& key) const {
    for (QDomElement e = mElement.firstChildElement(Key::UP_USERPREFERENCE); !e.isNull();
         e = e.nextSiblingElement(Key::UP_USERPREFERENCE))
        if (e.attribute(Key::UP_QSETTINGSKEY) == key) return XmlField(e);
    return XmlField();
}

QList<XmlField> MarloxSettingsGroup::GetFields() const {
    QList<XmlField> fields;
    for (QDomElement e = mElement.firstChildElement(Key::UP_USERPREFERENCE); !e.isNull();
         e = e.nextSiblingElement(Key::UP_USERPREFERENCE))
        fields.append(XmlField(e));
    return fields;
}

bool MarloxSettingsGroup::HasField(const QString& key) const { return !GetField(key).IsNull(); }

XmlField MarloxSettingsGroup::CreateField(const XmlField& field) {
    const XmlField existing = GetField(field.GetAttribute(Key::UP_QSETTINGSKEY));
    if (!existing.IsNull()) {
        _log_assert(QStringLiteral("Settings group already has such a field: ") + existing.GetTagName(),
                    QStringLiteral("CreateField"));
        return existing;
    }
    QDomNode copy = field.CloneElement();
    mElement.appendChild(copy);
    return XmlField(copy.toElement());
}

void MarloxSettingsGroup::RemoveField(const QString& key) {
    for (XmlField& field : GetFields())
        if (field.GetAttribute(Key::UP_QSETTINGSKEY) == key) field.RemoveFrom(mElement);
}

MarloxSettings::MarloxSettings() : mDocument(EmptySettings()) {}

MarloxSettings::MarloxSettings(const QDomDocument& document) : mDocument(document) {}

MarloxSettings::MarloxSettings(const MarloxSettings& other) : mDocument(other.mDocument) {}

MarloxSettings& MarloxSettings::operator=(const MarloxSettings& other) {
    if (this != &other) {
        mFileName = other.mFileName;
        mDocument = other.mDocument;
    }
    return *this;
}

MarloxSettings::~MarloxSettings() = default;

MarloxSettings* MarloxSettings::Clone() const {
    return new MarloxSettings(mDocument.cloneNode(true).toDocument());
}

// Parses bytes or a text into `into`; the caller's document is left alone
// unless the whole parse and the root test succeed.
bool MarloxSettings::Parse(const QByteArray* bytes, const QString* text, const QString& operation,
                           QDomDocument& into) {
    QString message;
    if (bytes ? BoundedXml::ParseDom(into, *bytes, true, &message)
              : BoundedXml::ParseDom(into, *text, true, &message)) {
        if (into.documentElement().tagName() == Key::UP_USERPREFERENCES) return true;
        _log_assert(QStringLiteral("The file is not a settings file"), operation);
        return false;
    }
    _log_assert(QStringLiteral("Parse error: ") + message, operation);
    return false;
}

bool MarloxSettings::Load(QIODevice& device) {
    QDomDocument parsed;
    try {
        // No more than a little past the bound is read from the device.
        QByteArray bytes;
        const QString reason = BoundedXml::ReadChecked(device, bytes, XmlLimits{256, FileBounds::kSettings});
        if (!reason.isEmpty()) {
            _log_assert(QStringLiteral("Parse error: ") + reason, QStringLiteral("Load"));
            return false;
        }
        if (!Parse(&bytes, nullptr, QStringLiteral("Load"), parsed)) return false;
    } catch (const std::bad_alloc&) {
        _log_assert(QStringLiteral("Out of memory loading settings"), QStringLiteral("Load"));
        return false;
    }
    mDocument = parsed;
    return true;
}

bool MarloxSettings::LoadFromString(const QString& text) {
    QDomDocument parsed;
    if (!Parse(nullptr, &text, QStringLiteral("LoadFromString"), parsed)) return false;
    // The shared tree takes the new content, so that every object on it
    // sees the text.
    BoundedXml::ParseDom(mDocument, text, true);
    return true;
}

bool MarloxSettings::Load(const QString& path) {
    if (path.isEmpty()) return false;
    QByteArray bytes;
    if (!BoundedFileRead::Read(path, FileBounds::kSettings, bytes).isEmpty()) {
        _log_assert(QStringLiteral("Failed open file: ") + path, QStringLiteral("Load"));
        return false;
    }
    QDomDocument parsed;
    try {
        // Read as text: CR LF line ends arrive as LF.
        bytes.replace("\r\n", "\n");
        if (!Parse(&bytes, nullptr, QStringLiteral("Load"), parsed)) return false;
    } catch (const std::bad_alloc&) {
        _log_assert(QStringLiteral("Out of memory loading: ") + path, QStringLiteral("Load"));
        return false;
    }
    mDocument = parsed;
    mFileName = QFileInfo(path).fileName();
    return true;
}

MarloxSettings* MarloxSettings::Open(const QString& path) {
    auto settings = std::make_unique<MarloxSettings>();
    if (!settings->Load(path)) return nullptr;
    return settings.release();
}

MarloxSettings* MarloxSettings::OpenFromString(const QString& text) {
    if (text.isEmpty()) return nullptr;
    auto settings = std::make_unique<MarloxSettings>();
    if (!settings->LoadFromString(text)) return nullptr;
    return settings.release();
}

bool MarloxSettings::Save(const QString& path) {
    if (path.isEmpty()) return false;
    return BaseFileHandler::SaveOrLog(&mDocument, path, XmlDocQtDomNode, QStringLiteral("Save"));
}

QString MarloxSettings::ToXmlString() const { return mDocument.toString(1); }

void MarloxSettings::Clear() {
    mFileName.clear();
    mDocument = EmptySettings();
}

MarloxSettingsGroup MarloxSettings::GetGroup(const QString& key) const {
    const QDomElement root = mDocument.documentElement();
    for (QDomElement e = root.firstChildElement(Key::UP_GROUP); !e.isNull();
         e = e.nextSiblingElement(Key::UP_GROUP))
        if (e.attribute(Key::UP_QSETTINGSKEY) == key) return MarloxSettingsGroup(e, this);
    return MarloxSettingsGroup();
}

QList<MarloxSettingsGroup> MarloxSettings::GetGroupList() const {
    QList<MarloxSettingsGroup> groups;
    const QDomElement root = mDocument.documentElement();
    for (QDomElement e = root.firstChildElement(Key::UP_GROUP); !e.isNull();
         e = e.nextSiblingElement(Key::UP_GROUP))
        groups.append(MarloxSettingsGroup(e, this));
    return groups;
}

bool MarloxSettings::HasGroup(const QString& key) const { return GetGroup(key).IsNull(); }

MarloxSettingsGroup MarloxSettings::CreateGroup(const MarloxSettingsGroup& group, bool deep) {
    const MarloxSettingsGroup existing = GetGroup(group.GetProperty(Key::UP_QSETTINGSKEY));
    if (!existing.IsNull()) {
        _log_debug(
            QStringLiteral("Marlox settings already contains group: ") + group.GetProperty(Key::UP_NAME),
            QStringLiteral("CreateGroup"));
        return existing;
    }
    QDomElement root = mDocument.documentElement();
    const QDomNode copy = mDocument.importNode(group.mElement, deep);
    root.appendChild(copy);
    return MarloxSettingsGroup(copy.toElement(), this);
}

bool MarloxSettings::RemoveGroup(const QString& key) {
    MarloxSettingsGroup group = GetGroup(key);
    if (group.IsNull()) {
        _log_debug(QStringLiteral("Marlox settings group does not exist: ") + key,
                   QStringLiteral("RemoveGroup"));
        return true;
    }
    mDocument.documentElement().removeChild(group.mElement);
    return true;
}

XmlField MarloxSettings::GetSettingsField(const QString& key) const {
    const qsizetype slash = key.indexOf(u'/');
    const MarloxSettingsGroup named = GetGroup(slash < 0 ? key : key.left(slash));
    if (!named.IsNull()) {
        XmlField field = named.GetField(key);
        if (!field.IsNull()) return field;
    }
    for (const MarloxSettingsGroup& group : GetGroupList()) {
        XmlField field = group.GetField(key);
        if (!field.IsNull()) return field;
    }
    return XmlField();
}

bool MarloxSettings::SetSettingsFieldValue(const QString& key, const QString& value, const QString& subtype,
                                           const QString& type, bool asCData) {
    XmlField field = GetSettingsField(key);
    if (field.IsNull()) return false;
    field.SetValue(value, asCData);
    field.SetAttribute(kSubtype, subtype);
    if (!type.isEmpty()) field.SetAttribute(kType, type);
    return true;
}

}  // namespace MXCore
