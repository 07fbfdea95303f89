#include "core/flow/LeaveOriginalsList.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QMutexLocker>
#include <QXmlStreamReader>
#include <new>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

const QString kRoot = QStringLiteral("LeaveOriginals");
const QString kBackingFolderPath = QStringLiteral("BackingFolderPath");
const QString kFiles = QStringLiteral("Files");
const QString kFile = QStringLiteral("File");
const QString kFilePath = QStringLiteral("FilePath");
const QString kFileSize = QStringLiteral("FileSize");
const QString kFileDate = QStringLiteral("FileDate");

// What one pass over a list file found: the root's tag, the text of its
// first "BackingFolderPath" child and the entries of its first "Files"
// child. Elements compare by their names as written (with any prefix), and
// text that is only white space counts for nothing unless it is CDATA, as
// in the DOM. The pass nests nothing, however deep the elements go.
struct ListFileContent {
    QString error;
    QString root;
    QString backingFolderPath;
    bool hasFiles = false;
    QMap<QString, LeaveOriginalInfo> entries;
};

LeaveOriginalInfo EntryOf(const QXmlStreamAttributes& attributes) {
    LeaveOriginalInfo info;
    info.filePath = attributes.value(kFilePath).toString();
    info.fileDate = QDateTime::fromString(attributes.value(kFileDate).toString(), Qt::ISODate);
    bool ok = false;
    const qint64 size = attributes.value(kFileSize).toLongLong(&ok, 10);
    info.fileSize = ok ? size : 0;
    return info;
}

ListFileContent ReadListFile(const QByteArray& bytes) {
    ListFileContent content;
    // Checked first: the pass builds no tree, so any depth will do, but not
    // any expansion.
    content.error = BoundedXml::Check(bytes, XmlLimits{0, FileBounds::kSettings});
    if (!content.error.isEmpty()) return content;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(true);
    qint64 depth = 0;
    enum class In { Nothing, Backing, Files } in = In::Nothing;
    bool hasBacking = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (depth == 1) {
                    content.root = reader.qualifiedName().toString();
                } else if (depth == 2) {
                    const QStringView name = reader.qualifiedName();
                    if (!hasBacking && name == kBackingFolderPath) {
                        hasBacking = true;
                        in = In::Backing;
                    } else if (!content.hasFiles && name == kFiles) {
                        content.hasFiles = true;
                        in = In::Files;
                    }
                } else if (depth == 3 && in == In::Files) {
                    LeaveOriginalInfo info = EntryOf(reader.attributes());
                    const QString key = info.filePath;
                    content.entries.insert(key, std::move(info));
                }
                break;
            case QXmlStreamReader::EndElement:
                if (depth == 2) in = In::Nothing;
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (in == In::Backing && (reader.isCDATA() || !reader.isWhitespace()))
                    content.backingFolderPath += reader.text();
                break;
            default:
                break;
        }
    }
    if (reader.hasError()) content.error = reader.errorString();
    return content;
}

}  // namespace

LeaveOriginalsList::LeaveOriginalsList() = default;

LeaveOriginalsList::~LeaveOriginalsList() {
    // A list without a file has nowhere to go.
    if (!listFilePath.isEmpty()) save();
}

LeaveOriginalsList* LeaveOriginalsList::create(const QString& listFilePath,
                                               const QString& backingFolderPath) {
    // A list without a backing folder writes a file that open rejects.
    if (listFilePath.isEmpty() || backingFolderPath.isEmpty()) return nullptr;
    auto* list = new LeaveOriginalsList;
    list->listFilePath = listFilePath;
    list->backingFolderPath = backingFolderPath;
    return list;
}

LeaveOriginalsList* LeaveOriginalsList::open(const QString& listFilePath) {
    const QString operation = QStringLiteral("open");
    if (listFilePath.isEmpty()) return nullptr;
    if (!QFileInfo::exists(listFilePath)) {
        _log_debug(QStringLiteral("LeaveOriginalsList file does not exist: ") + listFilePath, operation);
        return nullptr;
    }
    QByteArray bytes;
    if (!BoundedFileRead::Read(listFilePath, FileBounds::kSettings, bytes).isEmpty()) {
        _log_assert(QStringLiteral("Failed open file: ") + listFilePath, operation);
        return nullptr;
    }
    ListFileContent content;
    try {
        content = ReadListFile(bytes);
    } catch (const std::bad_alloc&) {
        content.error = QStringLiteral("out of memory");
    }
    if (!content.error.isEmpty()) {
        _log_assert(QStringLiteral("Parse error: ") + content.error, operation);
        return nullptr;
    }
    if (content.root != kRoot) {
        _log_assert(QStringLiteral("The file is not a LeaveOriginalsList file: ") + listFilePath, operation);
        return nullptr;
    }
    if (content.backingFolderPath.isEmpty()) {
        _log_assert(QStringLiteral("Missing backing folder path in file"), operation);
        return nullptr;
    }
    if (!content.hasFiles) {
        _log_assert(QStringLiteral("Missing filelist in file"), operation);
        return nullptr;
    }
    auto* list = new LeaveOriginalsList;
    list->listFilePath = listFilePath;
    list->backingFolderPath = content.backingFolderPath;
    list->entries = std::move(content.entries);
    list->synchronized = false;
    return list;
}

bool LeaveOriginalsList::save() {
    QMutexLocker hold(&mutex);
    QDomDocument document;
    QDomElement root = document.createElement(kRoot);
    document.appendChild(root);
    QDomElement backing = document.createElement(kBackingFolderPath);
    backing.appendChild(document.createTextNode(backingFolderPath));
    root.appendChild(backing);
    QDomElement files = document.createElement(kFiles);
    root.appendChild(files);
    for (const LeaveOriginalInfo& info : std::as_const(entries)) {
        QDomElement file = document.createElement(kFile);
        file.setAttribute(kFilePath, info.filePath);
        file.setAttribute(kFileSize, QString::number(info.fileSize));
        file.setAttribute(kFileDate,
                          info.fileDate.isValid() ? info.fileDate.toString(Qt::ISODate) : QString());
        files.appendChild(file);
    }
    return BaseFileHandler::SaveOrLog(&document, listFilePath, XmlDocQtDomNode, QStringLiteral("save"));
}

bool LeaveOriginalsList::addRow(const QString& filePath, const QDateTime& fileDate, qint64 fileSize) {
    QMutexLocker hold(&mutex);
    entries.insert(filePath, LeaveOriginalInfo{filePath, fileDate, fileSize});
    return save();
}

void LeaveOriginalsList::updateRow(const QString& filePath, const QDateTime& fileDate, qint64 fileSize) {
    QMutexLocker hold(&mutex);
    auto found = entries.find(filePath);
    if (found == entries.end()) {
        _log_debug(QStringLiteral("List doesn't contain the file path: ") + filePath,
                   QStringLiteral("updateRow"));
        return;
    }
    *found = LeaveOriginalInfo{filePath, fileDate, fileSize};
    save();
}

void LeaveOriginalsList::removeRow(const QString& filePath) {
    QMutexLocker hold(&mutex);
    if (entries.remove(filePath) == 0) {
        _log_debug(QStringLiteral("List doesn't contain the file path: ") + filePath,
                   QStringLiteral("removeRow"));
        return;
    }
    save();
}

void LeaveOriginalsList::removeRows(const QList<QString>& filePaths) {
    QMutexLocker hold(&mutex);
    if (filePaths.isEmpty()) return;
    qsizetype removed = 0;
    for (const QString& path : filePaths) removed += entries.remove(path);
    if (removed > 0) save();
    if (removed < filePaths.size()) {
        _log_debug(QStringLiteral("List doesn't contain %1 paths").arg(filePaths.size() - removed),
                   QStringLiteral("removeRows"));
    }
}

bool LeaveOriginalsList::contains(const QString& filePath, LeaveOriginalInfo* info) {
    QMutexLocker hold(&mutex);
    const auto found = entries.constFind(filePath);
    if (found == entries.constEnd()) return false;
    if (info) *info = *found;
    return true;
}

QList<QString> LeaveOriginalsList::getStoredFilesPath() {
    QMutexLocker hold(&mutex);
    return entries.keys();
}

bool LeaveOriginalsList::isSynchronized() {
    QMutexLocker hold(&mutex);
    return synchronized;
}

void LeaveOriginalsList::setSynchronized() {
    QMutexLocker hold(&mutex);
    synchronized = true;
}

QString LeaveOriginalsList::getBackingFolderPath() {
    QMutexLocker hold(&mutex);
    return backingFolderPath;
}

}  // namespace MXCore
