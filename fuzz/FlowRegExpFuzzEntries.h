#pragma once

// The body of the fuzz target for regular-expression property values,
// shared with the test that replays its seeds. Answers false when an
// invariant breaks.

#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/flow/PropertyRegularExpression.h"

namespace vandrelfuzz {

struct RegExpRun {
    QString value;
    QString property;
    bool ok = true;
};

inline void* UseRegExpValue(void* argument) {
    auto* run = static_cast<RegExpRun*>(argument);
    const QString migrated = MXCore::migrateRegExpPattern(run->value, run->property);
    const QString head = QStringLiteral("\\A(?:"), tail = QStringLiteral(")\\z");
    if (!migrated.startsWith(head) || !migrated.endsWith(tail)) {
        run->ok = false;
        return nullptr;
    }
    const QString body = migrated.mid(head.size(), migrated.size() - head.size() - tail.size());
    // The engine's own reading of the quantifier: every match in the value
    // gained exactly one "0", and none is left.
    const QRegularExpression obsolete(QStringLiteral("\\{,\\d+\\}"));
    qsizetype matches = 0;
    for (auto it = obsolete.globalMatch(run->value); it.hasNext(); it.next()) ++matches;
    if (body.size() != run->value.size() + matches || obsolete.match(body).hasMatch()) run->ok = false;
    // Compiling is bounded; matching an arbitrary pattern is not, so it
    // only compiles.
    const QRegularExpression expression = MXCore::makeRegularExpression(run->value);
    [[maybe_unused]] const bool valid = expression.isValid();
    return nullptr;
}

inline bool FuzzFlowRegExp(const uint8_t* data, size_t size) {
    // A first byte "!" asks for a property name, so both forms of the
    // warning are reached.
    RegExpRun run;
    const char* text = reinterpret_cast<const char*>(data);
    if (size > 0 && data[0] == '!') {
        run.property = QStringLiteral("IncludeMask");
        ++text;
        --size;
    }
    run.value = QString::fromUtf8(text, qsizetype(size));
    if (!RunOnSmallStack(UseRegExpValue, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
