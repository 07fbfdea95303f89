#pragma once

// The body of the fuzz target that formats values by fuzzed arguments,
// shared with the test that replays its seeds. It answers false when an
// invariant breaks.
//
// Input: a first byte choosing the type (its low three bits: 0 Text, 1
// other, 2 Boolean, 3 Integer, 4 Rational, 5 Date, 6 and 7 a list), then
// UTF-8 text: the value (list elements split at "|"), a NUL, and one
// argument a line as "Name=Value".

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/variables/Variable.h"
#include "core/variables/VariableDefinition.h"
#include "core/variables/VariableHelper.h"

namespace vandrelfuzz {

struct FormatRun {
    int kind = 0;
    QString value;
    Variable variable;
    bool ok = true;
};

inline void* UseVariableFormat(void* argument) {
    auto* run = static_cast<FormatRun*>(argument);
    const Variable& variable = run->variable;

    // A failed text format leaves the text and adds one error; a good one
    // adds none.
    QString text = run->value;
    QList<VariableError> errors{VariableError()};
    const bool formatted = MXCore::VariableHelper::formatTextVariable(text, variable, errors);
    if (errors.size() != (formatted ? 1 : 2)) run->ok = false;
    if (!formatted && text != run->value) run->ok = false;

    MXCore::VariableDefinition definition;
    definition.Name = variable.name;
    const bool list = run->kind >= 6;
    definition.Type = list ? MXCore::VariableType::Text : run->kind;
    const QVariant value = list ? QVariant(run->value.split(u'|')) : QVariant(run->value);
    errors = {VariableError()};
    const QString result = MXCore::VariableHelper::formatResult(value, variable, definition, errors);
    // At most one error, and nothing shown with it.
    if (errors.size() > 1 || (!errors.isEmpty() && !result.isNull())) run->ok = false;
    if (!list && definition.Type == MXCore::VariableType::Text && formatted != errors.isEmpty())
        run->ok = false;
    if (!list && definition.Type == MXCore::VariableType::Text && formatted && result != text)
        run->ok = false;
    // Types without formatting pass the text through.
    if (!list && definition.Type == 1 && result != run->value) run->ok = false;

    for (bool nullWhenEmpty : {false, true}) {
        const QVariant script = MXCore::VariableHelper::convertToJSType(run->value, run->kind, nullWhenEmpty);
        if (run->value.isEmpty() && nullWhenEmpty && run->kind <= 5 && run->kind != 1 && script.isValid())
            run->ok = false;
    }
    const QDateTime local = MXCore::VariableHelper::parseDateTime(run->value, true);
    const QDateTime utc = MXCore::VariableHelper::parseDateTime(run->value, false);
    if (local.isValid() != utc.isValid()) run->ok = false;
    return nullptr;
}

inline bool FuzzVariableFormat(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    FormatRun run;
    run.kind = data[0] & 7;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype nul = text.indexOf(QChar());
    run.value = nul < 0 ? text : text.left(nul);
    run.variable.name = QStringLiteral("Job.Name");
    if (nul >= 0) {
        for (const QString& line : text.mid(nul + 1).split(u'\n')) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0) continue;
            Argument argument;
            argument.name = line.left(equals);
            argument.value = line.mid(equals + 1);
            run.variable.arguments.append(argument);
        }
    }
    if (!RunOnSmallStack(UseVariableFormat, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
