#pragma once

// The body of the fuzz target of stored database requests and data source
// lists, shared with the test that replays its seeds. It answers false when
// an invariant breaks.

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/variables/DBRequest.h"
#include "core/variables/DataSourceFields.h"
#include "core/variables/Variable.h"

namespace vandrelfuzz {

struct DBRequestRun {
    QString text;
    bool ok = true;
};

inline void* UseDBRequest(void* argument) {
    auto* run = static_cast<DBRequestRun*>(argument);
    const MXCore::DBRequest request(run->text);
    const QString error = request.GetErrorText();
    const bool known =
        error.isEmpty() ||
        error == QStringLiteral("Invalid database properties description; expected 'dbrequest' type") ||
        error == QStringLiteral("Invalid database properties description; expected 'sltextwithvar' subtype");
    if (!known || request.IsValid() != error.isEmpty()) run->ok = false;

    if (request.IsValid()) {
        // The request through its variable's text and back, where the text
        // carries it: a value with both kinds of quote has no written form,
        // and a NUL ends a text with variables.
        const QString connection = request.GetConnection();
        const QString statement = request.GetSqlStatement();
        const QString written = MXCore::DBVariableHelper::ToVariable(request).formatVariableAsText();
        QList<Variable> variables;
        MXCore::DBVariableHelper::FromStringWithVariable(written, variables);
        const auto writable = [](const QString& value) {
            return !value.contains(QChar()) && !(value.contains(u'"') && value.contains(u'\''));
        };
        if (!variables.isEmpty() && writable(connection) && writable(statement)) {
            MXCore::DBRequest back;
            if (!MXCore::DBVariableHelper::FromVariable(variables.first(), back) ||
                back.GetConnection() != connection || back.GetSqlStatement() != statement)
                run->ok = false;
        }
    }

    // The same text as a list of data sources: a new tag is always free.
    DataSourceFields sources(run->text);
    if (sources.IsValid() && !sources.GetErrorText().isEmpty()) run->ok = false;
    const QString tag = sources.GenerateTagKey(QString());
    if (sources.HasField(tag) || !tag.startsWith(QStringLiteral("DataSource_"))) run->ok = false;
    return nullptr;
}

inline bool FuzzDBRequest(const uint8_t* data, size_t size) {
    DBRequestRun run{QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))};
    if (!RunOnSmallStack(UseDBRequest, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
