#pragma once

#include <QString>

enum class StartUpSeverity { kWarning, kError };

// Gives a line of the library's start to the Qt-side logger that the host
// installed, else to the default logger of the host's installed log
// services; answers whether one took it.
bool LogStartUpLine(const QString& text, StartUpSeverity severity);
