#pragma once

#include <QtGlobal>

#include "core/runtime/VandrelExport.h"

class QString;

// Unpacks a RAR archive (RAR 4 or 5) into a folder, for the host in one call.
class VANDREL_EXPORT RarHelper {
public:
    // The caps of one extraction, process-wide: the bytes written (an
    // entry's holes included) and the entries read. An archive that needs
    // more is refused whole.
    static constexpr qint64 kDefaultMaxBytes = qint64(64) << 30;
    static constexpr qint64 kDefaultMaxEntries = 1000000;
    // A value of 0 or less restores its default.
    static void SetLimits(qint64 maxBytes, qint64 maxEntries);
    static qint64 GetMaxBytes();
    static qint64 GetMaxEntries();

    // True only when the archive was read to its end and every entry landed
    // under the destination, which is made when missing. Entries with an
    // absolute path, a ".." step or a link that leads out of the destination
    // refuse the whole archive, and so does a link that leads out through
    // other links of the archive, or an archive beyond the caps. Entries are unpacked under a hidden folder
    // in the destination and moved into place only once the archive's end has been read, so a refused or
    // damaged archive leaves nothing behind. Encrypted entries cannot be unpacked: the reader has no RAR
    // decryption, so they fail whatever the password.
    static bool extractFiles(const QString& archive, const QString& destination, const QString& password);
};
