#include "core/flow/Flow.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextStream>
#include <memory>
#include <new>

#include "base/filehandler/WholeFileWriter.h"
#include "core/flow/FlowDefinitions.h"
#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

const QString kFields = QStringLiteral("Fields");
const QString kId = QStringLiteral("Id");

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

qsizetype SkipBlanks(const QString& text, qsizetype at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

bool HasAt(const QString& text, qsizetype at, QLatin1StringView word) {
    return QStringView(text).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

struct Span {
    qsizetype start = -1;
    qsizetype length = 0;
};

// The first "<Locked" start tag with at least one attribute whose content is
// "Yes" between blanks, in any letter case. One pass: a candidate that fails
// after its ">" leaves no other candidate before that ">".
Span FindLockedYes(const QString& text) {
    const QLatin1StringView open("<Locked");
    const QLatin1StringView close("</Locked>");
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(open, from, Qt::CaseInsensitive);
        if (start < 0) return {};
        qsizetype at = start + open.size();
        if (at >= text.size() || !IsBlank(text[at])) {
            from = at;
            continue;
        }
        const qsizetype end = text.indexOf(u'>', at);
        if (end < 0) return {};
        at = SkipBlanks(text, end + 1);
        if (HasAt(text, at, QLatin1StringView("Yes"))) {
            at = SkipBlanks(text, at + 3);
            if (HasAt(text, at, close)) return {start, at + close.size() - start};
        }
        from = end + 1;
    }
}

std::unique_ptr<QDomDocument> ParseFlowText(const QString& text, const QString& operation) {
    auto parsed = std::make_unique<QDomDocument>();
    QString error;
    if (!BoundedXml::ParseDom(*parsed, text, true, &error)) {
        _log_assert(QStringLiteral("Parse error: ") + error, operation);
        return nullptr;
    }
    if (parsed->documentElement().tagName() != XMLKey::DATA) {
        _log_assert(QStringLiteral("The file is not a flow file"), operation);
        return nullptr;
    }
    return parsed;
}

unsigned ToUnsigned(const QString& text) {
    bool ok = false;
    const unsigned value = text.toUInt(&ok);
    return ok ? value : 0;
}

}  // namespace

QString MigrateFlowLockPassword(const QString& text) {
    const Span locked = FindLockedYes(text);
    if (locked.start < 0) return text;
    const QString element = text.mid(locked.start, locked.length);
    static const QRegularExpression marked(QStringLiteral("\\bLockVersion\\s*=\\s*\""),
                                           QRegularExpression::CaseInsensitiveOption);
    if (marked.match(element).hasMatch()) return text;
    static const QRegularExpression password(QStringLiteral("LockPassword=\"([^\"]*)\""));
    const QRegularExpressionMatch found = password.match(element);
    if (!found.hasMatch()) return text;
    QString upgraded = element;
    upgraded.replace(found.capturedStart(1), found.capturedLength(1),
                     QString::fromLatin1(found.captured(1).toLatin1().toBase64()));
    upgraded.insert(upgraded.indexOf(u'>'), QStringLiteral(" %1=\"2.0\"").arg(XMLKey::LOCKVERSION));
    // Only the matched element: an equal text elsewhere (a value that quotes
    // it) stays as it is.
    QString result = text;
    result.replace(locked.start, locked.length, upgraded);
    return result;
}

QString StripFlowControlCharacters(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') result.append(c);
    }
    return result;
}

Flow::Flow() : mDocument(std::make_unique<QDomDocument>()) {
    mDocument->appendChild(mDocument->createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    mDocument->appendChild(mDocument->createElement(XMLKey::DATA));
}

Flow::~Flow() = default;

Flow* Flow::createEmptyFlow(const QString& id) {
    auto flow = std::make_unique<Flow>();
    flow->setId(id);
    flow->createHeader();
    return flow.release();
}

Flow* Flow::open(const QString& path) {
    auto flow = std::make_unique<Flow>();
    if (!flow->load(path)) return nullptr;
    return flow.release();
}

Flow* Flow::openFromString(const QString& xml) {
    if (xml.isEmpty()) return nullptr;
    auto flow = std::make_unique<Flow>();
    if (!flow->loadFromString(xml)) return nullptr;
    return flow.release();
}

Flow* Flow::clone() const {
    auto copy = std::make_unique<Flow>();
    *copy->mDocument = mDocument->cloneNode(true).toDocument();
    const QString state = getFlowState();
    copy->setFlowState(state);
    return copy.release();
}

FlowObject Flow::createHeader() {
    const QString operation = QStringLiteral("createHeader");
    if (!getHeader().isNull()) {
        _log_assert(QStringLiteral("Flow already contains header"), operation);
        return {};
    }
    QFile file(QString::fromLatin1(FlowDefinitions::HeaderPath));
    if (!file.open(QIODevice::ReadOnly)) {
        _log_assert(QStringLiteral("Can't open file: ") + file.fileName(), operation);
        return {};
    }
    QDomDocument defaults;
    QString error;
    if (!BoundedXml::ParseDom(defaults, &file, false, &error)) {
        _log_assert(QStringLiteral("Parse error: ") + error, operation);
        return {};
    }
    QDomElement root = mDocument->documentElement();
    if (root.hasChildNodes()) {
        _log_assert(QStringLiteral("Flow contains unknown objects"), operation);
        return {};
    }
    root.appendChild(mDocument->importNode(defaults.documentElement(), true));
    return FlowObject(root.firstChildElement(), this);
}

bool Flow::loadText(QString text, const QString& operation) {
    text = StripFlowControlCharacters(MigrateFlowLockPassword(text));
    std::unique_ptr<QDomDocument> parsed = ParseFlowText(text, operation);
    if (!parsed) return false;
    mDocument = std::move(parsed);
    return true;
}

bool Flow::load(QIODevice* device) {
    if (!device) return false;
    try {
        QByteArray bytes;
        char chunk[16 * 1024];
        for (qint64 got; (got = device->read(chunk, qint64(sizeof chunk))) > 0;) {
            if (bytes.size() + got > FileBounds::kFlow) {
                _log_assert(QStringLiteral("The flow is larger than %1 bytes").arg(FileBounds::kFlow),
                            QStringLiteral("load"));
                return false;
            }
            bytes.append(chunk, qsizetype(got));
        }
        return loadText(QString::fromUtf8(bytes), QStringLiteral("load"));
    } catch (const std::bad_alloc&) {
        _log_assert(QStringLiteral("Out of memory loading a flow"), QStringLiteral("load"));
        return false;
    }
}

bool Flow::loadFromString(const QString& xml) { return loadText(xml, QStringLiteral("loadFromString")); }

bool Flow::load(const QString& path) {
    QMutexLocker hold(&mMutex);
    if (path.isEmpty()) return false;
    QByteArray bytes;
    const QString reason = BoundedFileRead::Read(path, FileBounds::kFlow, bytes);
    if (!reason.isEmpty()) {
        _log_assert(QStringLiteral("Failed open file: ") + path, QStringLiteral("load"));
        return false;
    }
    bool loaded = false;
    try {
        // Read as text: CR LF line ends arrive as LF.
        bytes.replace("\r\n", "\n");
        loaded = loadText(QString::fromUtf8(bytes), QStringLiteral("load"));
    } catch (const std::bad_alloc&) {
        _log_assert(QStringLiteral("Out of memory loading: ") + path, QStringLiteral("load"));
        return false;
    }
    if (loaded) mFileName = QFileInfo(path).fileName();
    return loaded;
}

bool Flow::updateFromFile(const QString& path) { return load(path); }

bool Flow::save(const QString& path) {
    QMutexLocker hold(&mMutex);
    if (path.isEmpty()) return false;
    return BaseFileHandler::SaveOrLog(mDocument.get(), path, XmlDocQtDomNode, QStringLiteral("save"));
}

bool Flow::saveCopy(const QString& path) const {
    // The system would take a name with a NUL byte for the part before it.
    if (path.isEmpty() || path.contains(QChar(0))) return false;
    QByteArray bytes;
    {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        mDocument->save(stream, 1, QDomNode::EncodingFromDocument);
        stream.flush();
        if (stream.status() != QTextStream::Ok) return false;
    }
    // The creation is the existence check: it makes the file or fails, and
    // never follows a link, so a name planted in a shared folder is not
    // written. A short file goes again.
    QString error;
    if (Orvanta::WholeFileWriter::CreateNew(path, 0600, bytes, &error)) return true;
    _log_assert(QStringLiteral("Failed save file: ") + path + QStringLiteral(": ") + error,
                QStringLiteral("saveCopy"));
    return false;
}

QString Flow::toXmlString() const { return mDocument->toString(1); }

bool Flow::writeToFile(const QString& path, const QString& text) {
    if (path.isEmpty()) return false;
    QString error;
    if (Orvanta::WholeFileWriter::WriteFile(path, text.toUtf8(), &error)) return true;
    _log_assert(QStringLiteral("Failed save file: ") + path + QStringLiteral(": ") + error,
                QStringLiteral("writeToFile"));
    return false;
}

void Flow::setFlowState(const QString& state) {
    QMutexLocker hold(&mMutex);
    mFlowState = state;
}

QString Flow::getFlowState() const {
    QMutexLocker hold(&mMutex);
    return mFlowState;
}

QString Flow::getFileName() const {
    QMutexLocker hold(&mMutex);
    return mFileName;
}

FlowObject Flow::getHeader() { return std::as_const(*this).getHeader(); }

FlowObject Flow::getHeader() const {
    return FlowObject(mDocument->documentElement().firstChildElement(XMLKey::HEADER), this);
}

FlowObjectField Flow::headerField(const QString& name) const { return getHeader().getField(name, false); }

FlowObjectField Flow::GetHeaderField(const QString& name) {
    FlowObject header = getHeader();
    FlowObjectField field = header.getField(name);
    if (field.IsNull()) field = header.createField(name);
    return field;
}

QString Flow::getId() const { return mDocument->documentElement().attribute(kId); }

void Flow::setId(const QString& id) { mDocument->documentElement().setAttribute(kId, id); }

FlowObject Flow::getFlowObject(const QString& id) { return std::as_const(*this).getFlowObject(id); }

FlowObject Flow::getFlowObject(const QString& id) const {
    for (QDomElement e = mDocument->documentElement().firstChildElement(XMLKey::OBJECT); !e.isNull();
         e = e.nextSiblingElement(XMLKey::OBJECT)) {
        if (e.attribute(kId) == id) return FlowObject(e, this);
    }
    return {};
}

QString Flow::getFlowName() const { return getHeader().getFieldAsString(QStringLiteral("Name"), {}); }

void Flow::setFlowName(const QString& name) {
    FlowObjectField field = headerField(QStringLiteral("Name"));
    if (!field.IsNull()) field.SetValue(name, false);
}

unsigned Flow::GetFlowVersion() const {
    const FlowObjectField version = headerField(XMLKey::VERSION);
    return version.IsNull() ? 0 : ToUnsigned(version.GetValue());
}

void Flow::UpdateFlowInfo(const FlowUpdateInfo& info) {
    FlowObjectField version = GetHeaderField(XMLKey::VERSION);
    FlowObjectField stamp = GetHeaderField(XMLKey::TIMESTAMP);
    if (info.increaseVersion) version.SetValue(QString::number(GetFlowVersion() + 1), false);
    if (!info.producedBy.isEmpty())
        version.SetAttribute(info.isCreation ? XMLKey::CREATEDBYMARLOX : XMLKey::MODIFIEDBYMARLOX,
                             info.producedBy);
    stamp.SetAttribute(info.isCreation ? XMLKey::CREATIONDATE : XMLKey::MODIFICATIONDATE,
                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")));
}

QString Flow::getFolderName() const { return getHeader().getFieldAsString(XMLKey::FLOWFOLDER, {}); }

void Flow::setFolderName(const QString& name) { GetHeaderField(XMLKey::FLOWFOLDER).SetValue(name, false); }

void Flow::removeFolderName() { getHeader().removeField(XMLKey::FLOWFOLDER); }

unsigned Flow::getLastObjId() const {
    return ToUnsigned(getHeader().getFieldAsString(XMLKey::LASTOBJID, {}));
}

void Flow::setLastObjId(unsigned n) { GetHeaderField(XMLKey::LASTOBJID).SetValue(QString::number(n), false); }

QString Flow::getMarkerImage() const { return getHeader().getFieldAsString(XMLKey::MARKERIMAGE, {}); }

bool Flow::isCustomMarkerImage() const {
    return headerField(XMLKey::MARKERIMAGE).GetSubtype() == QLatin1String("choosefile");
}

bool Flow::areAdvancedSettingsEnabled() const {
    return getHeader().getFieldAsBool(XMLKey::ADVANCEDTUNING, {});
}

bool Flow::isAutoManageable() const {
    const FlowObject header = getHeader();
    for (const QString* window :
         {&XMLKey::TIMEOFDAYWINDOW, &XMLKey::DAYOFWEEKWINDOW, &XMLKey::DAYOFMONTHWINDOW}) {
        if (header.getFieldAsBool(*window, {})) return true;
    }
    return false;
}

template <typename Test>
QList<FlowObject> Flow::objectsWhere(Test test) const {
    QList<FlowObject> found;
    for (QDomElement e = mDocument->documentElement().firstChildElement(XMLKey::OBJECT); !e.isNull();
         e = e.nextSiblingElement(XMLKey::OBJECT)) {
        const FlowObject object(e, this);
        if (test(object)) found.append(object);
    }
    return found;
}

QList<FlowObject> Flow::getFlowObjects() const {
    return objectsWhere([](const FlowObject&) { return true; });
}

QList<FlowObject> Flow::getFlowObjects(const QString& type) const {
    return objectsWhere([&](const FlowObject& object) { return GetFlowObjectType(object) == type; });
}

QList<QString> Flow::getFlowObjectIds(const QString& type) const {
    QList<QString> ids;
    for (const FlowObject& object : getFlowObjects(type)) ids.append(object.getProperty(kId));
    return ids;
}

namespace {

bool IsConnectionOf(const FlowObject& object, const QString& end, const QString& id) {
    return object.getProperty(XMLKey::CLASS) == XMLValues::CONNECTION &&
           object.getFieldAsString(end, {}) == id;
}

}  // namespace

QList<FlowObject> Flow::getOutgoingConnections(const QString& id) const {
    return objectsWhere(
        [&](const FlowObject& object) { return IsConnectionOf(object, XMLKey::SOURCEOBJECT, id); });
}

QList<FlowObject> Flow::getIncomingConnections(const QString& id) const {
    return objectsWhere(
        [&](const FlowObject& object) { return IsConnectionOf(object, XMLKey::DESTOBJECT, id); });
}

bool Flow::removeConnections(const QString& end, const QString& id) {
    QDomElement root = mDocument->documentElement();
    for (QDomElement e = root.firstChildElement(XMLKey::OBJECT); !e.isNull();) {
        const QDomElement next = e.nextSiblingElement(XMLKey::OBJECT);
        if (IsConnectionOf(FlowObject(e, this), end, id)) root.removeChild(e);
        e = next;
    }
    return true;
}

bool Flow::removeOutgoingConnections(const QString& id) {
    return removeConnections(XMLKey::SOURCEOBJECT, id);
}

bool Flow::removeIncomingConnections(const QString& id) { return removeConnections(XMLKey::DESTOBJECT, id); }

FlowObject Flow::createFlowObject(const FlowObject& object) {
    if (object.isNull()) return {};
    const QString id = object.getProperty(kId);
    if (!getFlowObject(id).isNull())
        _log_debug(QStringLiteral("Flow already contains flow object with such Id: ") + id,
                   QStringLiteral("createFlowObject"));
    const QDomNode copy = mDocument->importNode(object.element(), true);
    return FlowObject(mDocument->documentElement().appendChild(copy).toElement(), this);
}

FlowObject Flow::createFromXml(const QString& xml) {
    const QString operation = QStringLiteral("createFromXml");
    QDomDocument parsed;
    QString error;
    if (!BoundedXml::ParseDom(parsed, xml, true, &error)) {
        _log_assert(QStringLiteral("Parse error: ") + error, operation);
        return {};
    }
    if (parsed.documentElement().tagName() != XMLKey::OBJECT) {
        _log_assert(QStringLiteral("The XML string does not represent flow object"), operation);
        return {};
    }
    const QList<FlowObject> objects = getFlowObjects();
    QSet<QString> used;
    unsigned n = getLastObjId();
    const bool recount = n == 0;
    for (const FlowObject& object : objects) {
        const QString id = object.getProperty(kId);
        used.insert(id);
        if (recount) n = std::max(n, ToUnsigned(id));
    }
    QDomElement element = mDocument->importNode(parsed.documentElement(), true).toElement();
    const QString given = element.attribute(kId);
    if (!given.isEmpty() && !used.contains(given)) {
        n = std::max(n, ToUnsigned(given));
    } else {
        ++n;
        element.setAttribute(kId, QString::number(n));
    }
    setLastObjId(n);
    return FlowObject(mDocument->documentElement().appendChild(element).toElement(), this);
}

bool Flow::removeFlowObject(const QString& id) {
    const FlowObject object = getFlowObject(id);
    if (object.isNull()) {
        _log_debug(QStringLiteral("Flow object does not exist: ") + id, QStringLiteral("removeFlowObject"));
        return true;
    }
    removeOutgoingConnections(id);
    removeIncomingConnections(id);
    // The connections were other elements: the object's own handle stays valid.
    mDocument->documentElement().removeChild(object.element());
    return true;
}

void Flow::ClearInstanceSpecificFields() {
    for (FlowObject object : getFlowObjects()) object.ClearInstanceSpecificFields();
}

namespace {

QString Rewritten(const QString& text, const QString& oldPath, const QString& newPath) {
    if (!StaticFileManager::isFirstInSecond(text, oldPath)) return text;
    QString result = text;
    return result.replace(oldPath, newPath, Qt::CaseInsensitive);
}

}  // namespace

void Flow::updatePathRecursively(QDomNode& node, const QString& oldPath, const QString& newPath) {
    if (node.isNull() || oldPath.isEmpty()) return;
    // Text, CDATA and comments; Qt's DOM counts CDATA as text only.
    if (node.isText() || node.isCharacterData()) {
        const QString text = node.nodeValue();
        const QString rewritten = Rewritten(text, oldPath, newPath);
        if (rewritten != text) node.setNodeValue(rewritten);
        return;
    }
    if (node.isElement()) {
        QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            QDomAttr attribute = attributes.item(i).toAttr();
            const QString value = attribute.value();
            const QString rewritten = Rewritten(value, oldPath, newPath);
            if (rewritten != value) attribute.setValue(rewritten);
        }
    }
    // The first child, then only the element siblings after it.
    QDomNode child = node.firstChild();
    if (child.isNull()) return;
    updatePathRecursively(child, oldPath, newPath);
    for (QDomElement e = child.nextSiblingElement(); !e.isNull(); e = e.nextSiblingElement())
        updatePathRecursively(e, oldPath, newPath);
}

void Flow::updatePath(const QString& oldPath, const QString& newPath) {
    QMutexLocker hold(&mMutex);
    for (QDomNode node = mDocument->firstChild(); !node.isNull(); node = node.nextSibling())
        updatePathRecursively(node, oldPath, newPath);
}

QString Flow::getFlowBaseFolder(const QString& baseDir) const {
    const QString operation = QStringLiteral("getFlowBaseFolder");
    QDir base(baseDir);
    if (baseDir.isEmpty() || !base.exists()) {
        _log_assert(QStringLiteral("Base dir does not exist: ") + baseDir, operation);
        return {};
    }
    const QString name = getFolderName();
    const QString path = base.absoluteFilePath(name);
    if (!name.isEmpty() && base.exists(name)) return path;
    _log_debug(QStringLiteral("Base folder does not exist. Creating it again: ") + path, operation);
    if (!name.isEmpty() && base.mkdir(name)) return path;
    _log_debug(QStringLiteral("Base folder does not exist and can not be created: ") + path, operation);
    return {};
}

QString Flow::findFolderObjectId(const QString& path) const {
    if (path.isEmpty()) return {};
    const QString wanted = StaticFileManager::cleanPath(path);
    for (const FlowObject& object : getFlowObjects()) {
        if (object.getProperty(XMLKey::CLASS) != XMLValues::OBJECT) continue;
        const QString raw = object.getFolderPath(true);
        if (raw.isEmpty()) continue;  // no folder; never the current one
        const QString folder = StaticFileManager::cleanPath(raw);
        if (StaticFileManager::isFirstInSecond(wanted, folder)) return object.getProperty(kId);
    }
    return {};
}

}  // namespace MXCore
