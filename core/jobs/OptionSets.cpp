#include "core/jobs/OptionSets.h"

#include <QDomElement>
#include <QSet>

#include "core/fields/FieldKey.h"
#include "core/fields/FieldValues.h"

namespace FieldKey = MarloxSupportCommon::FieldKey;
namespace FieldValues = MarloxSupportCommon::FieldValues;

Options::Options(const QString& type) : expectedType(type) { SetType(type); }

Options::Options(const QString& text, const QString& expectedType)
    : MarloxFields(text), expectedType(expectedType) {
    const QString actual = GetType();
    if (actual != expectedType)
        mErrorText =
            QStringLiteral("Invalid option properties description; actual type '%2', expected type '%1'")
                .arg(expectedType, actual);
}

Options::~Options() = default;

bool Options::IsValid() const { return MarloxFields::IsValid() && GetType() == expectedType; }

QString Options::GenerateTagKey(const QString&) {
    // The tags in use, gathered once: a description read from outside may
    // hold any number of them.
    QSet<QString> used;
    for (QDomElement child = mRoot.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        used.insert(child.tagName());
    QString tag;
    do {
        tag = QStringLiteral("UpdateXMPRule_%1").arg(nextTagNumber++);
    } while (used.contains(tag));
    return tag;
}

UpdateXMPRules::UpdateXMPRules() : Options(FieldValues::EDITOR_UPDATEXMPRULES) {}

UpdateXMPRules::UpdateXMPRules(const QString& text) : Options(text, FieldValues::EDITOR_UPDATEXMPRULES) {}

MarloxSupportCommon::XmlField UpdateXMPRules::createOption(const QString& name) {
    MarloxSupportCommon::XmlField field = CreateField(GenerateTagKey(name));
    field.SetAttribute(FieldKey::NAME, name);
    field.SetAttribute(FieldKey::SUBTYPE, FieldValues::EDITOR_INLINE);
    return field;
}
