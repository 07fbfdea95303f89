#include "core/services/UserDataFiles.h"

#include <QFile>
#include <QSettings>
#include <algorithm>

#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

// Export files nest four levels below the host's; deeper ones are refused
// before the document model, which recurses over the nesting, sees them.
constexpr int kMaxXmlDepth = 64;

}  // namespace

IWriter::~IWriter() = default;

IReader::~IReader() = default;

XmlWriter::XmlWriter(QFile* file) : m_file(file) {
    if (m_file) m_stream.setDevice(m_file);
    m_stream.setEncoding(QStringConverter::Utf8);
}

XmlWriter::~XmlWriter() = default;

bool XmlWriter::Save() {
    if (!m_file || !m_file->isWritable()) return false;
    m_document.save(m_stream, 1);
    m_stream.flush();
    return m_stream.status() == QTextStream::Ok && m_file->error() == QFileDevice::NoError;
}

void XmlWriter::SetRoot(const QString& name) {
    m_current = m_document.createElement(name);
    m_document.appendChild(m_current);
}

void XmlWriter::BeginGroup(const QString& name) {
    QDomElement group = m_document.createElement(name);
    if (m_current.isNull())
        m_document.appendChild(group);
    else
        m_current.appendChild(group);
    m_current = group;
}

void XmlWriter::EndGroup() {
    if (!m_current.isNull()) m_current = m_current.parentNode().toElement();
}

void XmlWriter::SetGroupIndex(int) {}

void XmlWriter::SetValue(const QString& key, const QString& value) {
    if (!m_current.isNull()) m_current.setAttribute(key, value);
}

TxtWriter::TxtWriter(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

TxtWriter::~TxtWriter() = default;

bool TxtWriter::Save() {
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void TxtWriter::SetRoot(const QString& name) {
    m_settings->beginGroup(name);
    m_settings->endGroup();
}

void TxtWriter::BeginGroup(const QString& name) { m_settings->beginWriteArray(name, -1); }

void TxtWriter::EndGroup() { m_settings->endArray(); }

void TxtWriter::SetGroupIndex(int index) { m_settings->setArrayIndex(index); }

void TxtWriter::SetValue(const QString& key, const QString& value) { m_settings->setValue(key, value); }

XmlReader::XmlReader() = default;

XmlReader::~XmlReader() = default;

bool XmlReader::SetContent(QFile* file) {
    m_groups.clear();
    m_current = QDomElement();
    m_document = QDomDocument();
    if (!file) return false;
    QDomDocument parsed;
    if (!BoundedXml::ParseDom(parsed, file, false, nullptr, XmlLimits{kMaxXmlDepth})) return false;
    m_document = parsed;
    m_current = m_document.documentElement();
    return true;
}

int XmlReader::BeginGroup(const QString& name) {
    OpenGroup group{m_current.isNull() ? QDomNodeList() : m_current.elementsByTagName(name), m_current};
    m_groups.append(group);
    const QDomElement first = m_current.isNull() ? QDomElement() : m_current.firstChildElement(name);
    if (first.isNull()) return -1;
    m_current = first;
    return group.entries.length();
}

void XmlReader::EndGroup() {
    if (m_groups.isEmpty()) return;
    m_current = m_groups.takeLast().opener;
}

void XmlReader::SetGroupIndex(int index) {
    if (m_groups.isEmpty()) return;
    const QDomNodeList& entries = m_groups.last().entries;
    m_current = index >= 0 && index < entries.length() ? entries.item(index).toElement() : QDomElement();
}

QString XmlReader::Value(const QString& key) {
    return m_current.isNull() ? QString() : m_current.attribute(key);
}

bool XmlReader::HasValue(const QString& key) { return !m_current.isNull() && m_current.hasAttribute(key); }

TxtReader::TxtReader(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)),
      m_parsed(m_settings->status() == QSettings::NoError) {}

TxtReader::~TxtReader() = default;

bool TxtReader::SetContent(QFile*) { return m_parsed; }

int TxtReader::BeginGroup(const QString& name) {
    const bool holdsKeys = m_parsed && !m_settings->allKeys().isEmpty();
    const int size = m_settings->beginReadArray(name);
    if (!holdsKeys) return -1;
    // The stored size is the file's word: no more entries are walked than
    // the file holds, so that a large size costs nothing.
    int last = 0;
    for (const QString& entry : m_settings->childGroups()) {
        bool number = false;
        const int index = entry.toInt(&number);
        if (number && index > last && index <= size) last = index;
    }
    return std::max(0, std::min(size, last));
}

void TxtReader::EndGroup() { m_settings->endArray(); }

void TxtReader::SetGroupIndex(int index) { m_settings->setArrayIndex(index); }

QString TxtReader::Value(const QString& key) {
    return m_parsed ? m_settings->value(key).toString() : QString();
}

bool TxtReader::HasValue(const QString& key) { return m_parsed && m_settings->contains(key); }

}  // namespace MXCore
