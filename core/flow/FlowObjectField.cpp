#include "core/flow/FlowObjectField.h"

#include "core/variables/VariableHelper.h"

namespace MXCore {

FlowObjectField::FlowObjectField(const MarloxSupportCommon::XmlField& field) : XmlField(field) {}

FlowObjectField::FlowObjectField(const QDomElement& element) : XmlField(element) {}

FlowObjectField::~FlowObjectField() = default;

bool FlowObjectField::isOpaque() const {
    return GetAttribute(QStringLiteral("Opaque")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void FlowObjectField::setOpaque() { SetAttribute(QStringLiteral("Opaque"), QStringLiteral("true")); }

void FlowObjectField::Merge(const FlowObjectField& saved) {
    const QStringList editors = GetAttribute(QStringLiteral("Editor")).split(u';');
    const QString savedSubtype = saved.GetAttribute(QStringLiteral("Subtype"));
    if (!savedSubtype.isEmpty() && !editors.contains(savedSubtype)) return;
    if (editors.contains(QLatin1String("hide"))) return;
    if (GetAttribute(QStringLiteral("Type")) != saved.GetAttribute(QStringLiteral("Type"))) return;
    SetValue(saved.GetValue(), false);
    SetAttribute(QStringLiteral("Subtype"), savedSubtype);
}

PropertyDefinition FlowObjectField::ToPropertyDefinition() const {
    PropertyDefinition definition;
    definition.name = GetTagName();
    definition.localizedName = GetAttribute(QStringLiteral("LocalizedTagName"));
    definition.isStatic = !XmlFieldHelper::isDynamic(*this);
    definition.validation = GetAttribute(QStringLiteral("Validation"));
    definition.subtype = GetSubtype();
    definition.editor = GetAttribute(QStringLiteral("Editor"));
    definition.type = GetAttribute(QStringLiteral("Type"));
    definition.value = GetValue();
    return definition;
}

bool XmlFieldHelper::isDynamic(const MarloxSupportCommon::XmlField& field) {
    const QString subtype = field.GetSubtype();
    for (const char* always : {"scriptexp", "conditionwithvar", "dynamiclist", "dbrequest"}) {
        if (subtype == QLatin1String(always)) return true;
    }
    if (subtype == QLatin1String("sltextwithvar") || subtype == QLatin1String("mltextwithvar"))
        return VariableHelper::hasVariablesInText(field.GetValue());
    return false;
}

}  // namespace MXCore
