#pragma once

#include <QMultiMap>
#include <QString>
#include <QStringList>

#include "core/runtime/VandrelExport.h"

// The external editor configuration: paths for export, each under an id, in
// a small XML file the host names. Entries are ordered by id (exact
// comparison); of entries with one id, the one added last comes first.
class VANDREL_EXPORT ExtEditorConfiguration {
public:
    explicit ExtEditorConfiguration(const QString& path);
    virtual ~ExtEditorConfiguration();

    // Adds the entries of the file's first "PathsForExport" element; a file
    // that cannot be read, is no XML or has no such element changes nothing.
    void Parse(const QString& path);
    bool IsValid() const { return mValid; }
    QMultiMap<QString, QString>& GetPathsWithKeys() { return mPaths; }
    QStringList GetPaths() const;
    // Replaces the file whole, or leaves it as it was and answers false. A
    // link is written through; a device or pipe is written into, and a write
    // or flush it refuses answers false.
    bool Save(const QString& path) const;

private:
    QMultiMap<QString, QString> mPaths;
    bool mValid = false;
};
