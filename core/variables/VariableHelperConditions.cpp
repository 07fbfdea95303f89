#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>

#include "core/variables/VariableHelper.h"
#include "core/variables/VariableMessages.h"
#include "core/vocabulary/XMLKey.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

namespace Key = XMLKey;

// A decimal attribute; 0 when it is absent, not a number or out of range.
int ReadInt(const QDomElement& element, const QString& name) {
    bool ok = false;
    const int value = element.attribute(name).toInt(&ok);
    return ok ? value : 0;
}

// The left side of a legacy row: its "Variable" element written as text.
QString LegacyLeftSide(const QDomNode& row) {
    const QDomElement element = row.firstChild().toElement();
    Variable variable;
    if (!element.isNull() && element.tagName() == Key::VARIABLE) {
        variable.name = element.attribute(Key::NAME);
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
            const QDomElement item = node.toElement();
            Argument argument;
            argument.name = item.attribute(Key::NAME);
            argument.value = item.attribute(Key::VALUE);
            if (!argument.name.isEmpty()) variable.arguments.append(argument);
        }
    }
    return variable.formatVariableAsText();
}

// The DOM reader drops text that is only white space, so such a text goes
// into a CDATA section, which it keeps (with its line ends normalised).
QDomNode TextNode(QDomDocument& document, const QString& text) {
    if (!text.isEmpty() && text.trimmed().isEmpty()) return document.createCDATASection(text);
    return document.createTextNode(text);
}

}  // namespace

QString VariableHelper::getXMLfromCondition(const Condition& condition) {
    QDomDocument document;
    QDomElement root = document.createElement(Key::CONDITION);
    root.setAttribute(Key::PRECEDENCE, condition.precedence);
    QDomElement items = document.createElement(Key::ITEMS);
    QDomElement operators = document.createElement(Key::OPERATORS);
    document.appendChild(root);
    root.appendChild(items);
    root.appendChild(operators);

    int number = 0;
    for (const ConditionItem& item : condition.items) {
        QDomElement row = document.createElement(Key::CONDITIONITEM);
        row.setAttribute(Key::ID, ++number);
        row.setAttribute(Key::VARIABLEOPERATION, item.variableOperation);
        row.setAttribute(Key::VARIABLETYPE, item.variableType);
        QDomElement value = document.createElement(Key::COMPARISONVALUE);
        value.setAttribute(Key::VALUETYPE, item.valueType);
        value.appendChild(TextNode(document, item.comparisonValue));
        row.appendChild(value);
        QDomElement left = document.createElement(Key::LEFTSIDEEXPRESSION);
        left.appendChild(TextNode(document, item.leftSideExpression));
        row.appendChild(left);
        items.appendChild(row);
    }
    number = 0;
    for (int code : condition.operators) {
        QDomElement op = document.createElement(Key::OPITEM);
        op.setAttribute(Key::NUM, ++number);
        op.setAttribute(Key::VALUE, code);
        operators.appendChild(op);
    }
    return document.toString(1);
}

bool VariableHelper::getConditionFromXML(const QString& xml, Condition& condition, QString& error) {
    if (xml.isEmpty()) {
        condition.clear();
        return true;
    }
    QDomDocument document;
    if (!BoundedXml::ParseDom(document, xml, true)) {
        // A damaged condition must not read as no condition.
        condition.clear();
        error = VariableMessages::CONDITION_NOT_XML;
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != Key::CONDITION) {
        condition.clear();
        return true;
    }
    if (root.hasAttribute(Key::PRECEDENCE)) condition.precedence = ReadInt(root, Key::PRECEDENCE);

    const QDomElement items = root.firstChildElement(Key::ITEMS);
    if (items.isNull()) {
        error = VariableMessages::CONDITION_MISSING_ITEMS;
        return false;
    }
    bool result = true;
    for (QDomNode node = items.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement row = node.toElement();
        ConditionItem item;
        item.variableOperation = ReadInt(row, Key::VARIABLEOPERATION);
        item.variableType = ReadInt(row, Key::VARIABLETYPE);
        const QDomElement value = node.firstChildElement(Key::COMPARISONVALUE);
        if (!value.isNull()) {
            item.comparisonValue = value.text();
            item.valueType = ReadInt(value, Key::VALUETYPE);
        } else if (row.hasAttribute(Key::COMPARISONVALUE)) {
            item.comparisonValue = row.attribute(Key::COMPARISONVALUE);
        }
        // Text and Boolean rows may compare with the empty value.
        if (item.variableType != 0 && item.variableType != 2 && item.comparisonValue.isEmpty()) {
            error = VariableMessages::CONDITION_EMPTY_COMPARISON_VALUE;
            result = false;
        }
        const QDomElement left = node.firstChildElement(Key::LEFTSIDEEXPRESSION);
        item.leftSideExpression = left.isNull() ? LegacyLeftSide(node) : left.text();
        if (!item.isValid()) {
            condition.clear();
            error = VariableMessages::CONDITION_INVALID_ROW;
            return false;
        }
        condition.items.append(item);
    }

    const QDomElement operators = root.firstChildElement(Key::OPERATORS);
    for (QDomNode node = operators.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement op = node.toElement();
        if (op.hasAttribute(Key::VALUE)) condition.operators.append(ReadInt(op, Key::VALUE));
    }
    return result;
}

}  // namespace MXCore
