#include "core/runtime/platform/RarHelper.h"

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/filehandler/ILogInterface.h"
#include "core/runtime/platform/ExtractionCaps.h"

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

ExtractionCaps caps{RarHelper::kDefaultMaxBytes, RarHelper::kDefaultMaxEntries};

// What one extraction has written so far, against the caps.
struct Budget {
    qint64 bytesLeft = caps.Bytes();
    qint64 entriesLeft = caps.Entries();
};

enum class Copied { Done, Failed, OverBudget };

// Copies one entry's data; an entry's size counts up to the end of its last
// block, holes included, so that a sparse entry cannot slip past the cap.
Copied CopyData(archive* reader, archive* writer, Budget& budget) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 extent = 0;
    for (;;) {
        int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return Copied::Done;
        if (r < ARCHIVE_WARN || offset < 0) return Copied::Failed;
        // Both terms stay below the cap (at most 2^62), so the sum cannot wrap.
        const qint64 room = extent + budget.bytesLeft;
        if (size > static_cast<size_t>(room) || offset > room) return Copied::OverBudget;
        const qint64 end = static_cast<qint64>(size) + offset;
        if (end > room) return Copied::OverBudget;
        if (end > extent) {
            budget.bytesLeft -= end - extent;
            extent = end;
        }
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) return Copied::Failed;
    }
}

// Resolves a link found under root as the system would, following the links
// it meets there; false when a step leaves root, a link is absolute, more
// than kMaxHops links are followed (a loop among them included) or the walk
// takes more than kMaxSteps steps. Steps that do not exist are taken as they
// stand.
bool LinkStaysInside(const fs::path& root, const fs::path& link) {
    constexpr int kMaxHops = 40;
    constexpr int kMaxSteps = 8192;
    std::vector<fs::path> reached{root};  // the folders walked down, root first
    for (const fs::path& step : link.parent_path().lexically_relative(root)) {
        if (step != ".") reached.push_back(reached.back() / step);
    }
    std::error_code error;
    std::deque<std::string> pending;
    auto pushTarget = [&](const fs::path& at) {
        const fs::path target = fs::read_symlink(at, error);
        if (error || target.empty() || target.is_absolute()) return false;
        std::vector<std::string> steps;
        for (const fs::path& step : target) steps.push_back(step.string());
        pending.insert(pending.begin(), steps.begin(), steps.end());
        return pending.size() <= static_cast<size_t>(kMaxSteps);
    };
    if (!pushTarget(link)) return false;
    int hops = 1;
    for (int steps = 0; !pending.empty(); ++steps) {
        if (steps > kMaxSteps) return false;
        const std::string step = std::move(pending.front());
        pending.pop_front();
        if (step.empty() || step == "." || step == "/") continue;
        if (step == "..") {
            if (reached.size() == 1) return false;
            reached.pop_back();
            continue;
        }
        fs::path here = reached.back() / step;
        if (fs::is_symlink(fs::symlink_status(here, error))) {
            if (++hops > kMaxHops || !pushTarget(here)) return false;
            continue;
        }
        reached.push_back(std::move(here));
    }
    return true;
}

// Whether every link under the staging root resolves inside it. Links are
// checked one by one as they stand, so one that leads through another link of
// the archive is caught too.
bool LinksStayInside(const fs::path& root) {
    std::error_code error;
    fs::recursive_directory_iterator it(root, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (it->is_symlink(error) && !LinkStaysInside(root, it->path())) {
            Refuse(QStringLiteral("Refused link out of the destination: "),
                   QFile::decodeName(it->path().lexically_relative(root).string().c_str()));
            return false;
        }
    }
    return !error;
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
    Budget budget;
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
        if (--budget.entriesLeft < 0) {
            Refuse(QStringLiteral("Refused archive with too many entries: "), archivePath);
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
        if (archive_entry_size(entry) > budget.bytesLeft) {
            Refuse(QStringLiteral("Refused archive larger than the extraction limit: "), archivePath);
            return false;
        }
        bool written = archive_write_header(writer.get(), entry) >= ARCHIVE_WARN;
        if (written && archive_entry_size(entry) > 0) {
            const Copied copied = CopyData(reader, writer.get(), budget);
            if (copied == Copied::OverBudget) {
                Refuse(QStringLiteral("Refused archive larger than the extraction limit: "), archivePath);
                return false;
            }
            written = copied == Copied::Done;
        }
        if (!written || archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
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

void RarHelper::SetLimits(qint64 maxBytes, qint64 maxEntries) { caps.Set(maxBytes, maxEntries); }

qint64 RarHelper::GetMaxBytes() { return caps.Bytes(); }

qint64 RarHelper::GetMaxEntries() { return caps.Entries(); }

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
    const fs::path stagingRoot(QFile::encodeName(staging.path()).toStdString());
    if (!UnpackAll(reader.get(), staging.path() + u'/', archivePath) || !LinksStayInside(stagingRoot)) {
        MakeRemovable(stagingRoot);
        return false;
    }
    made.keep();
    if (!MoveInto(stagingRoot, fs::path(QFile::encodeName(root).toStdString()))) {
        Refuse(QStringLiteral("Can't move the extracted files into: "), destination);
        return false;
    }
    return true;
}
