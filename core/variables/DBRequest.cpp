#include "core/variables/DBRequest.h"

#include <utility>

#include "core/fields/FieldKey.h"
#include "core/fields/FieldValues.h"
#include "core/variables/VariableHelper.h"

namespace MXCore {

namespace {

namespace Values = MarloxSupportCommon::FieldValues;

const QString kConnection = QStringLiteral("Connection");
const QString kStatement = QStringLiteral("Statement");
const QString kVariableName = QStringLiteral("Database.TextIndexed");
const QString kSqlArgument = QStringLiteral("SQL");
const QString kDatabasePrefix = QStringLiteral("Database");
const QString kExpectedType = QStringLiteral("Invalid database properties description; expected '%1' type");
const QString kExpectedSubtype =
    QStringLiteral("Invalid database properties description; expected '%1' subtype");

}  // namespace

DBRequest::DBRequest() { SetType(Values::EDITOR_DBREQUEST); }

DBRequest::DBRequest(const QString& text) : MarloxFields(text) {
    // A text that does not parse has no type, so its message is this one.
    if (GetType() != Values::EDITOR_DBREQUEST) {
        mErrorText = kExpectedType.arg(Values::EDITOR_DBREQUEST);
        return;
    }
    if (HasField(kStatement) && GetField(kStatement).GetSubtype() != Values::EDITOR_SLTEXTWITHVAR)
        mErrorText = kExpectedSubtype.arg(Values::EDITOR_SLTEXTWITHVAR);
}

bool DBRequest::IsValid() const { return MarloxFields::IsValid() && mErrorText.isEmpty(); }

void DBRequest::SetFieldValue(const QString& tag, const QString& subtype, const QString& value) {
    MarloxSupportCommon::XmlField field = GetField(tag);
    if (field.IsNull()) {
        field = CreateField(tag);
        field.SetAttribute(MarloxSupportCommon::FieldKey::SUBTYPE, subtype);
    }
    field.SetValue(value, false);
}

void DBRequest::SetConnection(const QString& connection) {
    SetFieldValue(kConnection, Values::EDITOR_INLINE, connection);
}

void DBRequest::SetSqlStatement(const QString& statement) {
    SetFieldValue(kStatement, Values::EDITOR_SLTEXTWITHVAR, statement);
}

QString DBRequest::GetConnection() const {
    return HasField(kConnection) ? GetField(kConnection).GetValue() : QString();
}

QString DBRequest::GetSqlStatement() const {
    return HasField(kStatement) ? GetField(kStatement).GetValue() : QString();
}

Variable DBVariableHelper::ToVariable(const DBRequest& request) {
    Variable variable;
    variable.name = kVariableName;
    for (const auto& [name, value] : {std::pair{kConnection, request.GetConnection()},
                                      std::pair{kSqlArgument, request.GetSqlStatement()}}) {
        Argument argument;
        argument.name = name;
        argument.value = value;
        variable.arguments.append(argument);
    }
    return variable;
}

bool DBVariableHelper::FromVariable(const Variable& variable, DBRequest& request) {
    if (!variable.name.startsWith(kDatabasePrefix)) return false;
    request.SetConnection(variable.getArgValue(kConnection, QString()));
    request.SetSqlStatement(variable.getArgValue(kSqlArgument, QString()));
    return true;
}

void DBVariableHelper::FromStringWithVariable(const QString& text, QList<Variable>& variables) {
    Variable found;
    QList<VariableError> errors;
    int start = 0;
    int end = 0;
    VariableHelper::validateTextProperty(text, 0, found, errors, start, end, variables);
}

}  // namespace MXCore
