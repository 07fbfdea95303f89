#pragma once

#include <QList>
#include <QString>

#include "core/fields/MarloxFields.h"
#include "core/runtime/VandrelExport.h"
#include "core/variables/Variable.h"

namespace MXCore {

// The stored form of a database request property: a field description of
// type "dbrequest" with a "Connection" field (subtype "inline") and a
// "Statement" field (subtype "sltextwithvar", an SQL text with variables).
class VANDREL_EXPORT DBRequest : public MarloxSupportCommon::MarloxFields {
public:
    // An empty request.
    DBRequest();
    // A description of another type, or with a statement of another
    // subtype, is not valid; the error text says which.
    explicit DBRequest(const QString& text);

    // A root and no error.
    bool IsValid() const override;

    // Create the field when missing; the value is stored as plain text.
    void SetConnection(const QString& connection);
    void SetSqlStatement(const QString& statement);
    // Null when the field is missing.
    QString GetConnection() const;
    QString GetSqlStatement() const;

private:
    void SetFieldValue(const QString& tag, const QString& subtype, const QString& value);
};

// A database request as the variable "Database.TextIndexed" with the
// arguments "Connection" and "SQL".
class VANDREL_EXPORT DBVariableHelper {
public:
    static Variable ToVariable(const DBRequest& request);
    // False, leaving request as it is, unless the name starts "Database".
    static bool FromVariable(const Variable& variable, DBRequest& request);
    // Every variable of the text in order, each followed by those nested in
    // its arguments; none when the text does not parse.
    static void FromStringWithVariable(const QString& text, QList<Variable>& variables);
};

}  // namespace MXCore
