#pragma once

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>

#include "core/runtime/logging/LogMessage.h"

// Texts between Qt and libxml2, and the document model's messages.
namespace xmltext {

// libxml2's UTF-8 text as a Qt text; null for a null pointer.
inline QString Text(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// The same, and frees what libxml2 handed over.
QString TakeText(xmlChar* text);

inline const xmlChar* Xml(const QByteArray& bytes) {
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

// Calls visit(prefix, uri) for every namespace declaration in document
// order, over the subtree of the start and then each following sibling's,
// without recursion: deep documents keep a flat stack.
template <typename Visit>
void ForEachNamespaceDeclaration(xmlNode* start, Visit visit) {
    if (!start) return;
    xmlNode* const stop = start->parent;
    xmlNode* current = start;
    while (current) {
        if (current->type == XML_ELEMENT_NODE) {
            for (xmlNs* ns = current->nsDef; ns; ns = ns->next) visit(Text(ns->prefix), Text(ns->href));
            if (current->children) {
                current = current->children;
                continue;
            }
        }
        while (current && current != stop && !current->next) current = current->parent;
        if (!current || current == stop) break;
        current = current->next;
    }
}

// The namespace of an element or attribute node; null for other kinds,
// whose structures hold no namespace.
inline xmlNs* NamespaceOf(const xmlNode* node) {
    if (!node || (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE)) return nullptr;
    return node->ns;
}

// prefix:name, or the name alone without a prefix; empty for null.
QString QualifiedName(const xmlNode* node);

// To the log manager's default logger, without a problem-record update
// unless asked for.
void LogToDefault(MXCore::Severity severity, const QString& text, bool updateProblemJob = false);
void LogToDefault(MXCore::Severity severity, const QString& text, const QString& argument);

}  // namespace xmltext
