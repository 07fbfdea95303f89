#pragma once

#include <QDir>
#include <QSet>
#include <QString>

#include "core/runtime/VandrelExport.h"

// Hands out new numbered sub-folders of one folder, "0", "1", ..., each with
// the lowest number not taken. The names taken are those of the sub-folders
// at construction and of every folder made since; the folder is not listed
// again.
class VANDREL_EXPORT PropertySetsDir {
public:
    explicit PropertySetsDir(QString path);

    // The absolute path of the new sub-folder; a null text when it cannot be
    // made (the same number is tried again on the next call).
    QString CreateNew();

private:
    QString mPath;
    QDir mDir;
    QSet<QString> mTaken;
};
