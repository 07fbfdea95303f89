#pragma once

// The body of the fuzz target for flows-pane layouts: the bytes are read as
// a layout, nested or flat (by the first byte), written, and read and
// written again twice; after the first pass the written text must stay the
// same. Shared with the test that replays its seeds. Answers false when an
// invariant breaks.

#include <QString>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/flow/FlowAdditionalMetadata.h"

namespace vandrelfuzz {

struct LayoutRun {
    QString text;
    bool flat = false;
    bool ok = true;
};

inline void* UseLayout(void* argument) {
    auto* run = static_cast<LayoutRun*>(argument);
    MXCore::FlowAdditionalMetadata layout(run->text, run->flat);
    layout.GetFlowMetadata(QStringLiteral("A"));
    const QString once = layout.SaveItemsToString();
    const QString twice = MXCore::FlowAdditionalMetadata(once, false).SaveItemsToString();
    const QString thrice = MXCore::FlowAdditionalMetadata(twice, false).SaveItemsToString();
    run->ok = twice == thrice;
    return nullptr;
}

inline bool FuzzFlowsPaneLayout(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    LayoutRun run;
    run.flat = data[0] & 1;
    run.text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!RunOnSmallStack(UseLayout, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
