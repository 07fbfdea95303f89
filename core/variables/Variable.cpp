#include "core/variables/Variable.h"

#include "core/variables/TextPropertyParser.h"

namespace {

const QString kSqlArgument = QStringLiteral("SQL");
const QString kExpressionArgument = QStringLiteral("Expression");
const QString kKeyArgument = QStringLiteral("Key");

constexpr QChar kDoubleQuote = u'"';
constexpr QChar kSingleQuote = u'\'';

// Whether the parser reads value back whole between two quote characters:
// the quote ends a value unless it stands between two of the other quote,
// and a nested value ends where its nested parser stops.
bool ReadsBackBetween(const QString& value, QChar quote, bool nested) {
    if (value.isEmpty()) return true;
    if (value.front() == quote) return false;
    if (nested) {
        MXCore::TextArgumentParser parser(value + quote + u']', quote);
        ParsedTextProperty parsed;
        QList<VariableError> errors;
        if (!parser.parse(parsed, errors)) return false;
        // The literal text before the closing quote, rebuilt, is the value.
        qsizetype length = 0;
        for (const QString& text : parsed.texts) length += text.size() + text.count(u'[');
        for (const auto& variable : parsed.variables) length += variable.first.size();
        return length == value.size();
    }
    const QChar other = quote == kDoubleQuote ? kSingleQuote : kDoubleQuote;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != quote) continue;
        if (i == 0 || i + 1 == value.size() || value[i - 1] != other || value[i + 1] != other) return false;
    }
    return true;
}

}  // namespace

Argument::Argument() { parsedValue.texts.append(QString()); }

void Argument::clear() {
    name = QString();
    value = QString();
    parsedValue.texts = {QString()};
    parsedValue.variables.clear();
}

bool Argument::supportsNestedVariables() const {
    return name == kSqlArgument || name == kExpressionArgument || name == kKeyArgument;
}

void Argument::escape(QString& text) const {
    if (name == kSqlArgument) SQLEscaper().escape(text);
}

void Variable::clear() {
    name = QString();
    arguments.clear();
}

bool Variable::findArgument(const QString& argumentName) const {
    const QString wanted = argumentName.toLower();
    for (const Argument& argument : arguments)
        if (argument.name.toLower() == wanted) return true;
    return false;
}

QString Variable::getArgValue(const QString& argumentName, const QString& defaultValue) const {
    const QString wanted = argumentName.toLower();
    for (const Argument& argument : arguments)
        if (argument.name.toLower() == wanted) return argument.value;
    return defaultValue;
}

QString Variable::formatVariableAsText() const {
    QString text = QStringLiteral("[") + name;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const Argument& argument = arguments[i];
        text += i == 0 ? u':' : u',';
        // Double quotes unless they would end the value early.
        QChar quote = kDoubleQuote;
        if (argument.value.contains(kDoubleQuote) &&
            !ReadsBackBetween(argument.value, kDoubleQuote, argument.supportsNestedVariables()))
            quote = kSingleQuote;
        text += argument.name + u'=' + quote + argument.value + quote;
    }
    return text + u']';
}
