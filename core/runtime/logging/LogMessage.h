#pragma once

#include <QList>
#include <QString>
#include <array>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

enum class Severity : qint32 {
    Assert = -2,
    Debug = -1,
    Info = 1,
    Warning = 2,
    Error = 3,
    Start = 4,
    Progress = 5,
    End = 6,
};

// "assert", "debug", "info", ...; 0 and any value outside the enumeration
// read as "info".
VANDREL_EXPORT QString SeverityToString(Severity severity);
// The same text as a static Latin-1 string.
VANDREL_EXPORT const char* SeverityText(Severity severity);
// Case-sensitive; any other text gives Info.
VANDREL_EXPORT Severity StringToSeverity(const QString& text);

// The argument text of a message unpacked for its template: split at every
// comma when the template takes an argument list, else one element.
VANDREL_EXPORT QList<QString> GetArgumentAsList(const QString& arguments, const QString& messageText);
// The reverse: commas inside elements become "_" and the elements are joined
// by commas when the template takes a list, else the first element alone.
VANDREL_EXPORT QString GetArgumentAsString(const QList<QString>& arguments, const QString& messageText);

// The ten descriptive texts that a log message and a log record share; each
// is empty where it does not apply.
struct VANDREL_EXPORT LogTexts {
    QString module;
    QString operation;  // the message text (template)
    QString ticket;
    QString flow;
    QString element;
    QString user;
    QString folder;
    QString outfolder;
    QString file;
    QString outfile;
};

// The ten texts with the names under which a stored record keeps them.
struct LogTextField {
    const char* name;
    QString LogTexts::*field;
};
const std::array<LogTextField, 10>& LogTextFields();

// One log message as loggers take and keep it.
struct VANDREL_EXPORT LogMessage : LogTexts {
    Severity severity{};  // 0 until a message is recorded
    QList<QString> arguments;

    // The message text is the second parameter, not operation.
    void SetArgumentString(const QString& arguments, const QString& messageText);
    QString GetArgumentAsString() const;
};

}  // namespace MXCore
