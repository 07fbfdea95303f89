#include "core/services/UserDataFiles.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <new>

#include "core/runtime/platform/BoundedFileRead.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

// Export files nest four levels below the host's; deeper ones are refused
// before the document model, which recurses over the nesting, sees them.
constexpr int kMaxXmlDepth = 64;

}  // namespace

IWriter::~IWriter() = default;

IReader::~IReader() = default;

XmlWriter::XmlWriter(QFile* file) : mFile(file) {
    if (mFile) mStream.setDevice(mFile);
    mStream.setEncoding(QStringConverter::Utf8);
}

XmlWriter::~XmlWriter() = default;

bool XmlWriter::Save() {
    if (!mFile || !mFile->isWritable()) return false;
    mDocument.save(mStream, 1);
    mStream.flush();
    return mStream.status() == QTextStream::Ok && mFile->error() == QFileDevice::NoError;
}

void XmlWriter::SetRoot(const QString& name) {
    mCurrent = mDocument.createElement(name);
    mDocument.appendChild(mCurrent);
}

void XmlWriter::BeginGroup(const QString& name) {
    QDomElement group = mDocument.createElement(name);
    if (mCurrent.isNull())
        mDocument.appendChild(group);
    else
        mCurrent.appendChild(group);
    mCurrent = group;
}

void XmlWriter::EndGroup() {
    if (!mCurrent.isNull()) mCurrent = mCurrent.parentNode().toElement();
}

void XmlWriter::SetGroupIndex(int) {}

void XmlWriter::SetValue(const QString& key, const QString& value) {
    if (!mCurrent.isNull()) mCurrent.setAttribute(key, value);
}

TxtWriter::TxtWriter(const QString& fileName)
    : mSettings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

TxtWriter::~TxtWriter() = default;

bool TxtWriter::Save() {
    mSettings->sync();
    return mSettings->status() == QSettings::NoError;
}

void TxtWriter::SetRoot(const QString& name) {
    mSettings->beginGroup(name);
    mSettings->endGroup();
}

void TxtWriter::BeginGroup(const QString& name) { mSettings->beginWriteArray(name, -1); }

void TxtWriter::EndGroup() { mSettings->endArray(); }

void TxtWriter::SetGroupIndex(int index) { mSettings->setArrayIndex(index); }

void TxtWriter::SetValue(const QString& key, const QString& value) { mSettings->setValue(key, value); }

XmlReader::XmlReader() = default;

XmlReader::~XmlReader() = default;

bool XmlReader::SetContent(QFile* file) {
    mGroups.clear();
    mCurrent = QDomElement();
    mDocument = QDomDocument();
    if (!file) return false;
    QDomDocument parsed;
    try {
        if (!BoundedXml::ParseDom(parsed, file, false, nullptr,
                                  XmlLimits{kMaxXmlDepth, FileBounds::kSettings}))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    mDocument = parsed;
    mCurrent = mDocument.documentElement();
    return true;
}

int XmlReader::BeginGroup(const QString& name) {
    OpenGroup group{mCurrent.isNull() ? QDomNodeList() : mCurrent.elementsByTagName(name), mCurrent};
    mGroups.append(group);
    const QDomElement first = mCurrent.isNull() ? QDomElement() : mCurrent.firstChildElement(name);
    if (first.isNull()) return -1;
    mCurrent = first;
    return group.entries.length();
}

void XmlReader::EndGroup() {
    if (mGroups.isEmpty()) return;
    mCurrent = mGroups.takeLast().opener;
}

void XmlReader::SetGroupIndex(int index) {
    if (mGroups.isEmpty()) return;
    const QDomNodeList& entries = mGroups.last().entries;
    mCurrent = index >= 0 && index < entries.length() ? entries.item(index).toElement() : QDomElement();
}

QString XmlReader::Value(const QString& key) {
    return mCurrent.isNull() ? QString() : mCurrent.attribute(key);
}

bool XmlReader::HasValue(const QString& key) { return !mCurrent.isNull() && mCurrent.hasAttribute(key); }

TxtReader::TxtReader(const QString& fileName) : mCopy(std::make_unique<QTemporaryFile>()), mParsed(false) {
    // The settings reader opens the file by name and would wait on a FIFO or
    // read a device without end: it reads a private copy of the bytes that
    // the bounded read took instead.
    QByteArray bytes;
    bool copied = false;
    try {
        copied = BoundedFileRead::Read(fileName, FileBounds::kSettings, bytes).isEmpty() && mCopy->open() &&
                 mCopy->write(bytes) == bytes.size() && mCopy->flush();
    } catch (const std::bad_alloc&) {
        copied = false;
    }
    if (mCopy->isOpen()) mCopy->close();
    if (!copied) mCopy->resize(0);
    mSettings = std::make_unique<QSettings>(mCopy->fileName(), QSettings::IniFormat);
    mParsed = copied && mSettings->status() == QSettings::NoError;
}

TxtReader::~TxtReader() = default;

bool TxtReader::SetContent(QFile*) { return mParsed; }

int TxtReader::BeginGroup(const QString& name) {
    const bool holdsKeys = mParsed && !mSettings->allKeys().isEmpty();
    const int size = mSettings->beginReadArray(name);
    if (!holdsKeys) return -1;
    // The stored size is the file's word: no more entries are walked than
    // the file holds, so that a large size costs nothing.
    int last = 0;
    for (const QString& entry : mSettings->childGroups()) {
        bool number = false;
        const int index = entry.toInt(&number);
        if (number && index > last && index <= size) last = index;
    }
    return std::max(0, std::min(size, last));
}

void TxtReader::EndGroup() { mSettings->endArray(); }

void TxtReader::SetGroupIndex(int index) { mSettings->setArrayIndex(index); }

QString TxtReader::Value(const QString& key) {
    return mParsed ? mSettings->value(key).toString() : QString();
}

bool TxtReader::HasValue(const QString& key) { return mParsed && mSettings->contains(key); }

}  // namespace MXCore
