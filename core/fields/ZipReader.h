#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class PUNIXBeneathWriter;

// One zip archive opened for reading over minizip, moving forward through
// its entries. Entries with traditional encryption and with WinZip AES
// (method 99) read with the password set. Nothing here logs or throws.
class ZipReader {
public:
    // What saving an entry came to. Skipped: the target leaves the
    // destination (through a link, or by its name).
    enum class SaveResult { Saved, Skipped, Failed };

    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool open();
    bool close();
    bool isOpen() const;
    bool gotoFirstEntry();
    bool gotoNextEntry();
    // Set when the last move answered the end of the list (-100).
    bool isEndOfList() const { return mEndOfList; }
    void setPassword(const QString& password);
    // Total bytes all saves of this reader may write; negative: no limit.
    void setSizeLimit(qint64 bytes) { mSizeLimit = bytes; }
    // Permission bits that every saved file, and the folder of a folder
    // entry, gain (the umask already taken off).
    void setAddedPermissions(mode_t bits) { mAddedPermissions = bits; }
    // 0 when the count cannot be read.
    qint64 entryCount() const;

    // The decoded name of the current entry: the 0xD3 0xD7 Unicode record,
    // else UTF-8 (flagged or valid), else code page 437; one leading "/"
    // dropped, "\" made "/". None when the entry cannot be read.
    std::optional<QString> currentEntryName();
    bool currentEntryIsFolder();
    // The size the current entry's data declares; none when the entry cannot
    // be read. No save writes more.
    std::optional<quint64> currentEntrySize();
    // Up to maxBytes of the current entry's data; false when it cannot be
    // read whole or fails its checks.
    bool readCurrentEntry(QByteArray& data, qint64 maxBytes);

    // Writes the current entry to target, a path inside root (which is
    // made when missing): folders are made, no link on the way is followed,
    // and the file is opened without following a link. Dates come from the
    // entry; a Unix mode from the entry is kept to its permission bits less
    // the umask, and the added permissions join. A file whose data fails is
    // removed; a target longer than the system's paths fails.
    // written receives the path saved to, its control characters made "_".
    SaveResult saveCurrentEntry(const QString& target, const QString& root, QString* written = nullptr);

private:
    struct Entry;
    bool readEntry(Entry& entry);
    bool copyData(const Entry& entry, PUNIXBeneathWriter* file, QByteArray* memory, qint64 maxBytes);
    bool copyEncryptedData(const Entry& entry, PUNIXBeneathWriter* file, QByteArray* memory, qint64 maxBytes);
    bool sink(const Entry& entry, PUNIXBeneathWriter* file, QByteArray* memory, qint64 maxBytes,
              const char* data, size_t size, qint64& total);

    void* mHandle = nullptr;
    QByteArray mPath;
    std::optional<QByteArray> mPassword;
    bool mEndOfList = false;
    bool mEmpty = false;
    std::unique_ptr<Entry> mCurrent;
    bool mCurrentValid = false;
    std::vector<char> mNames;
    std::vector<char> mExtras;
    std::optional<mode_t> mUmask;
    QString mRootMade;
    std::unique_ptr<PUNIXBeneathWriter> mWriter;
    mode_t mAddedPermissions = 0;
    qint64 mSizeLimit = -1;
    qint64 mWritten = 0;
};
