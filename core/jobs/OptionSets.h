#pragma once

#include <QString>

#include "core/fields/MarloxFields.h"
#include "core/fields/XmlField.h"
#include "core/runtime/VandrelExport.h"

// A field description of one fixed type to which options are added one by
// one, each under a tag of its own.
class VANDREL_EXPORT Options : public MarloxSupportCommon::MarloxFields {
public:
    // A new empty description of that type.
    explicit Options(const QString& type);
    // The description read from text, which must be of expectedType; when it
    // is not, it stays loaded but is not valid, and the error text says so.
    Options(const QString& text, const QString& expectedType);
    ~Options() override;

    // The description has its root and the expected type, compared with
    // case.
    bool IsValid() const override;

    // "UpdateXMPRule_<n>" for the next n that no field of the root holds;
    // one object never hands out a tag twice. The text is not used.
    QString GenerateTagKey(const QString& name);

    virtual MarloxSupportCommon::XmlField createOption(const QString& name) = 0;

private:
    quint32 nextTagNumber = 1;
    QString expectedType;
};

// The rules by which XMP metadata is updated: a description of type
// "updatexmprules" with one rule element per rule, in the order made.
class VANDREL_EXPORT UpdateXMPRules : public Options {
public:
    UpdateXMPRules();
    explicit UpdateXMPRules(const QString& text);

    // Appends a rule with that "Name" and "Subtype" "inline"; changes through
    // the field change the description.
    MarloxSupportCommon::XmlField createOption(const QString& name) override;
};
