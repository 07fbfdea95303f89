#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class QXmlStreamReader;

namespace MarloxSupportCommon {

// Parses a value description into document, namespaces on. Answers its
// "ValueDescription" root, or a null element with the reason in *error (when
// given): "Parse error: ..." or the root-tag message.
QDomElement ParseValueDocument(const QString& text, QDomDocument& document, QString* error);

// False when the reader's elements nest deeper than maxDepth. Documents are
// checked so before the DOM is built: its node tree frees and walks its
// children recursively, within a small thread stack.
bool WithinXmlDepth(QXmlStreamReader& reader, int maxDepth);
// Whether the elements of an XML text nest no deeper than limit. Texts are
// checked before the DOM is built: its node tree frees and walks its
// children recursively, so the depth bounds the stack. A malformed text
// passes, for the DOM parser to report.
bool NestsWithin(const QString& text, int limit);
// The same of XML bytes, read in the encoding they declare.
bool NestsWithin(const QByteArray& bytes, int limit);

}  // namespace MarloxSupportCommon
