/*
 * Parses a JSON file once, in the constructor, and answers JSON pointer lookups from that parsed
 * copy. Raw bytes are instead read from disk on every request, so they can differ from what the
 * lookups see. Both ways go through one bounded read, and a load that fails is logged and leaves a
 * null document, which is what marks the object as not valid. The opaque variant parses nothing
 * and only checks that its file can be opened.
 */
#include "core/metadata/JSONMetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <new>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace MXCore {

JSONMetadata::JSONMetadata(const QString& path) : Metadata(path) { loadJsonDocument(); }

JSONMetadata::~JSONMetadata() = default;

MetadataType JSONMetadata::getType() const { return MetadataType::JSON; }

std::optional<QByteArray> JSONMetadata::readFromFile(const QString& path, QString& errorText) {
    const QString missing = QStringLiteral("Dataset file doesn't exist");
    if (path.isEmpty()) {
        errorText = missing;
        return std::nullopt;
    }
    // A FIFO, a device or a folder is refused as what it is, not as missing.
    QByteArray bytes;
    PBoundedFile::Status status = PBoundedFile::Status::kOk;
    // An empty reason means success. The status only chooses the wording, so a missing file gets
    // the same text as an empty path.
    const QString reason = BoundedFileRead::Read(path, FileBounds::kDataset, bytes, &status);
    if (!reason.isEmpty()) {
        errorText = status == PBoundedFile::Status::kMissing
                        ? missing
                        : QStringLiteral("Failed to open the dataset file: ") + reason;
        return std::nullopt;
    }
    return bytes;
}

void JSONMetadata::loadJsonDocument() {
    QString error;
    const std::optional<QByteArray> bytes = readFromFile(mPath, error);
    if (bytes) {
        try {
            QJsonParseError parse;
            mJsonDocument = QJsonDocument::fromJson(*bytes, &parse);
            // A parse failure gives a null document, so the one test below covers both it and a
            // failed read, with the error text of whichever happened.
            if (mJsonDocument.isNull()) error = parse.errorString();
        } catch (const std::bad_alloc&) {
            mJsonDocument = QJsonDocument();
            error = QStringLiteral("out of memory");
        }
    }
    if (mJsonDocument.isNull()) {
        if (ILogInterface* logger = DefaultCoreLogger())
            logger->log(Severity::Error, QStringLiteral("Failed to load JSON dataset from file '%11': %12"),
                        QList<QString>{mPath, error}, false);
    }
}

QByteArray JSONMetadata::getDatasetAsByteArray(QString& errorText) {
    QMutexLocker hold(&mMutex);
    // An empty result can be an empty file or a failure; errorText is written only on failure, so
    // the caller should clear it first.
    return readFromFile(mPath, errorText).value_or(QByteArray());
}

PrefixMap* JSONMetadata::createDefaultMap() {
    QMutexLocker hold(&mMutex);
    return new PrefixMap;
}

bool JSONMetadata::isValid() { return !mJsonDocument.isNull(); }

std::optional<QStringList> JSONMetadata::getTokens(const QString& pointer) {
    if (pointer.isEmpty()) return QStringList();
    if (!pointer.startsWith(QLatin1Char('/'))) return std::nullopt;
    QStringList tokens = pointer.split(QLatin1Char('/'));
    // The leading "/" yields an empty first part: "/a/b" splits into "", "a", "b". A lone "/"
    // keeps one empty token, the member with the empty name.
    tokens.removeFirst();
    for (QString& token : tokens) {
        // "~1" has to go first: "~01" must become "~1", but decoding "~0" first would turn it into
        // "/".
        token.replace(QLatin1String("~1"), QLatin1String("/"));
        token.replace(QLatin1String("~0"), QLatin1String("~"));
    }
    return tokens;
}

namespace {

// A decimal array index without sign or leading zero, below 2^31.
bool ReadIndex(const QString& token, int& index) {
    if (token.isEmpty() || (token.size() > 1 && token.at(0) == QLatin1Char('0'))) return false;
    for (const QChar c : token)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    bool ok = false;
    // The digits are already checked, so toInt can fail only on overflow, as for "2147483648".
    index = token.toInt(&ok);
    return ok;
}

}  // namespace

QVariant JSONMetadata::evaluate(const QString& pointer) {
    QMutexLocker hold(&mMutex);
    if (mJsonDocument.isNull()) return {};
    const std::optional<QStringList> tokens = getTokens(pointer);
    if (!tokens) return {};
    QJsonValue current =
        mJsonDocument.isObject() ? QJsonValue(mJsonDocument.object()) : QJsonValue(mJsonDocument.array());
    // Each token goes one level down: in {"a":[10,20]}, "/a/1" gives 20. A token left over at a
    // plain value resolves to nothing.
    for (const QString& token : *tokens) {
        if (current.isArray()) {
            const QJsonArray array = current.toArray();
            int index = 0;
            if (!ReadIndex(token, index) || index >= array.size()) return {};
            current = array.at(index);
        } else if (current.isObject()) {
            const QJsonObject object = current.toObject();
            const auto member = object.constFind(token);
            if (member == object.constEnd()) return {};
            current = member.value();
        } else {
            return {};
        }
    }
    return current.toVariant();
}

MetadataType OpaqueMetadata::getType() const { return MetadataType::Opaque; }

QByteArray OpaqueMetadata::getDatasetAsByteArray(QString&) { return {}; }

PrefixMap* OpaqueMetadata::createDefaultMap() {
    QMutexLocker hold(&mMutex);
    return new PrefixMap;
}

bool OpaqueMetadata::isValid() {
    // isFile keeps folders and missing paths away from the open below.
    if (mPath.isEmpty() || !QFileInfo(mPath).isFile()) return false;
    PBoundedFile file;
    const QByteArray native = QFile::encodeName(mPath);
    return file.Open(std::string_view(native.constData(), size_t(native.size())), FileBounds::kDataset) ==
           PBoundedFile::Status::kOk;
}

}  // namespace MXCore
