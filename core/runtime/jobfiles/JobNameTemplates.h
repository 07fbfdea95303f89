#pragma once

#include <QRegularExpression>
#include <QString>

// The texts of job names, built when the library loads: the prefix in front
// of a job's file name, "_%1_" with the job's code for %1, and the pattern
// that a code must match, "^[A-Z0-9]{%1}$" with the code's length for %1.
extern const QString JobPrefixTemplate;
extern const QString JobCodePatternTemplate;

// A job code is this many characters long.
inline constexpr int kJobCodeLength = 5;

// The code pattern filled with the code's length, built on first use; it
// matches whole texts only, so a final line feed is no part of a code.
const QRegularExpression& JobCodeExpression();
