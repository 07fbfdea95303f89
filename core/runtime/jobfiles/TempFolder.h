#pragma once

#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class ILogInterface;

// Removes its files and folders (whole trees) when it goes, through the
// process-wide file handler. Failures are reported to the logger as warnings
// only once the quiet flag, set by every constructor, is cleared.
class VANDREL_EXPORT FileAutoCleaner {
public:
    FileAutoCleaner(const QList<QString>& paths, ILogInterface* logger);
    FileAutoCleaner(const QString& path, ILogInterface* logger);
    ~FileAutoCleaner();
    FileAutoCleaner(const FileAutoCleaner&) = delete;
    FileAutoCleaner& operator=(const FileAutoCleaner&) = delete;

    void add(const QList<QString>& paths);
    void add(const QString& path);
    // Removes the path now; on success it is no longer listed. A path that
    // cannot be removed stays listed and is tried again at the end.
    bool removeFile(const QString& path);
    // Forgets every listed path equal to this one, ignoring case; false when
    // none is listed.
    bool removeFromList(const QString& path);

    void setQuiet(bool quiet) { this->quiet = quiet; }
    bool isQuiet() const { return quiet; }

private:
    bool removeNow(const QString& path);

    QList<QString> paths;
    ILogInterface* logger;
    bool quiet = true;
};

// A new folder of its own ("tmp_" and a random hexadecimal number, 0700)
// inside the given folder (empty: the library's temporary folder, the
// private one that the start-up made), removed with everything in it when
// the object goes. The path is empty when the folder could not be made.
class VANDREL_EXPORT TempFolder {
public:
    TempFolder(const QString& parentFolder, ILogInterface* logger);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const QString& GetFolderPath() const { return folderPath; }

private:
    QString folderPath;
    FileAutoCleaner cleaner;
};

// The path of a file, not yet made, inside a temporary folder of its own;
// the folder goes with the object. The path is empty when the folder could
// not be made.
class VANDREL_EXPORT TempFile {
public:
    TempFile(const QString& fileName, const QString& parentFolder, ILogInterface* logger);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const QString& GetFilePath() const { return filePath; }

private:
    TempFolder folder;
    QString filePath;
};

}  // namespace MXCore
