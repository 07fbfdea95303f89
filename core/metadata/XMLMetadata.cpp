#include "core/metadata/XMLMetadata.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QDateTime>
#include <QFileInfo>
#include <memory>
#include <new>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/xml/SDocument.h"

namespace MXCore {

namespace {

const xmlChar* Xml(const QByteArray& bytes) { return reinterpret_cast<const xmlChar*>(bytes.constData()); }

// A text libxml2 allocated, freed here.
QString TakeUtf8(xmlChar* text) {
    if (!text) return QString();
    QString result = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

struct FreeResult {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using Result = std::unique_ptr<xmlXPathObject, FreeResult>;

// The XPath engine also prints some failures (an unknown function) through
// the generic handler; its structured report reaches the log already, so
// the printed copy is dropped while an expression is evaluated.
void DropGeneric(void*, const char*, ...) {}

class QuietGenericErrors {
public:
    QuietGenericErrors() {
        // Set up first, so that this thread's handlers do not make
        // libxml2's process-wide globals beside another thread.
        xmlInitParser();
        handler = xmlGenericError;
        context = xmlGenericErrorContext;
        xmlSetGenericErrorFunc(nullptr, &DropGeneric);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(context, handler); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    xmlGenericErrorFunc handler = nullptr;
    void* context = nullptr;
};

const QString kJdfNamespace = QStringLiteral("http://www.CIP4.org/JDFSchema_1_1");

QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }

}  // namespace

void LIBXMLMetadata::ContextFree::operator()(_xmlXPathContext* context) const {
    xmlXPathFreeContext(context);
}

LIBXMLMetadata::LIBXMLMetadata(const QString& path) : Metadata(path) {}

LIBXMLMetadata::~LIBXMLMetadata() { unload(); }

bool LIBXMLMetadata::load() {
    unload();
    if (mPath.isEmpty()) return false;
    const QString operation = QStringLiteral("load");
    if (!QFileInfo::exists(mPath)) {
        _log_assert(QStringLiteral("Dataset file does not exist: ") + mPath, operation);
        return false;
    }
    try {
        mDocument = SDocument::parseFile(mPath, true, FileBounds::kDataset);
    } catch (const std::bad_alloc&) {
        mDocument.reset();
    }
    if (!mDocument) _log_assert(QStringLiteral("Failed open xml file: ") + mPath, operation);
    return mDocument != nullptr;
}

void LIBXMLMetadata::unload() { mDocument.reset(); }

bool LIBXMLMetadata::isLoaded() const { return mDocument != nullptr; }

bool LIBXMLMetadata::isValid() {
    const bool loaded = load();
    unload();
    return loaded;
}

QByteArray LIBXMLMetadata::getDatasetAsByteArray(QString&) {
    QMutexLocker hold(&mMutex);
    if (mPath.isEmpty()) return {};
    QByteArray bytes;
    BoundedFileRead::Read(mPath, FileBounds::kDataset, bytes);
    return bytes;
}

LIBXMLMetadata::Context LIBXMLMetadata::prepareContext(PrefixMap* map, const QString& operation) {
    if (!isLoaded() && !load()) {
        _log_assert(QStringLiteral("Failed to load XML document: ") + mPath, operation);
        return nullptr;
    }
    Context context(xmlXPathNewContext(mDocument.get()));
    if (!context) {
        _log_assert(QStringLiteral("Failed to create XPath context: ") + mPath, operation);
        return nullptr;
    }
    std::unique_ptr<PrefixMap> own;
    if (!map) {
        own.reset(createDefaultMapPrivate());
        map = own.get();
    }
    const QMap<QString, QString>& entries = map->entries();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (it.value().isEmpty()) continue;
        const QByteArray prefix = it.key().toUtf8();
        const QByteArray uri = it.value().toUtf8();
        if (xmlXPathRegisterNs(context.get(), Xml(prefix), Xml(uri)) != 0) {
            _log_assert(QStringLiteral("Failed to register namespace: ") + it.key() + QStringLiteral(" = ") +
                            it.value(),
                        operation);
            return nullptr;
        }
    }
    return context;
}

QVariant LIBXMLMetadata::evalXPath(const QString& expression, EvalType type, PrefixMap* map) {
    if (expression.isEmpty()) return {};
    const QString operation = QStringLiteral("evalXPath");
    Context context(prepareContext(map, operation));
    if (!context) return {};
    const QByteArray text = expression.toUtf8();
    Result result;
    {
        QuietGenericErrors quiet;
        result.reset(xmlXPathEvalExpression(Xml(text), context.get()));
    }
    if (!result) {
        _log_assert(QStringLiteral("Failed to evaluate XPath expression: ") + expression, operation);
        return {};
    }
    switch (type) {
        case EvalString:
            return TakeUtf8(xmlXPathCastToString(result.get()));
        case EvalNumber:
            return xmlXPathCastToNumber(result.get());
        case EvalBoolean:
            return xmlXPathCastToBoolean(result.get()) ? 1 : 0;
    }
    return {};
}

QString LIBXMLMetadata::evalToString(const QString& expression, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant value = evalXPath(expression, EvalString, map);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

double LIBXMLMetadata::evalToNumber(const QString& expression, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant value = evalXPath(expression, EvalNumber, map);
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

bool LIBXMLMetadata::evalToBoolean(const QString& expression, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant value = evalXPath(expression, EvalBoolean, map);
    return value.isValid() && !value.isNull() && value.toBool();
}

MetadataType XMLMetadata::getType() const { return MetadataType::XML; }

MetadataType JDFMetadata::getType() const { return MetadataType::JDF; }

PrefixMap* JDFMetadata::createDefaultMap() {
    QMutexLocker hold(&mMutex);
    return createDefaultMapPrivate();
}

PrefixMap* JDFMetadata::createDefaultMapPrivate() {
    PrefixMap* map = LIBXMLMetadata::createDefaultMapPrivate();
    if (!map->isKnown(QStringLiteral("jdf"))) map->put(QStringLiteral("jdf"), kJdfNamespace);
    return map;
}

QVariant JDFMetadata::evalXLocPath(const QString& path, PrefixMap* map) {
    if (path.isEmpty()) return NullText();
    const QString operation = QStringLiteral("evalXLocPath");
    Context context(prepareContext(map, operation));
    if (!context) return NullText();
    const QByteArray text = path.toUtf8();
    Result result;
    {
        QuietGenericErrors quiet;
        result.reset(xmlXPathEval(Xml(text), context.get()));
    }
    QString failure;
    if (!result)
        failure = QStringLiteral("Failed to evaluate XPath expression: ");
    else if (result->type != XPATH_NODESET || !result->nodesetval)
        failure = QStringLiteral("Nodeset is null: ");
    else if (result->nodesetval->nodeNr != 1)
        failure = QStringLiteral("Invalid nodeset length: ");
    else if (!result->nodesetval->nodeTab[0])
        failure = QStringLiteral("Invalid node object: ");
    else if (result->nodesetval->nodeTab[0]->type == XML_COMMENT_NODE)
        failure = QStringLiteral("Invalid node type: ");
    if (!failure.isEmpty()) {
        _log_assert(failure + path, operation);
        return NullText();
    }
    return TakeUtf8(xmlXPathCastNodeToString(result->nodesetval->nodeTab[0]));
}

QVariant JDFMetadata::getString(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant value = evalXLocPath(path, map);
    return value.isValid() && !value.isNull() ? value : NullText();
}

QVariant JDFMetadata::getNumber(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant nullNumber(QMetaType::fromType<double>());
    const QVariant value = evalXLocPath(path, map);
    if (!value.isValid() || value.isNull()) return nullNumber;
    const QString text = value.toString();
    if (text.isEmpty()) return nullNumber;
    if (text == QLatin1String("-INF")) return -1000000;
    if (text == QLatin1String("INF")) return 1000000;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QVariant(number) : nullNumber;
}

QVariant JDFMetadata::getBoolean(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant value = evalXLocPath(path, map);
    if (value.isValid() && !value.isNull()) {
        const QString text = value.toString().toLower();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return QVariant(QMetaType::fromType<bool>());
}

QVariant JDFMetadata::getDate(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant nullDate(QMetaType::fromType<QDateTime>());
    const QVariant value = evalXLocPath(path, map);
    if (!value.isValid() || value.isNull()) return nullDate;
    const QString text = value.toString();
    QDateTime date;
    if (text == QLatin1String("-INF"))
        date = QDateTime::fromString(QStringLiteral("1900-01-01"), QStringLiteral("yyyy-MM-dd"));
    else if (text == QLatin1String("INF"))
        date = QDateTime::fromString(QStringLiteral("2100-01-01"), QStringLiteral("yyyy-MM-dd"));
    else if (text.size() == 10)
        date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
    else if (text.size() == 7)
        date = QDateTime::fromString(text, QStringLiteral("yyyy-MM"));
    else if (text.size() >= 19) {
        // The whole ISO form, offset and fractions included; a text whose
        // tail does not read gives its first 19 characters in local time.
        date = text.at(10) == QLatin1Char('T') ? QDateTime::fromString(text, Qt::ISODateWithMs) : QDateTime();
        if (date.isValid())
            date = date.toLocalTime();
        else
            date = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    }
    return date.isValid() ? QVariant(date) : nullDate;
}

}  // namespace MXCore
