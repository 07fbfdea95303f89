#include "core/fields/XmlField.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QMutexLocker>

#include "core/fields/FieldKey.h"

namespace MarloxSupportCommon {

XmlField::XmlField() : mElement(std::make_unique<QDomElement>()) {}

XmlField::XmlField(const QDomElement& element) : mElement(std::make_unique<QDomElement>(element)) {}

XmlField::XmlField(const XmlField& other) : mElement(std::make_unique<QDomElement>(*other.mElement)) {}

XmlField& XmlField::operator=(const XmlField& other) {
    if (this != &other) *mElement = *other.mElement;
    return *this;
}

XmlField::~XmlField() = default;

bool XmlField::IsNull() const {
    QMutexLocker lock(&mMutex);
    return mElement->isNull();
}

QString XmlField::GetTagName() const {
    QMutexLocker lock(&mMutex);
    return mElement->tagName();
}

void XmlField::SetTagName(const QString& name) {
    QMutexLocker lock(&mMutex);
    if (!mElement->isNull()) mElement->setTagName(name);
}

QString XmlField::GetValue() const {
    QMutexLocker lock(&mMutex);
    return mElement->text();
}

void XmlField::SetValue(const QString& value, bool asCData) {
    QMutexLocker lock(&mMutex);
    if (mElement->isNull()) return;
    const QDomNode first = mElement->firstChild();
    if (!first.isNull()) mElement->removeChild(first);
    QDomDocument scratch;
    const QDomNode node =
        asCData ? QDomNode(scratch.createCDATASection(value)) : QDomNode(scratch.createTextNode(value));
    mElement->appendChild(node);
}

QString XmlField::GetAttribute(const QString& name) const {
    QMutexLocker lock(&mMutex);
    return mElement->attribute(name);
}

void XmlField::SetAttribute(const QString& name, const QString& value) {
    QMutexLocker lock(&mMutex);
    if (!mElement->isNull()) mElement->setAttribute(name, value);
}

bool XmlField::HasAttribute(const QString& name) const {
    QMutexLocker lock(&mMutex);
    return mElement->hasAttribute(name);
}

QStringList XmlField::GetAttributeNames() const {
    QMutexLocker lock(&mMutex);
    QStringList names;
    const QDomNamedNodeMap attributes = mElement->attributes();
    names.reserve(attributes.count());
    for (int i = 0; i < attributes.count(); ++i) names.append(attributes.item(i).nodeName());
    return names;
}

void XmlField::RemoveAttribute(const QString& name) {
    QMutexLocker lock(&mMutex);
    if (!mElement->isNull()) mElement->removeAttribute(name);
}

void XmlField::RemoveAttributes() {
    for (const QString& name : GetAttributeNames()) RemoveAttribute(name);
}

QString XmlField::GetSubtype() const {
    QMutexLocker lock(&mMutex);
    const QString subtype = mElement->attribute(FieldKey::SUBTYPE);
    if (!subtype.isEmpty()) return subtype;
    const QStringList editors = mElement->attribute(FieldKey::EDITOR).split(u';', Qt::SkipEmptyParts);
    return editors.isEmpty() ? QString() : editors.first();
}

QDomNode XmlField::CloneElement() const {
    QMutexLocker lock(&mMutex);
    return mElement->cloneNode(true);
}

void XmlField::RemoveFrom(QDomNode& parent) {
    QMutexLocker lock(&mMutex);
    if (!mElement->isNull() && !parent.isNull() && mElement->parentNode() == parent)
        parent.removeChild(*mElement);
}

}  // namespace MarloxSupportCommon
