#pragma once

// The body of the fuzz target for external editor files: the bytes are read
// as such a file, written and read back; the read-back table must hold the
// same entries. Shared with the test that replays its seeds. Answers false
// when an invariant breaks.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "core/services/ExtEditorConfiguration.h"

namespace vandrelfuzz {

struct ExtEditorRun {
    QString input;
    QString output;
    bool ok = true;
};

inline void* UseExtEditorFile(void* argument) {
    auto* run = static_cast<ExtEditorRun*>(argument);
    ExtEditorConfiguration configuration(run->input);
    if (!configuration.IsValid()) return nullptr;
    if (!configuration.Save(run->output)) {
        run->ok = false;
        return nullptr;
    }
    ExtEditorConfiguration back(run->output);
    QStringList before = configuration.GetPaths();
    QStringList after = back.GetPaths();
    // Entries of one id come back in reverse, and the XML parser turns CR
    // into LF on reading.
    for (QStringList* list : {&before, &after}) {
        for (QString& path : *list)
            path.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        list->sort();
    }
    run->ok = back.IsValid() && before == after;
    return nullptr;
}

inline bool FuzzExtEditorFile(const uint8_t* data, size_t size) {
    FuzzInputFile input("exteditor-in", data, size);
    FuzzInputFile output("exteditor-out", nullptr, 0);
    if (input.Path().empty() || output.Path().empty()) return true;
    ExtEditorRun run;
    run.input = QString::fromStdString(input.Path());
    run.output = QString::fromStdString(output.Path());
    if (!RunOnSmallStack(UseExtEditorFile, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
