#pragma once

// The bodies of the fuzz targets of property texts with variables and of
// conditions, shared with the test that replays their seeds. Each answers
// false when an invariant breaks.

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/variables/CachingVariableParser.h"
#include "core/variables/Condition.h"
#include "core/variables/TextPropertyParser.h"
#include "core/variables/VariableHelper.h"

namespace vandrelfuzz {

inline bool SameParse(const ParsedTextProperty& a, const ParsedTextProperty& b);

inline bool SameVariable(const Variable& a, const Variable& b) {
    if (a.name != b.name || a.arguments.size() != b.arguments.size()) return false;
    for (qsizetype i = 0; i < a.arguments.size(); ++i) {
        const Argument& x = a.arguments[i];
        const Argument& y = b.arguments[i];
        if (x.name != y.name || x.value != y.value || !SameParse(x.parsedValue, y.parsedValue)) return false;
    }
    return true;
}

inline bool SameParse(const ParsedTextProperty& a, const ParsedTextProperty& b) {
    if (a.texts != b.texts || a.variables.size() != b.variables.size()) return false;
    for (qsizetype i = 0; i < a.variables.size(); ++i)
        if (a.variables[i].first != b.variables[i].first ||
            !SameVariable(a.variables[i].second, b.variables[i].second))
            return false;
    return true;
}

// What the writer makes of a variable parses back to that variable alone.
inline bool WritesBack(const Variable& variable) {
    const QString written = variable.formatVariableAsText();
    ParsedTextProperty again;
    QList<VariableError> errors;
    if (!MXCore::TextPropertyParser(written).parse(again, errors)) return false;
    return again.texts == QList<QString>{QString(), QString()} && again.variables.size() == 1 &&
           again.variables[0].first == written && SameVariable(again.variables[0].second, variable);
}

struct TextRun {
    QString text;
    bool ok = true;
};

inline void* UseTextProperty(void* argument) {
    auto* run = static_cast<TextRun*>(argument);
    const QString& text = run->text;
    ParsedTextProperty parsed;
    QList<VariableError> errors;
    const bool parses = MXCore::TextPropertyParser(text).parse(parsed, errors);

    // The cache answers as the parser does, from its entry the second time.
    MXCore::CachingVariableParser cache;
    for (int i = 0; i < 2; ++i) {
        ParsedTextProperty cached;
        QList<VariableError> cachedErrors;
        if (cache.GetParsedTextProperty(text, cached, cachedErrors) != parses || !SameParse(cached, parsed) ||
            cachedErrors.size() != errors.size())
            run->ok = false;
    }
    if (cache.parseCount() != (parses ? 1u : 2u)) run->ok = false;

    if (!parses) {
        if (errors.size() != 1 || !parsed.texts.isEmpty() || !parsed.variables.isEmpty()) run->ok = false;
        return nullptr;
    }
    if (!errors.isEmpty() || parsed.texts.size() != parsed.variables.size() + 1) run->ok = false;

    // The parts, "[" escaped again, and the variables rebuild the text up to
    // a NUL, which ends it.
    QString rebuilt;
    for (qsizetype i = 0; i < parsed.texts.size(); ++i) {
        rebuilt += QString(parsed.texts[i]).replace(u'[', QStringLiteral("[["));
        if (i < parsed.variables.size()) rebuilt += parsed.variables[i].first;
    }
    const qsizetype nul = text.indexOf(QChar());
    if (rebuilt != (nul < 0 ? text : text.left(nul))) run->ok = false;

    for (const auto& [original, variable] : parsed.variables) {
        if (!WritesBack(variable)) run->ok = false;
        for (const Variable& child : MXCore::VariableHelper::getChildVariables(variable))
            if (!WritesBack(child)) run->ok = false;
        Variable cached;
        QList<VariableError> cachedErrors;
        if (!cache.GetParsedVariable(original, cached, cachedErrors) || !SameVariable(cached, variable))
            run->ok = false;
    }

    // The variable found around a position is the text between its extents.
    Variable found;
    QList<Variable> listed;
    int start = 0, end = 0;
    const int position = int(text.size() / 2);
    if (!MXCore::VariableHelper::validateTextProperty(text, position, found, errors, start, end, listed))
        run->ok = false;
    QString plain;
    for (qsizetype i = 0; i < parsed.texts.size(); ++i) {
        plain += parsed.texts[i];
        if (i < parsed.variables.size()) plain += parsed.variables[i].first;
    }
    if (end > start) {
        ParsedTextProperty alone;
        if (!MXCore::TextPropertyParser(plain.mid(start, end - start)).parse(alone, errors) ||
            alone.variables.size() != 1 || !SameVariable(alone.variables[0].second, found))
            run->ok = false;
    }
    return nullptr;
}

inline bool FuzzTextProperty(const uint8_t* data, size_t size) {
    TextRun run{QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))};
    if (!RunOnSmallStack(UseTextProperty, &run)) return false;
    return run.ok;
}

// A text as the condition XML carries it: white space alone keeps its
// characters but for line ends, which XML makes line feeds.
inline QString Carried(const QString& text) {
    if (!text.trimmed().isEmpty()) return text;
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

inline bool SameCondition(const Condition& a, const Condition& b) {
    if (a.precedence != b.precedence || a.operators != b.operators || a.items.size() != b.items.size())
        return false;
    for (qsizetype i = 0; i < a.items.size(); ++i) {
        const ConditionItem& x = a.items[i];
        const ConditionItem& y = b.items[i];
        if (x.leftSideExpression != y.leftSideExpression || x.variableOperation != y.variableOperation ||
            x.comparisonValue != y.comparisonValue || x.valueType != y.valueType ||
            x.variableType != y.variableType)
            return false;
    }
    return true;
}

struct ConditionRun {
    QString xml;
    bool ok = true;
};

inline void* UseConditionXml(void* argument) {
    auto* run = static_cast<ConditionRun*>(argument);
    Condition condition;
    const QString untouched = QStringLiteral("untouched");
    QString error = untouched;
    const bool read = MXCore::VariableHelper::getConditionFromXML(run->xml, condition, error);
    if (read != (error == untouched)) run->ok = false;
    if (!read) return nullptr;
    // What is read is written again and reads back the same.
    const QString written = MXCore::VariableHelper::getXMLfromCondition(condition);
    Condition again;
    QString againError = untouched;
    if (!MXCore::VariableHelper::getConditionFromXML(written, again, againError) ||
        !SameCondition(again, condition))
        run->ok = false;
    return nullptr;
}

inline bool FuzzConditionXml(const uint8_t* data, size_t size) {
    ConditionRun run{QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))};
    if (!RunOnSmallStack(UseConditionXml, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
