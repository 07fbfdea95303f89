#pragma once

#include <QString>

#include "core/fields/XmlField.h"
#include "core/runtime/VandrelExport.h"

namespace MXCore {

// One question about what a property field holds. The walk over a field
// and the field descriptions nested in its value (MarloxFieldValue) asks it
// of every field; container is the "Type" of the description that holds the
// field, empty for a property of an element itself. Check changes nothing.
class VANDREL_EXPORT FieldValueChecker {
public:
    FieldValueChecker() = default;
    FieldValueChecker(const FieldValueChecker&) = default;
    FieldValueChecker& operator=(const FieldValueChecker&) = default;
    virtual ~FieldValueChecker();
    virtual bool Check(const MarloxSupportCommon::XmlField& field, const QString& container) const = 0;
};

// A variable of one group ("Metadata" for "[Metadata.Text:...]").
class VANDREL_EXPORT VariableChecker : public FieldValueChecker {
public:
    explicit VariableChecker(const QString& group);
    bool Check(const MarloxSupportCommon::XmlField& field, const QString& container) const override;

private:
    QString mGroup;
};

// A script expression, also inside the rows of a condition.
class VANDREL_EXPORT ScriptExpressionChecker : public FieldValueChecker {
public:
    bool Check(const MarloxSupportCommon::XmlField& field, const QString& container) const override;
};

// A path into a dataset of the job.
class VANDREL_EXPORT ValueFromDatasetChecker : public FieldValueChecker {
public:
    bool Check(const MarloxSupportCommon::XmlField& field, const QString& container) const override;
};

// A request to a database.
class VANDREL_EXPORT DatabaseRequestChecker : public FieldValueChecker {
public:
    bool Check(const MarloxSupportCommon::XmlField& field, const QString& container) const override;
};

}  // namespace MXCore
