#pragma once

#include <QByteArray>
#include <QFile>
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
    // An archive (a script package, a job's zip) is read by position, never
    // whole: its bound only keeps out what no archive is, the size of a
    // disk rather than of a job.
    static constexpr qint64 kArchive = qint64(64) << 30;
    // A file enciphered or deciphered in place is held whole in memory twice
    // over: script package parts and exported values, a few MB.
    static constexpr qint64 kEnciphered = qint64(256) << 20;
    // A job's file (a picture, a PDF) is read by position for its header
    // and metadata, or copied a chunk at a time: like an archive, bound by
    // what no job file is.
    static constexpr qint64 kJobFile = qint64(64) << 30;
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
    // Opens file (closed first) for reading on the regular file of path, no
    // larger than maxBytes, through the same bounded open: for readers that
    // seek in a large file (archives, images) instead of reading it whole.
    // The reason as for Read; file is left closed when refused.
    static QString Open(const QString& path, qint64 maxBytes, QFile& file);
};
