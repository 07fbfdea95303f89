#pragma once

#include <QDateTime>
#include <QString>

#include "core/runtime/VandrelExport.h"

class QFileInfo;

// One entry of a folder listing as the host shows and compares it, read from
// the disk once. Equal values have equal names (compared with case); the
// other fields are not compared.
class VANDREL_EXPORT ItemFileInfo {
public:
    enum Type : qint32 { None = 0, Root = 1, Folder = 2, File = 3 };

    ItemFileInfo() = default;
    ItemFileInfo(Type type, const QString& fileName, const QString& absoluteFilePath,
                 const QDateTime& lastModified, long long size);
    // A link is described by what it points to. The size of a file counts
    // its resource fork; other entries have size 0.
    explicit ItemFileInfo(const QFileInfo& entry);

    bool operator==(const ItemFileInfo& other) const { return name == other.name; }

    const QString& fileName() const { return name; }
    const QString& absoluteFilePath() const { return path; }
    const QDateTime& lastModified() const { return modified; }
    long long size() const { return bytes; }
    Type fileSystemEntryType() const { return type; }
    bool isRoot() const { return type == Root; }
    // A root counts as a folder.
    bool isDir() const { return type == Root || type == Folder; }
    bool isFile() const { return type == File; }

    void setFileName(const QString& fileName) { name = fileName; }
    void setSize(long long size) { bytes = size; }

private:
    Type type = None;
    QString name;
    QString path;
    QDateTime modified;
    long long bytes = 0;
};
