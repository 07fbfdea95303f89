#pragma once

// The body of the fuzz target for flow texts, shared with the test that
// replays its seeds: the load (lock-password upgrade, control characters,
// parse), then the display order of every object and the processing
// sub-flow of the first elements. Answers false when an invariant breaks.

#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "SmallStack.h"
#include "core/flow/Flow.h"

namespace vandrelfuzz {

struct FlowTextRun {
    QString text;
    bool ok = true;
};

inline bool HasControlCharacters(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return true;
    }
    return false;
}

inline void* UseFlowText(void* argument) {
    auto* run = static_cast<FlowTextRun*>(argument);
    const QString migrated = MXCore::MigrateFlowLockPassword(run->text);
    // An upgraded text is marked and so never upgraded again.
    if (MXCore::MigrateFlowLockPassword(migrated) != migrated) run->ok = false;
    if (HasControlCharacters(MXCore::StripFlowControlCharacters(run->text))) run->ok = false;

    MXCore::Flow flow;
    const QString empty = flow.toXmlString();
    if (!flow.loadFromString(run->text)) {
        // A failed load leaves the flow as it was.
        if (flow.toXmlString() != empty) run->ok = false;
        return nullptr;
    }
    const QList<MXCore::FlowObject> objects = flow.getFlowObjects();
    for (const MXCore::FlowObject& object : objects) {
        QHash<QString, bool> masters;
        const auto sorted = object.getSortedFields(nullptr, masters);
        if (sorted.size() != masters.size()) run->ok = false;
        for (const auto& field : sorted) object.CheckDependencyRecursively(field, std::nullopt, nullptr);
    }
    // A few sub-flows keep the work linear in the input.
    int cut = 0;
    for (const MXCore::FlowObject& object : objects) {
        if (++cut > 4) break;
        const std::unique_ptr<MXCore::Flow> sub(flow.createProcessingSubFlow(object.getProperty("Id")));
        if (sub->getId() != flow.getId()) run->ok = false;
    }
    return nullptr;
}

inline bool FuzzFlowText(const uint8_t* data, size_t size) {
    FlowTextRun run;
    run.text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!RunOnSmallStack(UseFlowText, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
