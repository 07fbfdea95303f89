#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;
class IJT;

// The rules of job names and the small path utilities of job paths. A job's
// name carries its prefix: "_" + a five-character code of "A" to "Z" and
// "0" to "9" + "_", followed by at least one character. Nothing throws;
// failures are reported and the operation goes on.
class VANDREL_EXPORT StaticFileManager {
public:
    StaticFileManager() = delete;

    // The code of the name's prefix, or a null text.
    static QString getPrefix(const QString& name);
    // The length of the name's job prefix ("_", the code, "_"), 0 when it
    // has none.
    static qsizetype prefixLength(QStringView name);
    // "_" + code + "_" + name; strip removes the name's own prefix first
    // (reported, unless quiet, when it has none). The code is not checked.
    static QString generateFileName(const QString& name, const QString& code, bool strip, bool quiet);
    static QString fileNameWithoutPrefix(const QString& name);
    // The absolute path with the prefix gone from its last component.
    static QString filePathWithoutPrefix(const QString& path, bool quiet);
    // \ / : * ? " < > become "_", and so do "." and "|" unless kept.
    static QString fixupUnallowedSymbols(QString name, bool keepDots, bool keepBars);
    static QString checkPath(const QString& path);
    // Forward slashes, no trailing one; relative stays relative.
    static QString absoluteFilePath(const QString& path);
    // As absoluteFilePath, then made absolute.
    static QString cleanPath(const QString& path);
    static QString makePath(const QString& folder, const QString& name);
    static QString fileName(const QString& path);
    static QString absolutePath(const QString& path);
    // The first run of non-"/" characters at or after start, or null.
    static QString getPathElement(const QString& path, int start);
    static QString getFileDirOrDriveName(const QString& path);
    // "/", or a letter, a colon and any third character.
    static bool isRoot(const QString& path);
    // path is folder or lies below it (case-sensitive).
    static bool isFirstInSecond(const QString& path, const QString& folder);
    // Removes what the folder holds (and, with removeSelf, the folder), never
    // following a link; false when anything asked for stays.
    static bool cleanupDir(const QString& folder, bool removeSelf);
    static bool isExistingProblemJob(const IJT* ticket);
    static bool fileIsAccessible(const IJT* ticket);
    // 0: no job to speak of; 1: waiting in an end folder or outside the
    // flow; 2: a problem job, or one that moves on.
    static int getJobState(const IJT* ticket, const Flow* flow);
};

}  // namespace MXCore
