#pragma once

#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

// Command lines split into arguments, and ids of processes that are never
// reused: the start time in seconds, "_", the process id.
class VANDREL_EXPORT ProcessHelper {
public:
    // The arguments of a command line, for running it without a shell: words
    // parted by blanks, a double-quoted word without its quotes. Quotes are
    // no escape: a quote inside a word stays in the word.
    static QList<QString> parseCommandLine(const QString& commandLine);
    // Empty when the process record cannot be read.
    static QString GetCurrentProcessUniqueId();
    // The ids of every process of the system; a process without a start time
    // is left out.
    static QList<QString> GetAllProcessesUniqueIds();
};
