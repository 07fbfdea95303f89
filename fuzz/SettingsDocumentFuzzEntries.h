#pragma once

// The body of the fuzz target for settings documents: the bytes are loaded
// as a settings text, searched and edited; a text that loads must load again
// from what it writes. Shared with the test that replays its seeds. Answers
// false when an invariant breaks.

#include <QString>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/services/MarloxSettings.h"

namespace vandrelfuzz {

struct SettingsRun {
    QString text;
    bool ok = true;
};

inline void* UseSettings(void* argument) {
    auto* run = static_cast<SettingsRun*>(argument);
    MXCore::MarloxSettings settings;
    const QString before = settings.ToXmlString();
    if (!settings.LoadFromString(run->text)) {
        // A failed load keeps the document.
        run->ok = settings.ToXmlString() == before;
        return nullptr;
    }
    for (const MXCore::MarloxSettingsGroup& group : settings.GetGroupList()) {
        for (const MarloxSupportCommon::XmlField& field : group.GetFields()) {
            const QString key = field.GetAttribute(QStringLiteral("QSettingsKey"));
            if (settings.GetSettingsField(key).IsNull()) run->ok = false;
            settings.SetSettingsFieldValue(key, QStringLiteral("v"), QString(), QString(), false);
        }
    }
    MXCore::MarloxSettings again;
    if (!again.LoadFromString(settings.ToXmlString())) run->ok = false;
    return nullptr;
}

inline bool FuzzSettingsDocument(const uint8_t* data, size_t size) {
    SettingsRun run;
    run.text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!RunOnSmallStack(UseSettings, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
