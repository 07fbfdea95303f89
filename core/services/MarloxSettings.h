#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include "core/fields/XmlField.h"
#include "core/runtime/VandrelExport.h"

class QIODevice;

namespace MXCore {

class MarloxSettings;

// A handle on one "Group" element of the settings document; a null element
// is a null group. Changes go to the document.
class VANDREL_EXPORT MarloxSettingsGroup {
public:
    MarloxSettingsGroup() = default;
    MarloxSettingsGroup(const QDomElement& element, const MarloxSettings* settings);

    const MarloxSettings* GetMarloxSettings() const { return mSettings; }
    // A new detached deep copy without settings.
    MarloxSettingsGroup* Clone() const;
    MarloxSettingsGroup Clone2() const;
    bool IsNull() const { return mElement.isNull(); }
    QString GetProperty(const QString& name) const;
    void SetProperty(const QString& name, const QString& value);
    // The first preference whose "QSettingsKey" is the full key.
    MarloxSupportCommon::XmlField GetField(const QString& key) const;
    QList<MarloxSupportCommon::XmlField> GetFields() const;
    bool HasField(const QString& key) const;
    // Adds a copy unless a preference has its key (then that one comes
    // back).
    MarloxSupportCommon::XmlField CreateField(const MarloxSupportCommon::XmlField& field);
    // Removes every preference with the key.
    void RemoveField(const QString& key);

private:
    friend class MarloxSettings;
    const MarloxSettings* mSettings = nullptr;
    QDomElement mElement;
};

// The server's user preferences: a "UserPreferences" document of groups and
// preferences. Copies share the document's tree; Clone copies it. A failed
// load keeps the document as it was.
class VANDREL_EXPORT MarloxSettings {
public:
    MarloxSettings();
    explicit MarloxSettings(const QDomDocument& document);
    MarloxSettings(const MarloxSettings& other);
    MarloxSettings& operator=(const MarloxSettings& other);
    virtual ~MarloxSettings();

    MarloxSettings* Clone() const;
    // Into a new tree: objects that shared the old one keep it.
    bool Load(QIODevice& device);
    // Into the current tree: every object that shares it sees the text.
    bool LoadFromString(const QString& text);
    bool Load(const QString& path);
    static MarloxSettings* Open(const QString& path);
    static MarloxSettings* OpenFromString(const QString& text);
    bool Save(const QString& path);
    QString ToXmlString() const;
    void Clear();

    MarloxSettingsGroup GetGroup(const QString& key) const;
    QList<MarloxSettingsGroup> GetGroupList() const;
    // True when NO group has the key.
    bool HasGroup(const QString& key) const;
    MarloxSettingsGroup CreateGroup(const MarloxSettingsGroup& group, bool deep);
    bool RemoveGroup(const QString& key);
    // In the group the key's first segment names, else in any group.
    MarloxSupportCommon::XmlField GetSettingsField(const QString& key) const;
    bool SetSettingsFieldValue(const QString& key, const QString& value, const QString& subtype,
                               const QString& type, bool asCData);

    QString FileName() const { return mFileName; }

private:
    bool Parse(const QByteArray* bytes, const QString* text, const QString& operation, QDomDocument& into);

    QString mFileName;
    QDomDocument mDocument;
};

}  // namespace MXCore
