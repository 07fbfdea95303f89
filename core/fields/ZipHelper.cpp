#include "core/fields/ZipHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "base/filehandler/AppleDouble.h"
#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/FileHandler.h"
#include "base/filehandler/FileNameText.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/ILogInterface.h"
#include "base/platform/PItemStatus.h"
#include "core/fields/ZipFileMode.h"
#include "core/fields/ZipReader.h"
#include "core/fields/ZipWriter.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/ExtractionCaps.h"

namespace {

const QString kMacOSX = QStringLiteral("__MACOSX");
const QString kCompanionPrefix = QStringLiteral("._");

using NamingRule = std::function<QString(const QString&)>;

bool Inside(const QString& path, const QString& folder) {
    return path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// Merges the companions that this extraction wrote into the files it wrote;
// what stood in the destination before is left alone.
void MergeMacMetadata(const QString& destination, const QStringList& extracted, bool hadMacOSX) {
    const QSet<QString> mine(extracted.begin(), extracted.end());
    const QString archiveFolder = destination + '/' + kMacOSX;
    for (const QString& item : extracted) {
        if (Inside(item, archiveFolder)) continue;
        const qsizetype slash = item.lastIndexOf('/');
        const QString folder = item.left(slash), name = item.mid(slash + 1);
        if (name.startsWith(kCompanionPrefix)) continue;
        // Only companions that this extraction wrote count, so the set
        // decides before the file system is asked.
        QString beside, archived;
        if (mine.contains(folder + '/' + kCompanionPrefix + name))
            beside = AppleFiles::getAppleDoublePath(item);
        if (!mine.contains(beside)) beside.clear();
        const QString inArchive =
            archiveFolder + folder.mid(destination.size()) + '/' + kCompanionPrefix + name;
        if (mine.contains(inArchive)) archived = AppleDouble::findArchiveCompanion(item, destination);
        if (!mine.contains(archived)) archived.clear();
        if (beside.isEmpty() && archived.isEmpty()) continue;

        const QByteArray native = QFile::encodeName(item);
        const PItemStatus st = PItemStatus::Of(native.constData(), false);
        if (!st.Exists() || st.kind == PItemStatus::kLink) continue;
        constexpr uint32_t kOwnerWrite = 0200;
        const bool madeWritable = !(st.permissions & kOwnerWrite);
        if (madeWritable) PItemStatus::SetPermissions(native.constData(), st.permissions | kOwnerWrite);
        bool wroteFork = false;
        for (const QString& companion : {beside, archived}) {
            if (companion.isEmpty()) continue;
            bool wrote = false;
            AppleDouble::apply(item, companion, &wrote);
            wroteFork |= wrote;
        }
        if (wroteFork) PItemStatus::SetTimes(native.constData(), st.accessed, st.modified);
        if (madeWritable) PItemStatus::SetPermissions(native.constData(), st.permissions);
    }
    const QFileInfo folder(archiveFolder);
    if (!hadMacOSX && folder.isDir() && !folder.isSymLink())
        Orvanta::FileHandler::GetInstance().remove(archiveFolder);
}

// The leaf folders of a collapsed extraction, each made by its last name
// directly in the destination.
void MakeLeafFolders(const QString& destination, QStringList folders) {
    folders.sort(Qt::CaseSensitive);
    while (!folders.isEmpty()) {
        qsizetype shortest = 0;
        for (qsizetype i = 1; i < folders.size(); ++i)
            if (folders[i].size() < folders[shortest].size()) shortest = i;
        QString name = folders.takeAt(shortest);
        const bool inner = std::any_of(folders.begin(), folders.end(),
                                       [&](const QString& other) { return other.startsWith(name); });
        if (inner) continue;
        name.replace('\\', '/');
        const QString trimmed = name.endsWith('/') ? name.chopped(1) : name;
        // Made under the name its files were saved under.
        const QString leaf = ReplaceFileNameControls(trimmed.mid(trimmed.lastIndexOf('/') + 1));
        if (leaf.isEmpty() || leaf == "." || leaf == "..") continue;
        QDir(destination).mkdir(leaf);
    }
}

struct Extraction {
    NamingRule rule;
    bool flat = false;
    int extracted = 0;
};

const QString kExtractSource = QStringLiteral("ZipHelper::ExtractFiles");

ExtractionCaps caps{ZipHelper::kDefaultMaxBytes, ZipHelper::kDefaultMaxEntries};

// Whether the archive stays within the caps: its entries counted and the
// sizes they declare summed (no entry writes more than it declares), before
// anything is written, so that a bomb is refused whole. A walk that breaks
// ends the count; the extraction meets the same break. The reader is left
// at the first entry.
bool WithinCaps(ZipReader& reader, const QString& archive, qint64 maxBytes, qint64 maxEntries) {
    qint64 entries = 0;
    quint64 bytes = 0;
    do {
        if (++entries > maxEntries) {
            Orvanta::logError(
                QStringLiteral("Refused archive with more entries than the extraction limit (%1): ")
                        .arg(maxEntries) +
                    archive,
                kExtractSource);
            return false;
        }
        const std::optional<quint64> size = reader.currentEntrySize();
        if (!size) break;
        if (*size > quint64(maxBytes) - bytes) {
            Orvanta::logError(QStringLiteral("Refused archive larger than the extraction limit (%1 bytes): ")
                                      .arg(maxBytes) +
                                  archive,
                              kExtractSource);
            return false;
        }
        bytes += *size;
    } while (reader.gotoNextEntry());
    return reader.gotoFirstEntry();
}

bool Extract(const QString& archive, const QString& destinationPath, const std::optional<QString>& password,
             unsigned permissions, qint64 maxTotalBytes, Extraction& run) {
    const qint64 cap = caps.Bytes();
    const qint64 maxBytes = maxTotalBytes >= 0 ? std::min(maxTotalBytes, cap) : cap;
    ZipReader reader(archive);
    if (password) reader.setPassword(*password);
    reader.setSizeLimit(maxBytes);
    reader.setAddedPermissions(ZipFileMode::AddedPermissions(permissions));
    if (!reader.open()) return false;
    if (!reader.gotoFirstEntry()) return reader.isEndOfList();
    if (!WithinCaps(reader, archive, maxBytes, caps.Entries())) return false;

    const QString destination = QDir::cleanPath(QDir(destinationPath).absolutePath());
    const bool hadMacOSX = QFileInfo::exists(destination + '/' + kMacOSX);
    QStringList extracted;
    QSet<QString> written;
    for (;;) {
        const std::optional<QString> name = reader.currentEntryName();
        if (!name) return false;
        const QString target = name->isEmpty() ? QString() : QDir::cleanPath(run.rule(*name));
        if (!target.isEmpty() && Inside(target, destination)) {
            QString path;
            const ZipReader::SaveResult saved = reader.saveCurrentEntry(target, destination, &path);
            if (saved == ZipReader::SaveResult::Failed) return false;
            if (saved == ZipReader::SaveResult::Saved) {
                if (written.contains(path)) {
                    if (run.flat)
                        _log_debug("Entry '" + *name + "' replaced the file extracted before it: " + path,
                                   "ZipHelper::ExtractFilesFlat");
                } else {
                    written.insert(path);
                    extracted.append(path);
                }
                ++run.extracted;
            }
        }
        if (reader.gotoNextEntry()) continue;
        // Only the end of the list ends the walk well; any other failure
        // leaves the archive partly read.
        if (!reader.isEndOfList()) return false;
        break;
    }
    if (!reader.close()) return false;
    MergeMacMetadata(destination, extracted, hadMacOSX);
    return true;
}

QString NameInArchive(const QFileInfo& item, const QString& base, const QString& root) {
    QString name = QDir(base).relativeFilePath(item.absoluteFilePath());
    if (!root.isEmpty() && !name.startsWith(root)) {
        qsizetype separator = -1;
        for (qsizetype i = 1; i < name.size() && separator < 0; ++i)
            if (name[i] == '/' || name[i] == '\\') separator = i;
        name = separator < 0 ? root : root + name.mid(separator);
    }
    if (item.isDir() && !name.endsWith('/')) name += '/';
    return name;
}

QString AppleDoubleName(const QString& name) {
    const qsizetype split = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1;
    return kMacOSX + '/' + name.left(split) + kCompanionPrefix + name.mid(split);
}

bool Compress(const QString& sourcePath, const QString& archive, const QString& rootName,
              const ZipPassword& password, ZipCompressionLevel level, ZipCompressionMethod method,
              bool contentOnly, ZipHelper::Existing existing) {
    const QString source = QDir::cleanPath(sourcePath);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || (contentOnly && !sourceInfo.isDir())) return false;

    QList<QFileInfo> items;
    QString base = sourceInfo.absolutePath();
    const QString root = contentOnly ? QString() : rootName;
    if (sourceInfo.isDir()) {
        if (contentOnly)
            base = sourceInfo.absoluteFilePath();
        else
            items.append(sourceInfo);
        const QString target = QFileInfo(archive).absoluteFilePath();
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo item(it.next());
            if (item.absoluteFilePath() != target) items.append(item);
        }
    } else {
        items.append(sourceInfo);
    }

    ZipWriter writer(archive);
    const QFileInfo there(archive);
    const bool append = existing == ZipHelper::Existing::kAppend && there.isFile() && there.size() > 0;
    if (!writer.open(append)) return false;
    writer.setPassword(password);
    writer.setCompressionLevel(level);
    writer.setCompressionMethod(method);
    const bool withMetadata = !password.password() || password.aes();
    for (const QFileInfo& item : items) {
        const QString name = NameInArchive(item, base, root);
        if (!writer.addFile(item, name)) return false;
        if (!withMetadata || !item.isFile()) continue;
        const QString path = item.absoluteFilePath();
        if (!AppleFiles::getAppleDoublePath(path).isEmpty() || !AppleDouble::hasMacMetadata(path)) continue;
        QTemporaryDir folder;
        if (!folder.isValid()) return false;
        const QString companion = AppleDouble::create(path, folder.path());
        if (companion.isEmpty()) return false;
        try {
            GQt::CopyModificationDate(path, companion);
        } catch (...) {
        }
        if (!writer.addFile(QFileInfo(companion), AppleDoubleName(name))) return false;
    }
    return writer.close();
}

}  // namespace

void ZipHelper::SetLimits(qint64 maxBytes, qint64 maxEntries) { caps.Set(maxBytes, maxEntries); }

qint64 ZipHelper::GetMaxBytes() { return caps.Bytes(); }

qint64 ZipHelper::GetMaxEntries() { return caps.Entries(); }

bool ZipHelper::ExtractFiles(const QString& archive, const QString& destination,
                             const std::optional<QString>& password, bool collapse, unsigned permissions,
                             qint64 maxTotalBytes) {
    const QDir dir(QDir(destination).absolutePath());
    QStringList folders;
    Extraction run;
    run.rule = [&](const QString& name) -> QString {
        if (!collapse) return dir.filePath(name);
        if (name.endsWith('/')) {
            folders.append(name);
            return QString();
        }
        const qsizetype last = name.lastIndexOf('/');
        if (last < 0) return dir.filePath(name);
        const qsizetype before = name.lastIndexOf('/', last - 1);
        return dir.filePath(name.mid(before + 1));
    };
    if (!Extract(archive, destination, password, permissions, maxTotalBytes, run)) return false;
    if (collapse) MakeLeafFolders(QDir::cleanPath(dir.absolutePath()), folders);
    return true;
}

bool ZipHelper::ExtractFiles(const QString& archive, const QString& destination,
                             const QRegularExpression& filter, const std::optional<QString>& password,
                             unsigned permissions, qint64 maxTotalBytes) {
    const QDir dir(QDir(destination).absolutePath());
    Extraction run;
    run.rule = [&](const QString& name) {
        return filter.match(name).hasMatch() ? dir.filePath(name) : QString();
    };
    return Extract(archive, destination, password, permissions, maxTotalBytes, run);
}

bool ZipHelper::ExtractFilesFlat(const QString& archive, const QString& destination, const QStringList& names,
                                 const std::optional<QString>& password, unsigned permissions,
                                 qint64 maxTotalBytes) {
    const QDir dir(QDir(destination).absolutePath());
    Extraction run;
    run.flat = true;
    run.rule = [&](const QString& name) {
        const QString base = name.mid(name.lastIndexOf('/') + 1);
        return !base.isEmpty() && names.contains(base, Qt::CaseSensitive) ? dir.filePath(base) : QString();
    };
    bool empty = false;
    {
        ZipReader probe(archive);
        empty = probe.open() && !probe.gotoFirstEntry() && probe.isEndOfList();
    }
    if (!Extract(archive, destination, password, permissions, maxTotalBytes, run)) return false;
    return empty || run.extracted > 0;
}

bool ZipHelper::CompressFiles(const QString& source, const QString& archive, const QString& rootName,
                              const ZipPassword& password, ZipCompressionLevel level,
                              ZipCompressionMethod method) {
    return Compress(source, archive, rootName, password, level, method, false, Existing::kAppend);
}

bool ZipHelper::CompressFolderContent(const QString& folder, const QString& archive,
                                      const ZipPassword& password, ZipCompressionLevel level,
                                      ZipCompressionMethod method, Existing existing) {
    return Compress(folder, archive, QString(), password, level, method, true, existing);
}
