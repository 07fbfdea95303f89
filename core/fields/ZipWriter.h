#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <memory>
#include <optional>

#include "core/fields/ZipPassword.h"

class QFile;
namespace Orvanta {
class WholeFileWriter;
}

// One zip archive being written over minizip. It is built in a file staged
// by the library's whole-file save (a copy of the target when appending)
// and put in the target's place only by close(), so a failure leaves the
// target as it was; a link is written through, a device or pipe written
// into. Entries
// carry a Unix version-made-by and mode; with a password they are encrypted
// traditionally, or with WinZip AES-256 (method 99, record 0x9901).
class ZipWriter {
public:
    explicit ZipWriter(const QString& path);
    // Drops the temporary file when the archive was not closed.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool open(bool append);
    bool isOpen() const { return mHandle != nullptr; }
    void setPassword(const ZipPassword& password);
    void setCompressionLevel(ZipCompressionLevel level) { mLevel = level; }
    void setCompressionMethod(ZipCompressionMethod method) { mMethod = method; }
    // Adds the file or folder under the name (a folder's name gets its "/").
    bool addFile(const QFileInfo& info, const QString& nameInArchive);
    // Finishes the archive and puts it in place.
    bool close();
    // Drops what was written; the target stays as it was.
    void discard();

private:
    struct State;
    bool addData(QFile& file, qint64 size, unsigned long headerCrc, unsigned long& crc);
    bool markAesEntries();

    QString mPath;
    std::unique_ptr<Orvanta::WholeFileWriter> mFile;
    QByteArray mTempPath;
    void* mHandle = nullptr;
    std::unique_ptr<State> mState;
    std::optional<QByteArray> mPassword;
    bool mAes = false;
    bool mWroteAes = false;
    ZipCompressionLevel mLevel = ZipCompressionLevel::Default;
    ZipCompressionMethod mMethod = ZipCompressionMethod::Deflate;
};
