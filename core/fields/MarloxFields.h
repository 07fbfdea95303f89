#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/core/VandrelExport.h"
#include "core/fields/XmlField.h"

namespace MarloxSupportCommon {

// A field description: a document whose root "ValueDescription" carries a
// "Type" and holds one field element per child, in order. The same shape is
// the text of a list-valued property. Field names compare with case; the
// first of two same-named fields is the one found by name.
class VANDREL_EXPORT MarloxFields {
public:
    // A valid, empty description without "Type".
    MarloxFields();
    // Parses text; on failure the description is not valid and GetErrorText
    // says why.
    explicit MarloxFields(const QString& text);
    virtual ~MarloxFields();

    virtual bool IsEmpty() const;
    virtual bool IsValid() const;

    QString GetErrorText() const;
    QString GetType() const;
    void SetType(const QString& type);

    QList<XmlField> GetFields() const;
    bool HasField(const QString& name) const;
    XmlField GetField(const QString& name) const;
    // Appends a new empty element; outside the tree when there is no root.
    XmlField CreateField(const QString& name);
    // Appends a deep copy unless a field of that tag exists; false then.
    bool AddField(const XmlField& field);
    // Removes every field of that tag and, unless withoutDependents, every
    // field whose "Dependency" names it (one level).
    void RemoveField(const QString& name, bool withoutDependents);
    void RemoveField(const XmlField& field);
    void RemoveFields();
    // other's fields replace same-named ones (moving to the end) or are
    // appended.
    MarloxFields& Merge(const MarloxFields& other);

protected:
    QDomDocument mDocument;
    QDomElement mRoot;  // null when the text did not parse or had another root
    QString mErrorText;
};

// The values of a list-valued property: the fields' texts, or for "types" the
// ";"-separated parts of each field's "patterns". type receives the
// description's type when the text is one; *ok tells whether a list was read
// ("updatexmprules" descriptions are not lists).
VANDREL_EXPORT QStringList ParseValueList(const QString& text, QString& type, bool* ok);

// The texts of the root's "Value" children; empty for anything that is not a
// value description.
VANDREL_EXPORT QStringList ParseValueTexts(const QString& text);

// The same reading under the name the validation and the flow model's later
// callers use.
inline QStringList getValueDescriptionValues(const QString& text) { return ParseValueTexts(text); }

}  // namespace MarloxSupportCommon
