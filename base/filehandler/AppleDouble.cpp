#include "base/filehandler/AppleDouble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/FileHandler.h"
#include "base/filehandler/ILogInterface.h"
#include "base/platform/PMacForkImp.h"

namespace {

const QString kPrefix = QStringLiteral("._");
const QString kArchiveFolder = QStringLiteral("__MACOSX");

bool ReadUInt32(QIODevice& device, uint32_t& value) {
    unsigned char bytes[4];
    if (device.read(reinterpret_cast<char*>(bytes), 4) != 4) return false;
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

bool ReadUInt16(QIODevice& device, uint16_t& value) {
    unsigned char bytes[2];
    if (device.read(reinterpret_cast<char*>(bytes), 2) != 2) return false;
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

bool Fail(const char* message) {
    Orvanta::logAssert(QString::fromLatin1(message), QStringLiteral("getMacFileType"));
    return false;
}

// Field widths of one 16-byte Finder info record.
constexpr int kFileInfoWidths[] = {4, 4, 2, 2, 2, 2};
constexpr int kExtendedInfoWidths[] = {2, 2, 2, 2, 2, 2, 4};

template <size_t N>
bool WriteFields(QIODevice& device, const uint8_t info[16], const int (&widths)[N]) {
    int offset = 0;
    for (int width : widths) {
        if (width == 4) {
            uint32_t native;
            std::memcpy(&native, info + offset, 4);
            if (!AppleDouble::writeUInt32(device, native)) return false;
        } else {
            uint16_t native;
            std::memcpy(&native, info + offset, 2);
            if (!AppleDouble::writeUInt16(device, native)) return false;
        }
        offset += width;
    }
    return true;
}

}  // namespace

bool AppleDouble::isAppleDoubleName(const QString& path) {
    return QFileInfo(path).fileName().startsWith(kPrefix);
}

QString AppleDouble::getCounterpart(const QString& path) {
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return QString();
    if (!isAppleDoubleName(path)) return AppleFiles::getAppleDoublePath(path);
    QString data = info.absolutePath() + "/" + info.fileName().mid(kPrefix.size());
    QFileInfo dataInfo(data);
    return dataInfo.exists() || dataInfo.isSymLink() ? data : QString();
}

bool AppleDouble::hasMacMetadata(const QString& path) {
    std::string native = QFile::encodeName(path).toStdString();
    return PMacForkImp::AttributeSize(native, "user.com.apple.FinderInfo") > 0 ||
           PMacForkImp::AttributeSize(native, "user.com.apple.ResourceFork") > 0;
}

bool AppleDouble::writeUInt16(QIODevice& device, uint16_t value) {
    char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    return device.write(bytes, 2) > 0;
}

bool AppleDouble::writeUInt32(QIODevice& device, uint32_t value) {
    char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
                     static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
    return device.write(bytes, 4) > 0;
}

bool AppleDouble::writeFileInfo(QIODevice& device, const uint8_t info[16]) {
    return WriteFields(device, info, kFileInfoWidths);
}

bool AppleDouble::writeExtendedFileInfo(QIODevice& device, const uint8_t info[16]) {
    return WriteFields(device, info, kExtendedInfoWidths);
}

void AppleDouble::swapBytes(QByteArray& bytes, int first, int second) {
    if (first < 0 || second < 0 || first >= bytes.size() || second >= bytes.size()) return;
    std::swap(bytes[first], bytes[second]);
}

void AppleDouble::swapBytes32(QByteArray& bytes, int position) {
    if (position < 0 || position + 4 > bytes.size()) return;
    swapBytes(bytes, position, position + 3);
    swapBytes(bytes, position + 1, position + 2);
}

void AppleDouble::swapBytes16(QByteArray& bytes, int position) {
    if (position < 0 || position + 2 > bytes.size()) return;
    swapBytes(bytes, position, position + 1);
}

void AppleDouble::swapFinderInfo(QByteArray& info) {
    if (info.size() < 32) return;
    PMacForkImp::SwapFinderInfo(reinterpret_cast<uint8_t*>(info.data()), 32);
}

bool AppleDouble::readString(QIODevice& device, int count, QString& text) {
    if (count <= 0) return false;
    QByteArray bytes = device.read(count);
    text = QString::fromLatin1(bytes);
    return !bytes.isEmpty();
}

QString AppleDouble::create(const QString& dataFile, const QString& folder) {
    QFileInfo data(dataFile);
    if (!data.exists() || !AppleFiles::getAppleDoublePath(dataFile).isEmpty()) return QString();
    QString into = folder.isEmpty() ? data.absolutePath() : folder;
    QFile companion(QDir(into).absoluteFilePath(kPrefix + data.fileName()));
    if (!companion.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    writeUInt32(companion, kMagic);
    writeUInt32(companion, kVersion);
    companion.write(QByteArray(16, '\0'));

    PMacResourceFork fork;
    AppleFiles::FSRef ref;
    bool haveRef = AppleFiles::getFSRef(dataFile, ref);
    bool forkOpen = haveRef && fork.Open(ref.nativePath.toStdString(), false);
    int64_t forkSize = forkOpen ? fork.Size() : 0;
    writeUInt16(companion, forkSize > 0 ? 2 : 1);
    writeUInt32(companion, kFinderInfoEntry);
    writeUInt32(companion, 50);
    writeUInt32(companion, 32);
    writeUInt32(companion, kResourceForkEntry);
    writeUInt32(companion, 82);
    writeUInt32(companion, static_cast<uint32_t>(forkSize));

    uint8_t info[32];
    if (haveRef && PMacForkImp::GetFinderInfo(ref.nativePath.toStdString(), info)) {
        writeFileInfo(companion, info);
        writeExtendedFileInfo(companion, info + 16);
        char chunk[kChunk];
        int64_t offset = 0;
        while (offset < forkSize) {
            int64_t got = fork.Read(offset, chunk, kChunk);
            if (got <= 0) break;
            companion.write(chunk, got);
            offset += got;
        }
    } else {
        companion.write(QByteArray(32, '\0'));
    }
    fork.Close();
    companion.close();
    return QFileInfo(companion).absoluteFilePath();
}

bool AppleDouble::readCompanion(QIODevice& device, MacFileInfo* info, PMacResourceFork* fork,
                                bool* wroteFork) {
    if (wroteFork) *wroteFork = false;
    device.seek(0);
    uint32_t magic = 0;
    if (!ReadUInt32(device, magic) || magic != kMagic)
        return Fail("Can't read magic number from appledouble file");
    uint32_t version = 0;
    if (!ReadUInt32(device, version) || version != kVersion)
        return Fail("Invalid version of appledouble file");
    if (device.read(16).size() != 16) return Fail("Invalid filler in the appledouble file");
    uint16_t count = 0;
    if (!ReadUInt16(device, count)) return Fail("Can't read entries number in the appledouble file");
    const qint64 total = device.size();
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
        if (!ReadUInt32(device, id)) return Fail("Can't read version number of the entry");
        if (!ReadUInt32(device, offset)) return Fail("Can't read offset of the entry");
        if (!ReadUInt32(device, length)) return Fail("Can't read version number of the entry");
        qint64 table = device.pos();
        if (id == kFinderInfoEntry && info) {
            if (length >= 8 && offset <= total && device.seek(offset)) {
                // Never more than the companion holds, whatever it claims.
                qint64 wanted = std::min<qint64>(length, std::max<qint64>(0, total - offset));
                info->finderInfo = device.read(wanted);
                info->type = QString::fromUtf8(info->finderInfo.left(4));
                info->creator = QString::fromUtf8(info->finderInfo.mid(4, 4));
            }
            device.seek(table);
        } else if (id == kResourceForkEntry && fork) {
            if (offset <= total && device.seek(offset)) {
                char chunk[kChunk];
                int64_t written = 0;
                while (written < length) {
                    qint64 want = std::min<qint64>(kChunk, int64_t(length) - written);
                    qint64 got = device.read(chunk, want);
                    if (got <= 0) break;
                    if (!fork->Write(written, chunk, got)) break;
                    written += got;
                }
            }
            if (wroteFork) *wroteFork = true;
            device.seek(table);
        }
    }
    return true;
}

bool AppleDouble::getMacFileType(const QString& companion, MacFileInfo* info, PMacResourceFork* fork,
                                 bool* wroteFork) {
    if (wroteFork) *wroteFork = false;
    QFile file(companion);
    if (!file.open(QIODevice::ReadOnly)) return Fail("Can't open file for reading");
    return readCompanion(file, info, fork, wroteFork);
}

bool AppleDouble::apply(const QString& dataFile, const QString& companion, bool* wroteFork) {
    if (companion.isEmpty()) return false;
    PMacResourceFork fork;
    std::string native = QFile::encodeName(dataFile).toStdString();
    if (!fork.Open(native, true)) return false;
    MacFileInfo info;
    bool read = getMacFileType(companion, &info, &fork, wroteFork);
    fork.Close();
    bool applied = false;
    if (read && info.finderInfo.size() >= 32) {
        QByteArray finder = info.finderInfo.left(32);
        swapFinderInfo(finder);
        applied = PMacForkImp::SetFinderInfo(native, reinterpret_cast<const uint8_t*>(finder.constData()));
    }
    Orvanta::FileHandler::GetInstance().remove(companion, true);
    return applied;
}

QString AppleDouble::findArchiveCompanion(const QString& file, const QString& root) {
    QFileInfo info(file);
    if (!info.exists()) return QString();
    QString base = root;
    while (base.size() > 1 && base.endsWith(QChar('/'))) base.chop(1);
    QString folder = info.absolutePath();
    if (!folder.startsWith(base)) return QString();
    QString relative = folder.mid(base.size());
    if (!relative.isEmpty() && !relative.startsWith(QChar('/'))) return QString();  // another folder's name
    QString candidate = base + "/" + kArchiveFolder + relative + "/" + kPrefix + info.fileName();
    return QFileInfo::exists(candidate) ? QFileInfo(candidate).absoluteFilePath() : QString();
}

void AppleDouble::mergeMacOSXFolder(const QString& folder) {
    const QString archive = QDir(folder).absoluteFilePath(kArchiveFolder);
    QFileInfo archiveInfo(archive);
    if (!archiveInfo.isDir() || archiveInfo.isSymLink()) return;
    Orvanta::FileHandler& handler = Orvanta::FileHandler::GetInstance();
    std::deque<QString> work{archive};
    while (!work.empty()) {
        QString current = work.front();
        work.pop_front();
        const QFileInfoList entries =
            // Hidden entries too: companions are dot files, and they are what
            // the archive folder holds.
            QDir(current).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::NoSort);
        for (const QFileInfo& entry : entries) {
            QString relative = entry.absoluteFilePath().mid(archive.size());
            if (entry.isDir() && !entry.isSymLink()) {
                work.push_back(entry.absoluteFilePath());
            } else if (!entry.isDir()) {
                handler.rename(entry.absoluteFilePath(), QDir(folder).absolutePath() + relative, true,
                               nullptr, true, QString());
            }
        }
    }
    handler.remove(archive, true);
}
