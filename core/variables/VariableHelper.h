#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"
#include "core/variables/Condition.h"
#include "core/variables/Variable.h"
#include "core/variables/VariableDefinition.h"

namespace MXCore {

// Questions about property texts with variables that need no evaluation,
// and the XML form of conditions with variables.
class VANDREL_EXPORT VariableHelper {
public:
    // Parses text (not through the cache) and lists its variables, each
    // followed by those nested in its arguments. When position lies strictly
    // inside a variable, that variable, its start and the index past its end
    // are returned and the listing stops there. False with the parse error.
    static bool validateTextProperty(const QString& text, int position, Variable& variable,
                                     QList<VariableError>& errors, int& start, int& end,
                                     QList<Variable>& variables);
    // The variables in the "SQL", "Expression" and "Key" arguments, at any
    // depth, in depth-first pre-order.
    static QList<Variable> getChildVariables(const Variable& variable);
    // False for a text that does not parse.
    static bool hasVariablesInText(const QString& text);
    // Whether a variable named "<group>." (with case), or one nested in
    // its arguments, is in the text.
    static bool hasVariablesFromGroupInText(const QString& text, const QString& group);

    static QString getXMLfromCondition(const Condition& condition);
    // Appends the rows and operators of xml to condition, which the caller
    // passes empty. An empty text, or a document whose root is not
    // "Condition", is no condition: true with condition cleared. False with
    // a short reason in error (untouched on success) for a text that is not
    // XML and for an incomplete or invalid condition.
    static bool getConditionFromXML(const QString& xml, Condition& condition, QString& error);

    // Formatting of computed values. Argument names match ignoring case,
    // their values exactly. The first bad argument ends the call with one
    // error appended.
    //
    // "Space", "Case", "After", "Before", "Segment" and "Search", in this
    // order; text is left as it was on failure.
    static bool formatTextVariable(QString& text, const Variable& variable, QList<VariableError>& errors);
    // The text for value by the definition's type (lists by "Index",
    // "Separator", "Prefix" and "Suffix"); null on failure or when there is
    // nothing to show. errors is emptied first.
    static QString formatResult(const QVariant& value, const Variable& variable,
                                const VariableDefinition& definition, QList<VariableError>& errors);
    // An XMP date-time text; with assumeLocalTime, one with a time and no
    // zone is local time. Invalid when it does not read.
    static QDateTime parseDateTime(const QString& text, bool assumeLocalTime);
    // The value a script sees for a text of a VariableType; dates in
    // milliseconds since the epoch, or as a QDateTime with nullWhenEmpty.
    static QVariant convertToJSType(const QString& text, int type, bool nullWhenEmpty);
    // The VariableType of the one variable that text is, from the
    // process-wide variable set manager; false, with type untouched, when
    // text is not one variable or no definition has its name.
    static bool getVariableType(const QString& text, int& type);
};

}  // namespace MXCore
