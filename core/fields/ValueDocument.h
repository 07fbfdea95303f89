#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace MarloxSupportCommon {

// Parses a value description into document, namespaces on, within the
// bounds of every outside document. Answers its "ValueDescription" root, or
// a null element with the reason in *error (when given): "Parse error: ..."
// or the root-tag message.
QDomElement ParseValueDocument(const QString& text, QDomDocument& document, QString* error);

}  // namespace MarloxSupportCommon
