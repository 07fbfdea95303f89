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

}  // namespace MarloxSupportCommon
