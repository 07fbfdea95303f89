#include "core/fields/MarloxFields.h"

#include "core/fields/FieldKey.h"
#include "core/fields/FieldValues.h"
#include "core/fields/ValueDocument.h"
#include "core/xml/BoundedXml.h"

namespace MarloxSupportCommon {

QDomElement ParseValueDocument(const QString& text, QDomDocument& document, QString* error) {
    QString message;
    if (!BoundedXml::ParseDom(document, text, true, &message)) {
        if (error) *error = QStringLiteral("Parse error: ") + message;
        return {};
    }
    QDomElement root = document.documentElement();
    if (root.tagName() != FieldKey::VALUEDESCRIPTION) {
        if (error) *error = QStringLiteral("There is non <%1> root tag").arg(FieldKey::VALUEDESCRIPTION);
        return {};
    }
    return root;
}

MarloxFields::MarloxFields() {
    mRoot = mDocument.createElement(FieldKey::VALUEDESCRIPTION);
    mDocument.appendChild(mRoot);
}

MarloxFields::MarloxFields(const QString& text) { mRoot = ParseValueDocument(text, mDocument, &mErrorText); }

MarloxFields::~MarloxFields() = default;

bool MarloxFields::IsEmpty() const { return mRoot.firstChildElement().isNull(); }

bool MarloxFields::IsValid() const { return !mRoot.isNull(); }

QString MarloxFields::GetErrorText() const { return mErrorText; }

QString MarloxFields::GetType() const { return mRoot.attribute(FieldKey::TYPE); }

void MarloxFields::SetType(const QString& type) {
    if (!mRoot.isNull()) mRoot.setAttribute(FieldKey::TYPE, type);
}

QList<XmlField> MarloxFields::GetFields() const {
    QList<XmlField> fields;
    for (QDomElement child = mRoot.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        fields.append(XmlField(child));
    return fields;
}

bool MarloxFields::HasField(const QString& name) const { return !mRoot.firstChildElement(name).isNull(); }

XmlField MarloxFields::GetField(const QString& name) const { return XmlField(mRoot.firstChildElement(name)); }

XmlField MarloxFields::CreateField(const QString& name) {
    QDomElement element = mDocument.createElement(name);
    if (!mRoot.isNull()) mRoot.appendChild(element);
    return XmlField(element);
}

bool MarloxFields::AddField(const XmlField& field) {
    // Nothing is added to a description without root, nor from a null field.
    if (mRoot.isNull() || field.IsNull() || HasField(field.GetTagName())) return false;
    mRoot.appendChild(mDocument.importNode(field.CloneElement(), true));
    return true;
}

void MarloxFields::RemoveField(const QString& name, bool withoutDependents) {
    QList<QDomElement> doomed;
    for (QDomElement child = mRoot.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (child.tagName() == name || (!withoutDependents && child.attribute(FieldKey::DEPENDENCY) == name))
            doomed.append(child);
    for (const QDomElement& child : doomed) mRoot.removeChild(child);
}

void MarloxFields::RemoveField(const XmlField& field) {
    QDomNode root = mRoot;
    XmlField handle(field);
    handle.RemoveFrom(root);
}

void MarloxFields::RemoveFields() {
    while (!mRoot.firstChildElement().isNull()) mRoot.removeChild(mRoot.firstChildElement());
}

MarloxFields& MarloxFields::Merge(const MarloxFields& other) {
    for (const XmlField& field : other.GetFields()) {
        const QString name = field.GetTagName();
        if (HasField(name)) RemoveField(name, true);
        AddField(field);
    }
    return *this;
}

QStringList ParseValueList(const QString& text, QString& type, bool* ok) {
    bool unused = false;
    bool& success = ok ? *ok : unused;
    success = false;
    const MarloxFields description(text);
    if (!description.IsValid()) return {};
    type = description.GetType();
    if (type == FieldValues::EDITOR_UPDATEXMPRULES) return {};
    QStringList values;
    const bool types = type == FieldValues::EDITOR_TYPES;
    for (const XmlField& field : description.GetFields()) {
        if (!types) {
            values.append(field.GetValue());
            continue;
        }
        const QString patterns = field.GetAttribute(FieldValues::EDITOR_PATTERNS);
        if (!patterns.isEmpty()) values.append(patterns.split(u';'));
    }
    success = true;
    return values;
}

QStringList ParseValueTexts(const QString& text) {
    if (text.isEmpty()) return {};
    QDomDocument document;
    const QDomElement root = ParseValueDocument(text, document, nullptr);
    QStringList texts;
    for (QDomElement child = root.firstChildElement(FieldKey::VALUE); !child.isNull();
         child = child.nextSiblingElement(FieldKey::VALUE))
        texts.append(child.text());
    return texts;
}

}  // namespace MarloxSupportCommon
