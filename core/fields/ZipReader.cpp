#include "core/fields/ZipReader.h"

#include <unzip.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/filehandler/FileNameText.h"
#include "base/platform/PBoundedFile.h"
#include "base/platform/PUNIXBeneathWriter.h"
#include "core/fields/WinZipAes.h"
#include "core/fields/ZipFileIo.h"
#include "core/fields/ZipFileMode.h"
#include "core/fields/ZipTraditionalCipher.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
// The system's longest path, its terminating zero included.
constexpr qsizetype kMaxPathBytes = 4096;

// Code page 437 above 0x7F; below it the bytes are ASCII.
constexpr char16_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr uint16_t kUtf8Flag = 0x0800;
constexpr uint16_t kEncryptedFlag = 0x0001;

uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The name of the 0xD3 0xD7 record: its length is 32-bit big-endian, its data
// starts with the UTF-8 byte-order mark. Other records have the usual 16-bit
// little-endian length.
std::optional<QString> FindUnicodeRecord(const QByteArray& extra) {
    const auto* p = reinterpret_cast<const unsigned char*>(extra.constData());
    const qsizetype size = extra.size();
    qsizetype at = 0;
    while (at + 2 <= size) {
        if (p[at] == 0xD3 && p[at + 1] == 0xD7) {
            if (size - at < 6) return std::nullopt;
            const uint32_t length = uint32_t(p[at + 2]) << 24 | uint32_t(p[at + 3]) << 16 |
                                    uint32_t(p[at + 4]) << 8 | uint32_t(p[at + 5]);
            const qsizetype start = at + 6;
            if (length <= 2 || qint64(length) > qint64(size - start)) return std::nullopt;
            if (p[start] != 0xEF || p[start + 1] != 0xBB || p[start + 2] != 0xBF) return std::nullopt;
            return QString::fromUtf8(extra.constData() + start + 3, qsizetype(length) - 3);
        }
        if (size - at < 4) return std::nullopt;
        const uint16_t length = Get16(p + at + 2);
        if (length > size - at - 4) return std::nullopt;
        at += 4 + length;
    }
    return std::nullopt;
}

QString DecodeEntryName(const QByteArray& raw, const QByteArray& extra, uint16_t flag) {
    QString name;
    const std::optional<QString> unicode = FindUnicodeRecord(extra);
    if (unicode) {
        name = unicode->isEmpty() ? QString::fromUtf8(raw) : *unicode;
    } else if ((flag & kUtf8Flag) || IsValidUtf8(raw)) {
        name = QString::fromUtf8(raw);
    } else {
        name.reserve(raw.size());
        for (const char c : raw) {
            const auto byte = static_cast<unsigned char>(c);
            name.append(byte < 0x80 ? QChar(byte) : QChar(kCodePage437[byte - 0x80]));
        }
    }
    if (name.startsWith('/')) name.remove(0, 1);
    name.replace('\\', '/');
    return name;
}

// The Unix file type bits of a mode, and the folder's.
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kFolderType = 0040000;

// minizip's open of an archive: the bounded open, so that a FIFO or a
// device is refused at once instead of holding the reader; minizip's own
// stream functions go on from the stream.
voidpf OpenArchive(voidpf, const void* name, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !name) return nullptr;
    PBoundedFile file;
    if (file.Open(static_cast<const char*>(name), FileBounds::kArchive) != PBoundedFile::Status::kOk)
        return nullptr;
    FILE* stream = ::fdopen(file.GetDescriptor(), "rb");
    if (stream) file.Release();
    return stream;
}

// minizip opens no archive without entries: such an archive is its end
// record alone (and its comment).
bool IsEmptyArchive(const QByteArray& path) {
    QFile file;
    if (!BoundedFileRead::Open(QFile::decodeName(path), 22 + 0xFFFF, file).isEmpty()) return false;
    const qint64 size = file.size();
    if (size < 22 || size > 22 + 0xFFFF) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!ZipFileIo::ReadAt(file, bytes.data(), bytes.size(), 0)) return false;
    const unsigned char* p = bytes.data();
    return Get32(p) == 0x06054b50 && Get16(p + 8) == 0 && Get16(p + 10) == 0 && Get32(p + 12) == 0 &&
           Get32(p + 16) == 0 && size_t(22) + Get16(p + 20) == bytes.size();
}

}  // namespace

struct ZipReader::Entry {
    unz_file_info64 info{};
    QByteArray rawName;
    QByteArray extra;
};

ZipReader::ZipReader(const QString& path) : mPath(QDir::cleanPath(path).toUtf8()) {}

ZipReader::~ZipReader() {
    if (mHandle) close();
}

bool ZipReader::open() {
    if (mPath.isEmpty()) return false;
    mEndOfList = false;
    mCurrentValid = false;
    if (mHandle) close();
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = &OpenArchive;
    mHandle = unzOpen2_64(mPath.constData(), &functions);
    mEmpty = !mHandle && IsEmptyArchive(mPath);
    return mHandle != nullptr || mEmpty;
}

bool ZipReader::close() {
    mCurrentValid = false;
    mEndOfList = false;
    if (mEmpty) {
        mEmpty = false;
        return true;
    }
    if (!mHandle) return false;
    const int result = unzClose(static_cast<unzFile>(mHandle));
    mHandle = nullptr;
    return result == UNZ_OK;
}

bool ZipReader::isOpen() const { return mHandle != nullptr || mEmpty; }

bool ZipReader::gotoFirstEntry() {
    mCurrentValid = false;
    mEndOfList = mEmpty;
    if (!mHandle) return false;
    // minizip reads a first record even where the directory holds none.
    unz_global_info64 global;
    if (unzGetGlobalInfo64(static_cast<unzFile>(mHandle), &global) == UNZ_OK && global.number_entry == 0) {
        mEndOfList = true;
        return false;
    }
    const int result = unzGoToFirstFile(static_cast<unzFile>(mHandle));
    mEndOfList = result == UNZ_END_OF_LIST_OF_FILE;
    return result == UNZ_OK;
}

bool ZipReader::gotoNextEntry() {
    mCurrentValid = false;
    mEndOfList = mEmpty;
    if (!mHandle) return false;
    const int result = unzGoToNextFile(static_cast<unzFile>(mHandle));
    mEndOfList = result == UNZ_END_OF_LIST_OF_FILE;
    return result == UNZ_OK;
}

void ZipReader::setPassword(const QString& password) { mPassword = password.toUtf8(); }

qint64 ZipReader::entryCount() const {
    if (!mHandle) return 0;
    unz_global_info64 info;
    if (unzGetGlobalInfo64(static_cast<unzFile>(mHandle), &info) != UNZ_OK) return 0;
    return qint64(info.number_entry);
}

// The current entry's record, read once per position.
bool ZipReader::readEntry(Entry& entry) {
    if (!mHandle) return false;
    if (!mCurrent) {
        mCurrent = std::make_unique<Entry>();
        mNames.resize(0x10000);
        mExtras.resize(0x10000);
    }
    if (!mCurrentValid) {
        Entry& current = *mCurrent;
        if (unzGetCurrentFileInfo64(static_cast<unzFile>(mHandle), &current.info, mNames.data(),
                                    uLong(mNames.size()), mExtras.data(), uLong(mExtras.size()), nullptr,
                                    0) != UNZ_OK ||
            current.info.size_filename > mNames.size() || current.info.size_file_extra > mExtras.size())
            return false;
        current.rawName = QByteArray(mNames.data(), qsizetype(current.info.size_filename));
        current.extra = QByteArray(mExtras.data(), qsizetype(current.info.size_file_extra));
        mCurrentValid = true;
    }
    entry = *mCurrent;
    return true;
}

std::optional<QString> ZipReader::currentEntryName() {
    Entry entry;
    if (!readEntry(entry)) return std::nullopt;
    return DecodeEntryName(entry.rawName, entry.extra, uint16_t(entry.info.flag));
}

bool ZipReader::currentEntryIsFolder() {
    Entry entry;
    if (!readEntry(entry)) return false;
    if (entry.rawName.endsWith('/') || entry.rawName.endsWith('\\')) return true;
    const uint32_t attributes = uint32_t(entry.info.external_fa);
    const int system = int(entry.info.version >> 8);
    if ((attributes & 0x10) && (system == 0 || system == 10)) return true;
    return ZipFileMode::IsUnixSystem(system) && ((attributes >> 16) & kTypeMask) == kFolderType;
}

std::optional<quint64> ZipReader::currentEntrySize() {
    Entry entry;
    if (!readEntry(entry)) return std::nullopt;
    return quint64(entry.info.uncompressed_size);
}

bool ZipReader::sink(const Entry& entry, PUNIXBeneathWriter* file, QByteArray* memory, qint64 maxBytes,
                     const char* data, size_t size, qint64& total) {
    total += qint64(size);
    // No entry gives more than it declares, so the sizes of the directory
    // bound what an archive writes.
    if (uint64_t(total) > entry.info.uncompressed_size) return false;
    if (mSizeLimit >= 0 && mWritten + qint64(size) > mSizeLimit) return false;
    mWritten += qint64(size);
    if (memory) {
        if (total > maxBytes) return false;
        memory->append(data, qsizetype(size));
        return true;
    }
    return file->Write(data, size);
}

bool ZipReader::copyData(const Entry& entry, PUNIXBeneathWriter* file, QByteArray* memory, qint64 maxBytes) {
    if (entry.info.flag & kEncryptedFlag) return copyEncryptedData(entry, file, memory, maxBytes);
    auto* handle = static_cast<unzFile>(mHandle);
    if (unzOpenCurrentFile(handle) != UNZ_OK) return false;
    std::vector<char> buffer(kChunk);
    qint64 total = 0;
    bool good = true;
    for (;;) {
        const int n = unzReadCurrentFile(handle, buffer.data(), unsigned(buffer.size()));
        if (n < 0) good = false;
        if (n <= 0) break;
        if (!sink(entry, file, memory, maxBytes, buffer.data(), size_t(n), total)) {
            good = false;
            break;
        }
    }
    const int closed = unzCloseCurrentFile(handle);
    return good && closed == UNZ_OK && uint64_t(total) == entry.info.uncompressed_size;
}

// Encrypted entries are read here from the entry's raw bytes: minizip
// refuses method 99, and its traditional decryption is not used.
bool ZipReader::copyEncryptedData(const Entry& entry, PUNIXBeneathWriter* file, QByteArray* memory,
                                  qint64 maxBytes) {
    if (!mPassword) return false;
    const bool aesEntry = entry.info.compression_method == WinZipAes::kMethod;
    WinZipAes::Record record;
    if (aesEntry && !WinZipAes::FindRecord(entry.extra, record)) return false;
    const uint16_t method = aesEntry ? record.method : uint16_t(entry.info.compression_method);
    if (method != 0 && method != Z_DEFLATED) return false;

    QFile archive;
    if (!BoundedFileRead::Open(QFile::decodeName(mPath), FileBounds::kArchive, archive).isEmpty())
        return false;
    unsigned char central[46];
    const uint64_t centralAt = unzGetOffset64(static_cast<unzFile>(mHandle));
    if (!ZipFileIo::ReadAt(archive, central, sizeof central, centralAt) || Get32(central) != 0x02014b50)
        return false;
    uint64_t localAt = Get32(central + 42);
    if (localAt == 0xFFFFFFFFu) {
        // The Zip64 record: the sizes that overflowed come first.
        const auto* p = reinterpret_cast<const unsigned char*>(entry.extra.constData());
        const qsizetype size = entry.extra.size();
        bool found = false;
        for (qsizetype at = 0; at + 4 <= size && !found;) {
            const uint16_t tag = Get16(p + at), length = Get16(p + at + 2);
            if (length > size - at - 4) return false;
            if (tag == 0x0001) {
                const qsizetype field = at + 4 + (Get32(central + 24) == 0xFFFFFFFFu ? 8 : 0) +
                                        (Get32(central + 20) == 0xFFFFFFFFu ? 8 : 0);
                if (field + 8 > at + 4 + length) return false;
                localAt = uint64_t(Get32(p + field)) | uint64_t(Get32(p + field + 4)) << 32;
                found = true;
            }
            at += 4 + length;
        }
        if (!found) return false;
    }
    unsigned char local[30];
    if (!ZipFileIo::ReadAt(archive, local, sizeof local, localAt) || Get32(local) != 0x04034b50) return false;
    uint64_t at = localAt + 30 + Get16(local + 26) + Get16(local + 28);

    const int saltSize = aesEntry ? WinZipAes::SaltSize(record.strength) : 0;
    const uint64_t header =
        aesEntry ? uint64_t(saltSize) + WinZipAes::kCheckSize : uint64_t(ZipTraditionalCipher::kHeaderSize);
    const uint64_t trailer = aesEntry ? WinZipAes::kMacSize : 0;
    if (entry.info.compressed_size < header + trailer) return false;
    uint64_t remaining = entry.info.compressed_size - header - trailer;
    uint8_t head[32];
    if (!ZipFileIo::ReadAt(archive, head, size_t(header), at)) return false;
    at += header;

    WinZipAes aes;
    std::optional<ZipTraditionalCipher> traditional;
    if (aesEntry) {
        uint8_t check[WinZipAes::kCheckSize];
        if (!aes.start(*mPassword, record.strength, head, check) ||
            std::memcmp(check, head + saltSize, WinZipAes::kCheckSize) != 0)
            return false;
    } else {
        traditional.emplace(mPassword->constData(), size_t(mPassword->size()));
        // With a data descriptor the check byte is the high byte of the time.
        const uint8_t expected =
            (entry.info.flag & 0x0008) ? uint8_t(entry.info.dosDate >> 8) : uint8_t(entry.info.crc >> 24);
        if (traditional->openHeader(head) != expected) return false;
    }

    z_stream inflater{};
    const bool deflated = method == Z_DEFLATED;
    if (deflated && inflateInit2(&inflater, -MAX_WBITS) != Z_OK) return false;
    std::vector<char> in(kChunk), out(kChunk);
    qint64 total = 0;
    uLong crc = crc32(0, nullptr, 0);
    bool good = true, ended = !deflated;
    while (good && remaining > 0) {
        const size_t n = size_t(std::min<uint64_t>(remaining, in.size()));
        if (!ZipFileIo::ReadAt(archive, in.data(), n, at)) {
            good = false;
            break;
        }
        at += n;
        remaining -= n;
        auto* bytes = reinterpret_cast<uint8_t*>(in.data());
        if (aesEntry)
            aes.decrypt(bytes, n);
        else
            traditional->decrypt(bytes, n);
        if (!deflated) {
            crc = crc32(crc, bytes, uInt(n));
            good = sink(entry, file, memory, maxBytes, in.data(), n, total);
            continue;
        }
        inflater.next_in = bytes;
        inflater.avail_in = uInt(n);
        while (good && inflater.avail_in > 0 && !ended) {
            inflater.next_out = reinterpret_cast<Bytef*>(out.data());
            inflater.avail_out = uInt(out.size());
            const int result = inflate(&inflater, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) good = false;
            const size_t made = out.size() - inflater.avail_out;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), uInt(made));
            if (good && made > 0) good = sink(entry, file, memory, maxBytes, out.data(), made, total);
            if (result == Z_STREAM_END) ended = true;
        }
    }
    if (deflated) inflateEnd(&inflater);
    if (!good || !ended) return false;
    if (aesEntry) {
        uint8_t mac[WinZipAes::kMacSize], stored[WinZipAes::kMacSize];
        aes.finish(mac);
        if (!ZipFileIo::ReadAt(archive, stored, sizeof stored, at)) return false;
        unsigned char differ = 0;
        for (int i = 0; i < WinZipAes::kMacSize; ++i) differ |= mac[i] ^ stored[i];
        if (differ) return false;
    }
    // AES version 2 leaves the CRC 0; its MAC has checked the data.
    if ((!aesEntry || record.version == 1) && crc != entry.info.crc) return false;
    return uint64_t(total) == entry.info.uncompressed_size;
}

bool ZipReader::readCurrentEntry(QByteArray& data, qint64 maxBytes) {
    data.clear();
    Entry entry;
    if (!readEntry(entry)) return false;
    return copyData(entry, nullptr, &data, maxBytes);
}

ZipReader::SaveResult ZipReader::saveCurrentEntry(const QString& targetPath, const QString& rootPath,
                                                  QString* written) {
    if (!mHandle) return SaveResult::Failed;
    Entry entry;
    if (!readEntry(entry)) return SaveResult::Failed;
    const bool folder = currentEntryIsFolder();
    const QString root = QDir::cleanPath(rootPath);
    const QString target = ReplaceFileNameControls(QDir::cleanPath(targetPath));
    if (!target.startsWith(root + '/') && !(root == "/" && target.startsWith('/')))
        return SaveResult::Skipped;
    const QStringList parts = target.mid(root.size()).split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains("..")) return SaveResult::Skipped;
    // The walk by folders could go deeper than any path reaches, leaving
    // folders that no path can name or remove.
    if (QFile::encodeName(target).size() >= kMaxPathBytes) return SaveResult::Failed;
    if (written) *written = target;

    // The walk goes by folder descriptors below the root, so that no link
    // in the destination is followed, whatever else changes it meanwhile.
    if (root != mRootMade || !mWriter) {
        mRootMade.clear();
        if (!QDir().mkpath(root)) return SaveResult::Failed;
        if (!mWriter) mWriter = std::make_unique<PUNIXBeneathWriter>();
        if (!mWriter->Open(QFile::encodeName(root).toStdString())) return SaveResult::Failed;
        mWriter->SetAddedPermissions(mAddedPermissions);
        mRootMade = root;
    }
    std::vector<std::string> steps;
    steps.reserve(size_t(parts.size()));
    for (const QString& part : parts) steps.push_back(QFile::encodeName(part).toStdString());
    const PUNIXBeneathWriter::Outcome outcome =
        folder ? mWriter->MakeFolders(steps) : mWriter->OpenFile(steps);
    if (outcome == PUNIXBeneathWriter::Outcome::kLink) return SaveResult::Skipped;
    if (outcome != PUNIXBeneathWriter::Outcome::kDone) return SaveResult::Failed;
    if (folder) return SaveResult::Saved;

    if (!copyData(entry, mWriter.get(), nullptr, 0)) {
        mWriter->RemoveFile();
        return SaveResult::Failed;
    }
    struct tm date {};
    date.tm_year = int(entry.info.tmu_date.tm_year) - 1900;
    date.tm_mon = int(entry.info.tmu_date.tm_mon);
    date.tm_mday = int(entry.info.tmu_date.tm_mday);
    date.tm_hour = int(entry.info.tmu_date.tm_hour);
    date.tm_min = int(entry.info.tmu_date.tm_min);
    date.tm_sec = int(entry.info.tmu_date.tm_sec);
    date.tm_isdst = -1;
    const time_t when = std::mktime(&date);
    std::optional<int64_t> modified;
    if (when != time_t(-1)) modified = int64_t(when);
    if (!mUmask) mUmask = ZipFileMode::Umask();
    const std::optional<mode_t> mode =
        ZipFileMode::ExtractedMode(int(entry.info.version >> 8), uint32_t(entry.info.external_fa), *mUmask);
    std::optional<uint32_t> bits;
    if (mode) bits = uint32_t(*mode);
    return mWriter->CloseFile(modified, bits) ? SaveResult::Saved : SaveResult::Failed;
}
