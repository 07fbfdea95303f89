// XPath on the document model.
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QCoreApplication>
#include <QLocale>
#include <memory>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/xml/SDocument.h"
#include "core/xml/SNode.h"
#include "core/xml/XmlText.h"

using namespace xmltext;

namespace {

struct FreeObject {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using Result = std::unique_ptr<xmlXPathObject, FreeObject>;

}  // namespace

_xmlXPathObject* SNode::evaluateXPath(const QString& expression, QObject* map) const {
    if (!node) return nullptr;
    const auto* document = qobject_cast<const SDocument*>(this);
    const SMap* prefixes = qobject_cast<const SMap*>(map);
    std::unique_ptr<SMap> own;
    if (!prefixes && document && document->cachedRootElement()) {
        own = std::make_unique<SMap>();
        SDocument::collectNamespaces(document->cachedRootElement(), own.get());
        prefixes = own.get();
    }
    xmlDoc* doc = node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDoc*>(node) : node->doc;
    xmlXPathContext* context = xmlXPathNewContext(doc);
    if (!context) {
        LogToDefault(MXCore::Severity::Error, QStringLiteral("Failed to create XPath context"));
        return nullptr;
    }
    if (!document) context->node = node;
    if (prefixes) {
        const QMap<QString, QString>& entries = prefixes->entries();
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            if (it.value().isEmpty()) continue;
            const QByteArray prefix = it.key().toUtf8();
            const QByteArray uri = it.value().toUtf8();
            if (xmlXPathRegisterNs(context, Xml(prefix), Xml(uri)) != 0) {
                _log_assert(QStringLiteral("Failed to register namespace: ") + it.key() +
                                QStringLiteral(" = ") + it.value(),
                            QStringLiteral("evaluateXPath"));
                xmlXPathFreeContext(context);
                return nullptr;
            }
        }
    }
    const QByteArray text = expression.toUtf8();
    xmlXPathObject* result = xmlXPathEvalExpression(Xml(text), context);
    xmlXPathFreeContext(context);
    return result;
}

QList<SNode> SNode::evalToNodes(const QString& expression, QObject* map) const {
    QList<SNode> nodes;
    Result result(evaluateXPath(expression, map));
    if (!result || !result->nodesetval) return nodes;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i)
        nodes.append(createNewNode(result->nodesetval->nodeTab[i]));
    return nodes;
}

SNode SNode::evalToNode(const QString& expression, QObject* map) const {
    Result result(evaluateXPath(expression, map));
    if (!result || !result->nodesetval || result->nodesetval->nodeNr == 0) return SNode();
    return createNewNode(result->nodesetval->nodeTab[0]);
}

QString SNode::evalToString(const QString& expression, QObject* map) const {
    Result result(evaluateXPath(expression, map));
    return result ? TakeText(xmlXPathCastToString(result.get())) : QString();
}

double SNode::evalToNumber(const QString& expression, QObject* map) const {
    Result result(evaluateXPath(expression, map));
    return result ? xmlXPathCastToNumber(result.get()) : 0;
}

bool SNode::evalToBoolean(const QString& expression, QObject* map) const {
    Result result(evaluateXPath(expression, map));
    return result && xmlXPathCastToBoolean(result.get());
}

void SNode::evaluateXPathToNodes(const QString& expression, QList<SNode>& nodes,
                                 QList<SAttribute>& attributes) const {
    Result result(evaluateXPath(expression, nullptr));
    if (!result || !result->nodesetval) return;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        xmlNode* found = result->nodesetval->nodeTab[i];
        if (found && found->type == XML_ATTRIBUTE_NODE)
            attributes.append(SAttribute(reinterpret_cast<xmlAttr*>(found)));
        else
            nodes.append(SNode(found));
    }
}

QString SNode::evalXPathToSpecString(const QString& expression, int& type) const {
    Result result(evaluateXPath(expression, nullptr));
    if (!result) return QString();
    type = int(result->type);
    switch (result->type) {
        case XPATH_NODESET:
            if (!result->nodesetval) return QString();
            return QCoreApplication::translate("SNode", "Node set: %1 element nodes")
                .arg(QString::number(result->nodesetval->nodeNr));
        case XPATH_BOOLEAN:
            return QCoreApplication::translate("SNode", "Boolean: ") +
                   QString::number(result->boolval ? 1 : 0);
        case XPATH_NUMBER:
            return QCoreApplication::translate("SNode", "Number: %1")
                .arg(QString::number(result->floatval, 'g', QLocale::FloatingPointShortest));
        case XPATH_STRING:
            return QCoreApplication::translate("SNode", "String: %1").arg(Text(result->stringval));
        default:
            return QStringLiteral("Undefined: ");
    }
}
