#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

#include "base/core/VandrelExport.h"
#include "core/fields/ZipPassword.h"

// Extraction of zip archives into folders and their creation from files and
// folders, with the Mac metadata that archives carry as AppleDouble
// companions ("._name" beside a file, or under "__MACOSX/"): merged into the
// extracted files, and written for archived files that have it. Entries
// that would land outside the destination (by name or through a link) are
// skipped. Permissions are an entry's external attributes (a Unix mode in
// bits 16 to 24) that extracted files gain, less the umask; 0 adds none.
// Every extraction is bounded by the process-wide caps on the bytes it
// writes and the entries an archive holds; maxTotalBytes may bound it
// further (negative: the cap alone). An archive beyond them is refused whole
// before anything is written, with an error in the log. Archives are
// written whole or not at all. Nothing here throws; failures answer false.
class VANDREL_EXPORT ZipHelper {
public:
    // The caps of one extraction: the sizes that the archive's entries
    // declare (no entry writes more) and its number of entries.
    static constexpr qint64 kDefaultMaxBytes = qint64(64) << 30;
    static constexpr qint64 kDefaultMaxEntries = 1000000;
    // A value of 0 or less restores its default.
    static void SetLimits(qint64 maxBytes, qint64 maxEntries);
    static qint64 GetMaxBytes();
    static qint64 GetMaxEntries();

    // What compressing into an archive that exists and is not empty does.
    enum class Existing { kAppend, kReplace };

    // Every entry under its name, or, collapsing, every file under its last
    // folder and name, with the leaf folders made.
    static bool ExtractFiles(const QString& archive, const QString& destination,
                             const std::optional<QString>& password, bool collapse, unsigned permissions,
                             qint64 maxTotalBytes = -1);
    // The entries whose name the expression matches, under their names.
    static bool ExtractFiles(const QString& archive, const QString& destination,
                             const QRegularExpression& filter, const std::optional<QString>& password,
                             unsigned permissions, qint64 maxTotalBytes = -1);
    // The files whose base name is listed, all directly in the destination;
    // a later entry of the same base name replaces an earlier one. True when
    // the archive is empty or one entry was extracted.
    static bool ExtractFilesFlat(const QString& archive, const QString& destination, const QStringList& names,
                                 const std::optional<QString>& password, unsigned permissions,
                                 qint64 maxTotalBytes = -1);

    // A file, or a folder with everything below it, under rootName; into an
    // existing archive that is not empty, appended.
    static bool CompressFiles(const QString& source, const QString& archive, const QString& rootName,
                              const ZipPassword& password, ZipCompressionLevel level,
                              ZipCompressionMethod method);
    // Everything below the folder, at the top of the archive; appended to an
    // existing archive that is not empty, or replacing it.
    static bool CompressFolderContent(const QString& folder, const QString& archive,
                                      const ZipPassword& password, ZipCompressionLevel level,
                                      ZipCompressionMethod method, Existing existing = Existing::kAppend);
};
