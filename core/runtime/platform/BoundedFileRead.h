#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "base/platform/PBoundedFile.h"
#include "core/runtime/VandrelExport.h"

// The largest file of each kind that the workflow core reads. Each is well
// above what its kind holds in use and well below what would strain a
// server that reads many at once; a larger file is refused before a byte of
// it is read.
struct FileBounds {
    // A job ticket holds its job's settings, history and the datasets it
    // carries: some hundred KB, a few MB with large embedded datasets.
    static constexpr qint64 kTicket = qint64(64) << 20;
    // A flow document holds its elements, their properties and their
    // pictures: well under a MB, some MB with many embedded pictures.
    static constexpr qint64 kFlow = qint64(64) << 20;
    // Settings, user and access-point lists, a folder's keep-originals list,
    // editor configurations: some KB each, a few MB for the largest user
    // lists.
    static constexpr qint64 kSettings = qint64(16) << 20;
    // A script package's parts (manifest, declarations, code, icon,
    // translations) as the packages' own manifest bound.
    static constexpr qint64 kScriptPart = qint64(16) << 20;
    // A dataset (XML, JSON or XMP metadata of a job) comes from other
    // systems and may carry a job's whole order or catalogue data: a few MB
    // in use, its own bound well above.
    static constexpr qint64 kDataset = qint64(256) << 20;
};

// Reads the whole regular file of a path through the base library's bounded
// open, which never waits on a FIFO or a device; a path that begins with ':'
// names a resource of the program. Every function may run on several
// threads at once.
class VANDREL_EXPORT BoundedFileRead {
public:
    // The bytes of the file at path, no more than maxBytes; an empty text
    // when they were read, else why not (for the reader's log), with bytes
    // empty, and the refusal in *status when asked. Never throws: running out
    // of memory is a reason as well.
    static QString Read(const QString& path, qint64 maxBytes, QByteArray& bytes,
                        PBoundedFile::Status* status = nullptr);
};
