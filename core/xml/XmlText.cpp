#include "core/xml/XmlText.h"

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"

namespace xmltext {

QString TakeText(xmlChar* text) {
    QString result = Text(text);
    if (text) xmlFree(text);
    return result;
}

QString QualifiedName(const xmlNode* node) {
    if (!node) return QString();
    const xmlNs* ns = NamespaceOf(node);
    if (ns && ns->prefix && *ns->prefix) return Text(ns->prefix) + u':' + Text(node->name);
    QString name = Text(node->name);
    return name.isNull() ? QString(QLatin1String("")) : name;
}

void LogToDefault(MXCore::Severity severity, const QString& text, bool updateProblemJob) {
    if (MXCore::ILogInterface* logger = MXCore::DefaultCoreLogger())
        logger->log(severity, text, updateProblemJob);
}

void LogToDefault(MXCore::Severity severity, const QString& text, const QString& argument) {
    if (MXCore::ILogInterface* logger = MXCore::DefaultCoreLogger())
        logger->log(severity, text, QList<QString>{argument}, false);
}

}  // namespace xmltext
