#pragma once

#include <QString>

#include "core/fields/XmlField.h"
#include "core/runtime/VandrelExport.h"

// One property as the host and the property validation see it.
struct VANDREL_EXPORT PropertyDefinition {
    QString name;
    QString localizedName;
    bool isStatic = true;
    QString validation;
    QString subtype;
    QString editor;
    QString type;
    QString value;
    bool operator==(const PropertyDefinition&) const = default;
};

namespace MXCore {

// One property of a flow object: a handle on its element in the flow
// document; copies share the element.
class VANDREL_EXPORT FlowObjectField : public MarloxSupportCommon::XmlField {
public:
    FlowObjectField() = default;
    explicit FlowObjectField(const MarloxSupportCommon::XmlField& field);
    explicit FlowObjectField(const QDomElement& element);
    FlowObjectField(const FlowObjectField& other) = default;
    FlowObjectField& operator=(const FlowObjectField& other) = default;
    ~FlowObjectField() override;

    // "Opaque" is "true" in any letter case.
    bool isOpaque() const;
    void setOpaque();
    // Takes the earlier version's text and subtype unless this property is
    // hidden, its type changed or the earlier subtype is none of its editors.
    void Merge(const FlowObjectField& saved);
    PropertyDefinition ToPropertyDefinition() const;
};

class VANDREL_EXPORT XmlFieldHelper {
public:
    // Whether the property's value is calculated per job rather than fixed.
    static bool isDynamic(const MarloxSupportCommon::XmlField& field);
};

}  // namespace MXCore
