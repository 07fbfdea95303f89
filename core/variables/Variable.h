#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/variables/DataEscaper.h"

// The records of property texts with variables ("[Job.Name:Case='upper']"):
// plain values over implicitly shared Qt strings and lists.

struct Variable;

// A text with variables: its literal parts (a doubled opening bracket
// already reduced to one) and, for each variable in order, its text as
// written and its parse. A parse holds one literal part more than
// variables: part 0, variable 0, part 1, ... up to the last part, empty
// parts included.
struct VANDREL_EXPORT ParsedTextProperty {
    QList<QString> texts;
    QList<QPair<QString, Variable>> variables;
};

// One argument of a variable: its name and its value as written between
// the quotes. Only "SQL", "Expression" and "Key" values hold variables of
// their own, parsed into parsedValue; the others keep one empty part there.
class VANDREL_EXPORT Argument : public DataEscaper {
public:
    Argument();

    void clear();
    bool supportsNestedVariables() const;
    // SQL quoting for an argument named "SQL" (with case); nothing otherwise.
    void escape(QString& text) const override;

    QString name;
    QString value;
    ParsedTextProperty parsedValue;
};

struct VANDREL_EXPORT Variable {
    void clear();
    // Argument names match ignoring case; the first match wins.
    bool findArgument(const QString& argumentName) const;
    QString getArgValue(const QString& argumentName, const QString& defaultValue) const;
    // "[name:arg="value",...]", which parses back to this variable: a value
    // that a double quote would end is written between single quotes.
    QString formatVariableAsText() const;

    QString name;
    QList<Argument> arguments;
};

// A parse or format error: the message template with "%11" to "%16" and the
// texts that fill them. "%11", the place of the text, is the reporter's.
struct VANDREL_EXPORT VariableError {
    QString message;
    QString text11;
    QString text12;
    QString text13;
    QString text14;
    QString text15;
    QString text16;
};
