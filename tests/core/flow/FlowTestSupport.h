#pragma once

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "core/flow/Flow.h"

namespace flowtest {

// A flow with the id "F", the header properties and the objects given as text.
inline std::unique_ptr<MXCore::Flow> FlowOf(const QString& objects, const QString& header = {}) {
    std::unique_ptr<MXCore::Flow> flow(MXCore::Flow::openFromString(
        QStringLiteral("<Data Id=\"F\"><Header><Fields>%1</Fields></Header>%2</Data>").arg(header, objects)));
    EXPECT_TRUE(flow);
    return flow;
}

// A flow with the one element "1" holding these properties.
inline std::unique_ptr<MXCore::Flow> WithFields(const QString& fields) {
    return FlowOf(
        QStringLiteral("<Object Id=\"1\" Class=\"object\"><Fields>%1</Fields></Object>").arg(fields));
}

// The messages of the host's default logger since the last call, as
// "message|operation".
inline QStringList Messages() {
    QStringList texts;
    for (const auto& m : testhost::TakeHostMessages())
        texts.append(m.operation + u'|' + m.arguments.value(0));
    return texts;
}

namespace detail {

inline void AppendCanonical(const QDomNode& node, QString& out) {
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        const QDomNamedNodeMap attributes = element.attributes();
        std::vector<std::pair<QString, QString>> sorted;
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            sorted.emplace_back(attribute.name(), attribute.value());
        }
        std::sort(sorted.begin(), sorted.end());
        out += u'<' + element.tagName();
        for (const auto& [name, value] : sorted) out += u' ' + name + QStringLiteral("=\"") + value + u'"';
        out += u'>';
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            AppendCanonical(child, out);
        out += QStringLiteral("</") + element.tagName() + u'>';
    } else if (node.isCDATASection()) {
        out += QStringLiteral("<![CDATA[") + node.nodeValue() + QStringLiteral("]]>");
    } else if (node.isText()) {
        out += node.nodeValue();
    }
}

}  // namespace detail

// A flow document's text with each element's attributes in name order: the
// DOM writes them in an order of its own hash, which differs between two
// documents of the same content.
inline QString Canonical(const QString& xml) {
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml));
    QString out;
    for (QDomNode child = document.firstChild(); !child.isNull(); child = child.nextSibling())
        detail::AppendCanonical(child, out);
    return out;
}

}  // namespace flowtest
