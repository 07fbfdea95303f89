#pragma once

#include <QDomElement>
#include <QDomNode>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

#include "base/core/VandrelExport.h"

namespace MarloxSupportCommon {

// A handle on one property element: the tag is the property's name, the text
// its value, the attributes describe it. Copies are new handles on the same
// element, each with a mutex of its own; every accessor holds that mutex for
// its one DOM access. The DOM below is not safe for concurrent use.
class VANDREL_EXPORT XmlField {
public:
    XmlField();
    explicit XmlField(const QDomElement& element);
    XmlField(const XmlField& other);
    XmlField& operator=(const XmlField& other);
    virtual ~XmlField();

    bool IsNull() const;

    QString GetTagName() const;
    void SetTagName(const QString& name);

    // All text and CDATA below the element, in document order.
    QString GetValue() const;
    // Replaces the element's first child by one text node (or CDATA section).
    void SetValue(const QString& value, bool asCData);

    QString GetAttribute(const QString& name) const;
    void SetAttribute(const QString& name, const QString& value);
    bool HasAttribute(const QString& name) const;
    QStringList GetAttributeNames() const;
    void RemoveAttribute(const QString& name);
    void RemoveAttributes();

    // "Subtype", else the first non-empty ";"-separated entry of "Editor".
    QString GetSubtype() const;

    // A deep copy of the element in the same document, inserted nowhere.
    QDomNode CloneElement() const;
    // Removes the element from parent when it is one of its children.
    void RemoveFrom(QDomNode& parent);

private:
    std::unique_ptr<QDomElement> mElement;  // never null; a null handle is a missing field
    mutable QMutex mMutex;
};

}  // namespace MarloxSupportCommon
