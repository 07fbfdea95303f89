#include "core/fields/ZipWriter.h"

#include <zip.h>
#include <zlib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/crypto/GSecureRandom.h"
#include "base/filehandler/WholeFileWriter.h"
#include "base/platform/PItemStatus.h"
#include "core/fields/WinZipAes.h"
#include "core/fields/ZipFileIo.h"
#include "core/fields/ZipTraditionalCipher.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr uLong kVersionMadeBy = (3u << 8) | 30u;  // Unix, zip 3.0
constexpr uLong kUtf8Flag = 0x0800;
constexpr int kAesStrength = 3;
constexpr uint16_t kAesVersionNeeded = 51;

// The Unix file types that an entry's mode names.
constexpr uint32_t kFileType = 0100000;
constexpr uint32_t kFolderType = 0040000;

uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Get64(const unsigned char* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
void Put16(unsigned char* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

// minizip's open of the staged archive, closed on exec: a child started on
// another thread keeps no descriptor of the staging.
voidpf OpenStaged(voidpf, const void* name, int mode) {
    const char* how = nullptr;
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
        how = "rbe";
    } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
        how = "r+be";
    } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
        how = "wbe";
    }
    return how && name ? std::fopen(static_cast<const char*>(name), how) : nullptr;
}

bool WriteAt(QFile& file, const void* buffer, size_t size, uint64_t offset) {
    return file.seek(qint64(offset)) &&
           file.write(static_cast<const char*>(buffer), qint64(size)) == qint64(size);
}

bool ReadSome(QFile& file, char* buffer, size_t size, size_t& got) {
    const qint64 n = file.read(buffer, qint64(size));
    if (n < 0) return false;
    got = size_t(n);
    return true;
}

// The CRC-32 of a whole file, which traditional encryption needs before the
// data.
bool FileCrc(QFile& file, uLong& crc) {
    crc = crc32(0, nullptr, 0);
    std::vector<char> buffer(kChunk);
    for (;;) {
        size_t got = 0;
        if (!ReadSome(file, buffer.data(), buffer.size(), got)) return false;
        if (got == 0) break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(got));
    }
    return file.seek(0);
}

}  // namespace

struct ZipWriter::State {
    z_stream deflater{};
    bool ready = false;
    int level = 0;
    std::vector<char> in = std::vector<char>(kChunk);
    std::vector<char> out = std::vector<char>(kChunk);
    ~State() {
        if (ready) deflateEnd(&deflater);
    }
};

ZipWriter::ZipWriter(const QString& path) : mPath(QDir::cleanPath(path)) {}

ZipWriter::~ZipWriter() { discard(); }

bool ZipWriter::open(bool append) {
    if (mPath.isEmpty() || mHandle) return false;
    // Synced when it replaces an archive, and when AES entries are marked in
    // it.
    mFile = std::make_unique<Orvanta::WholeFileWriter>(mPath, Orvanta::WholeFileWriter::Sync::kReplaced);
    if (!mFile->open()) {
        discard();
        return false;
    }
    mTempPath = QFile::encodeName(mFile->stagedPath());
    if (append) {
        QFile existing;
        bool copied = BoundedFileRead::Open(mPath, FileBounds::kArchive, existing).isEmpty();
        while (copied && !existing.atEnd()) {
            const QByteArray chunk = existing.read(qint64(kChunk));
            copied = !chunk.isEmpty() && mFile->write(chunk);
        }
        if (!copied || existing.error() != QFileDevice::NoError) {
            discard();
            return false;
        }
    }
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = &OpenStaged;
    mHandle = zipOpen2_64(mTempPath.constData(), append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE,
                          nullptr, &functions);
    if (!mHandle) discard();
    return mHandle != nullptr;
}

void ZipWriter::setPassword(const ZipPassword& password) {
    mAes = password.aes();
    mPassword = password.password();
}

bool ZipWriter::addFile(const QFileInfo& info, const QString& nameInArchive) {
    if (!mHandle) return false;
    QString name = nameInArchive;
    while (name.startsWith('/') || name.startsWith('\\')) name.remove(0, 1);
    const QString path = info.absoluteFilePath();
    const PItemStatus st = PItemStatus::Of(QFile::encodeName(path).constData(), true);
    if (name.isEmpty() || !st.Exists()) return false;
    const bool folder = st.kind == PItemStatus::kFolder;
    if (!folder && st.kind != PItemStatus::kFile) return false;
    if (folder && !name.endsWith('/')) name += '/';
    const QByteArray bytes = name.toUtf8();
    bool ascii = true;
    for (const char c : bytes) ascii &= static_cast<unsigned char>(c) < 0x80;

    zip_fileinfo fields{};
    const QDateTime modified = info.lastModified();
    fields.tmz_date.tm_year = uInt(modified.date().year());
    fields.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    fields.tmz_date.tm_mday = uInt(modified.date().day());
    fields.tmz_date.tm_hour = uInt(modified.time().hour());
    fields.tmz_date.tm_min = uInt(modified.time().minute());
    fields.tmz_date.tm_sec = uInt(modified.time().second());
    const uint32_t mode = (folder ? kFolderType : kFileType) | st.permissions;
    fields.external_fa = uLong(mode & 0xFFFF) << 16 | (folder ? 0x10 : 0);
    const uLong flags = ascii ? 0 : kUtf8Flag;
    const int zip64 = st.size >= 0xFFFFFFFFLL ? 1 : 0;
    auto* handle = static_cast<zipFile>(mHandle);
    const int level = mLevel == ZipCompressionLevel::Default ? Z_DEFAULT_COMPRESSION : int(mLevel);
    const int method = mMethod == ZipCompressionMethod::Store ? 0 : Z_DEFLATED;

    if (folder)
        return zipOpenNewFileInZip4_64(handle, bytes.constData(), &fields, nullptr, 0, nullptr, 0, nullptr, 0,
                                       0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       kVersionMadeBy, flags, 0) == ZIP_OK &&
               zipCloseFileInZip(handle) == ZIP_OK;

    QFile file;
    if (!BoundedFileRead::Open(path, FileBounds::kJobFile, file).isEmpty()) return false;
    // Entries go in raw, compressed (and encrypted) here with one deflate
    // state for the whole archive.
    const bool aes = mPassword && mAes;
    const bool traditional = mPassword && !mAes;
    const QByteArray record = aes ? WinZipAes::MakeRecord({2, kAesStrength, uint16_t(method)}) : QByteArray();
    uLong crc = 0;
    if (traditional && !FileCrc(file, crc)) return false;
    if (zipOpenNewFileInZip4_64(handle, bytes.constData(), &fields, record.constData(), uInt(record.size()),
                                record.constData(), uInt(record.size()), nullptr, method, level, 1,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                flags | (mPassword ? 1 : 0), zip64) != ZIP_OK)
        return false;
    mWroteAes |= aes;
    uLong dataCrc = 0;
    const bool written = addData(file, st.size, crc, dataCrc) && (!traditional || dataCrc == crc);
    // AES-2 entries leave the CRC 0: the MAC checks the data.
    const int closed = zipCloseFileInZipRaw64(handle, ZPOS64_T(st.size), aes ? 0 : dataCrc);
    return written && closed == ZIP_OK;
}

bool ZipWriter::addData(QFile& file, qint64 size, uLong headerCrc, uLong& crc) {
    auto* handle = static_cast<zipFile>(mHandle);
    crc = crc32(0, nullptr, 0);
    WinZipAes aes;
    std::optional<ZipTraditionalCipher> traditional;
    if (mPassword) {
        uint8_t random[16];
        try {
            GSecureRandom::Fill(random, sizeof random);
        } catch (...) {
            return false;
        }
        uint8_t header[32];
        unsigned headerSize = 0;
        if (mAes) {
            const int saltSize = WinZipAes::SaltSize(kAesStrength);
            std::memcpy(header, random, size_t(saltSize));
            if (!aes.start(*mPassword, kAesStrength, header, header + saltSize)) return false;
            headerSize = unsigned(saltSize + WinZipAes::kCheckSize);
        } else {
            traditional.emplace(mPassword->constData(), size_t(mPassword->size()));
            traditional->makeHeader(header, random, uint8_t(headerCrc >> 24));
            headerSize = ZipTraditionalCipher::kHeaderSize;
        }
        if (zipWriteInFileInZip(handle, header, headerSize) != ZIP_OK) return false;
    }

    const bool compress = mMethod != ZipCompressionMethod::Store;
    const int level = mLevel == ZipCompressionLevel::Default ? Z_DEFAULT_COMPRESSION : int(mLevel);
    if (!mState) mState = std::make_unique<State>();
    State& state = *mState;
    z_stream& deflater = state.deflater;
    if (compress) {
        if (state.ready && state.level != level) {
            deflateEnd(&deflater);
            state.ready = false;
        }
        if (state.ready) {
            if (deflateReset(&deflater) != Z_OK) return false;
        } else {
            deflater = z_stream{};
            if (deflateInit2(&deflater, level, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) !=
                Z_OK)
                return false;
            state.ready = true;
            state.level = level;
        }
    }
    std::vector<char>& in = state.in;
    std::vector<char>& out = state.out;
    const auto send = [&](char* data, size_t n) {
        if (mPassword && mAes)
            aes.encrypt(reinterpret_cast<uint8_t*>(data), n);
        else if (traditional)
            traditional->encrypt(reinterpret_cast<uint8_t*>(data), n);
        return n == 0 || zipWriteInFileInZip(handle, data, unsigned(n)) == ZIP_OK;
    };
    bool good = true;
    qint64 read = 0;
    for (bool last = false; good && !last;) {
        size_t got = 0;
        if (!ReadSome(file, in.data(), in.size(), got)) {
            good = false;
            break;
        }
        read += qint64(got);
        last = got == 0;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), uInt(got));
        if (!compress) {
            good = send(in.data(), got);
            continue;
        }
        deflater.next_in = reinterpret_cast<Bytef*>(in.data());
        deflater.avail_in = uInt(got);
        int result = Z_OK;
        do {
            deflater.next_out = reinterpret_cast<Bytef*>(out.data());
            deflater.avail_out = uInt(out.size());
            result = deflate(&deflater, last ? Z_FINISH : Z_NO_FLUSH);
            good = result != Z_STREAM_ERROR && send(out.data(), out.size() - deflater.avail_out);
        } while (good && (deflater.avail_out == 0 || (last && result != Z_STREAM_END)));
    }
    if (!good || read != size) return false;
    if (!mPassword || !mAes) return true;
    uint8_t mac[WinZipAes::kMacSize];
    aes.finish(mac);
    return zipWriteInFileInZip(handle, mac, sizeof mac) == ZIP_OK;
}

// minizip writes no method 99, so the AES entries go in with their
// compression's method and are marked afterwards, in the central directory
// and in their local headers.
bool ZipWriter::markAesEntries() {
    QFile fd(QFile::decodeName(mTempPath));
    if (!fd.open(QIODevice::ReadWrite)) return false;
    if (fd.size() < 22) return false;
    const uint64_t size = uint64_t(fd.size());
    const size_t tail = size_t(std::min<uint64_t>(size, 22 + 0xFFFF));
    std::vector<unsigned char> end(tail);
    if (!ZipFileIo::ReadAt(fd, end.data(), tail, size - tail)) return false;
    qsizetype at = qsizetype(tail) - 22;
    while (at >= 0 && Get32(end.data() + at) != 0x06054b50) --at;
    if (at < 0) return false;
    uint64_t count = Get16(end.data() + at + 10);
    uint64_t offset = Get32(end.data() + at + 16);
    if (offset == 0xFFFFFFFFu || count == 0xFFFF) {
        const uint64_t locatorAt = size - tail + uint64_t(at) - 20;
        unsigned char locator[20], record[56];
        if (uint64_t(at) + (size - tail) < 20 || !ZipFileIo::ReadAt(fd, locator, 20, locatorAt) ||
            Get32(locator) != 0x07064b50 || !ZipFileIo::ReadAt(fd, record, 56, Get64(locator + 8)) ||
            Get32(record) != 0x06064b50)
            return false;
        count = Get64(record + 32);
        offset = Get64(record + 48);
    }
    for (uint64_t i = 0; i < count; ++i) {
        unsigned char central[46];
        if (!ZipFileIo::ReadAt(fd, central, 46, offset) || Get32(central) != 0x02014b50) return false;
        const uint16_t nameSize = Get16(central + 28), extraSize = Get16(central + 30),
                       commentSize = Get16(central + 32);
        QByteArray extra(extraSize, '\0');
        if (!ZipFileIo::ReadAt(fd, extra.data(), extraSize, offset + 46 + nameSize)) return false;
        WinZipAes::Record record;
        if (WinZipAes::FindRecord(extra, record) && Get16(central + 10) != WinZipAes::kMethod) {
            const uint32_t localAt = Get32(central + 42);
            unsigned char local[30];
            if (localAt == 0xFFFFFFFFu || !ZipFileIo::ReadAt(fd, local, 30, localAt) ||
                Get32(local) != 0x04034b50)
                return false;
            Put16(central + 6, kAesVersionNeeded);
            Put16(central + 10, WinZipAes::kMethod);
            Put16(local + 4, kAesVersionNeeded);
            Put16(local + 8, WinZipAes::kMethod);
            if (!WriteAt(fd, central, 46, offset) || !WriteAt(fd, local, 30, localAt)) return false;
        }
        offset += 46 + nameSize + extraSize + commentSize;
    }
    if (!fd.flush()) return false;
    mFile->syncAlways();
    return true;
}

bool ZipWriter::close() {
    if (!mHandle) return false;
    const int closed = zipClose(static_cast<zipFile>(mHandle), nullptr);
    mHandle = nullptr;
    const bool good = closed == ZIP_OK && (!mWroteAes || markAesEntries()) && mFile->commit();
    discard();
    return good;
}

void ZipWriter::discard() {
    if (mHandle) {
        zipClose(static_cast<zipFile>(mHandle), nullptr);
        mHandle = nullptr;
    }
    mFile.reset();
    mTempPath.clear();
}
