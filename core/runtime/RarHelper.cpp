#include "core/runtime/RarHelper.h"

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/filehandler/ILogInterface.h"

namespace {

namespace fs = std::filesystem;

const QString kSource = QStringLiteral("RarHelper::extractFiles");

struct ReadCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

// The steps of an archive path. Both separators count, so that an archive
// made on Windows cannot climb out either.
QStringList Steps(const QString& path) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return path.split(separators, Qt::SkipEmptyParts);
}

// Whether a relative path stays below its starting folder when walked step by
// step from within folder depth start.
bool StaysInside(const QString& path, int start) {
    int depth = start;
    for (const QString& step : Steps(path)) {
        if (step == QLatin1String("..")) {
            if (--depth < 0) return false;
        } else if (step != QLatin1String(".")) {
            ++depth;
        }
    }
    return true;
}

bool IsAbsolute(const QString& path) {
    return path.startsWith(u'/') || path.startsWith(u'\\') ||
           (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter());
}

// An entry's own path: relative, without "..", and naming something.
bool SafeEntryPath(const QString& path) {
    if (path.isEmpty() || IsAbsolute(path)) return false;
    const QStringList steps = Steps(path);
    if (steps.isEmpty()) return false;
    for (const QString& step : steps) {
        if (step == QLatin1String("..")) return false;
    }
    return true;
}

// A symbolic link's target, read from the folder that holds the link.
bool SafeLinkTarget(const QString& entryPath, const QString& target) {
    if (target.isEmpty() || IsAbsolute(target)) return false;
    const int folderDepth = static_cast<int>(Steps(entryPath).size()) - 1;
    return StaysInside(target, folderDepth);
}

void Refuse(const QString& what, const QString& name) { Orvanta::logError(what + name, kSource); }

// Copies one entry's data; false on a read or write failure.
bool CopyData(archive* reader, archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return true;
        if (r < ARCHIVE_WARN) return false;
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) return false;
    }
}

// Moves what the staging folder holds into the destination: files and links
// replace an item of the same name (rename(2), so a reader sees the old or
// the new file whole), folders join a folder that is there. An existing link
// is never followed.
bool MoveInto(const fs::path& from, const fs::path& to) {
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = to / it->path().filename();
        const fs::file_status source = it->symlink_status(error);
        if (error) return false;
        const fs::file_status existing = fs::symlink_status(target, error);
        if (fs::is_directory(source)) {
            if (fs::is_directory(existing)) {
                if (!MoveInto(it->path(), target)) return false;
                continue;
            }
            if (fs::exists(existing)) return false;
        } else if (fs::is_directory(existing)) {
            return false;
        }
        fs::rename(it->path(), target, error);
        if (error) return false;
    }
    return !error;
}

// Gives the owner full rights on every folder below, so that a folder an
// archive made without them does not keep the work folder from going.
void MakeRemovable(const fs::path& folder) {
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) MakeRemovable(it->path());
    }
}

// Unpacks every entry under the staging folder; true once the archive's end
// has been read.
bool UnpackAll(archive* reader, const QString& stagingRoot, const QString& archivePath) {
    std::unique_ptr<archive, WriteCloser> writer(archive_write_disk_new());
    if (!writer) return false;
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    for (;;) {
        archive_entry* entry = nullptr;
        int r = archive_read_next_header(reader, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            Refuse(QStringLiteral("Can't read archive: "), archivePath);
            return false;
        }
        // The reader hands out encrypted data as it stands, with no more than
        // an error text, so such entries are refused here.
        if (archive_entry_is_encrypted(entry)) {
            Refuse(QStringLiteral("Can't decrypt archive entry: "),
                   QFile::decodeName(archive_entry_pathname(entry)));
            return false;
        }
        const char* rawPath = archive_entry_pathname(entry);
        const QString path = rawPath ? QFile::decodeName(rawPath) : QString();
        if (!SafeEntryPath(path)) {
            Refuse(QStringLiteral("Refused archive entry outside the destination: "), path);
            return false;
        }
        if (const char* link = archive_entry_symlink(entry);
            link && !SafeLinkTarget(path, QFile::decodeName(link))) {
            Refuse(QStringLiteral("Refused link out of the destination: "), path);
            return false;
        }
        if (const char* link = archive_entry_hardlink(entry)) {
            const QString linked = QFile::decodeName(link);
            if (!SafeEntryPath(linked)) {
                Refuse(QStringLiteral("Refused link out of the destination: "), path);
                return false;
            }
            archive_entry_set_hardlink(entry, QFile::encodeName(stagingRoot + linked).constData());
        }
        archive_entry_set_pathname(entry, QFile::encodeName(stagingRoot + path).constData());
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN ||
            (archive_entry_size(entry) > 0 && !CopyData(reader, writer.get())) ||
            archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            Refuse(QStringLiteral("Can't extract archive entry: "), path);
            return false;
        }
    }
    return archive_write_close(writer.get()) >= ARCHIVE_WARN;
}

// Folders made for the destination; those still empty go again unless the
// extraction succeeded.
class MadeFolders {
public:
    explicit MadeFolders(const QString& destination) {
        for (QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(destination));
             !QFileInfo::exists(folder) && !folder.isEmpty() && folder != QLatin1String("/");
             folder = QFileInfo(folder).path()) {
            made.append(folder);
        }
    }
    ~MadeFolders() {
        if (kept) return;
        for (const QString& folder : made) {
            if (!QDir().rmdir(folder)) break;
        }
    }
    void keep() { kept = true; }

private:
    QStringList made;
    bool kept = false;
};

}  // namespace

bool RarHelper::extractFiles(const QString& archivePath, const QString& destination,
                             const QString& password) {
    std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
    if (!reader) return false;
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    if (!password.isEmpty()) archive_read_add_passphrase(reader.get(), password.toUtf8().constData());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        Refuse(QStringLiteral("Can't open archive: "), archivePath);
        return false;
    }

    MadeFolders made(destination);
    if (!QDir().mkpath(destination)) {
        Refuse(QStringLiteral("Can't create destination folder: "), destination);
        return false;
    }
    // Links in the destination's own path would trip the writer's link check.
    const QString root = QFileInfo(destination).canonicalFilePath();
    QTemporaryDir staging(root + QStringLiteral("/.~#~rar_XXXXXX"));
    if (root.isEmpty() || !staging.isValid()) {
        Refuse(QStringLiteral("Can't create a work folder in: "), destination);
        return false;
    }
    if (!UnpackAll(reader.get(), staging.path() + u'/', archivePath)) {
        MakeRemovable(fs::path(QFile::encodeName(staging.path()).toStdString()));
        return false;
    }
    made.keep();
    if (!MoveInto(fs::path(QFile::encodeName(staging.path()).toStdString()),
                  fs::path(QFile::encodeName(root).toStdString()))) {
        Refuse(QStringLiteral("Can't move the extracted files into: "), destination);
        return false;
    }
    return true;
}
