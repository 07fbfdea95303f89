#pragma once

// The body of the option set fuzz target, shared with the test that replays
// its seeds. Answers false when an invariant breaks.

#include <QSet>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/jobs/OptionSets.h"

namespace vandrelfuzz {

// Any text read as XMP update rules: valid exactly without an error text,
// the type message whenever not valid, and new rules under tags that no
// field held and none drawn before.
inline bool FuzzOptionSetsBody(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    UpdateXMPRules rules(text);
    const bool valid = rules.IsValid();
    if (valid != rules.GetErrorText().isEmpty()) return false;
    if (!valid && rules.GetErrorText() !=
                      QStringLiteral("Invalid option properties description; actual type '%1', expected type "
                                     "'updatexmprules'")
                          .arg(rules.GetType()))
        return false;
    // A description of another type is still loaded; one without a root has
    // no fields.
    const bool rooted = rules.MarloxFields::IsValid();
    const QList<MarloxSupportCommon::XmlField> before = rules.GetFields();
    if (!rooted && !before.isEmpty()) return false;
    QSet<QString> taken;
    for (const MarloxSupportCommon::XmlField& field : before) taken.insert(field.GetTagName());
    const QString name = text.left(8);
    for (int i = 0; i < 3; ++i) {
        const MarloxSupportCommon::XmlField rule = rules.createOption(name);
        const QString tag = rule.GetTagName();
        if (!tag.startsWith(QLatin1String("UpdateXMPRule_")) || taken.contains(tag)) return false;
        taken.insert(tag);
        if (rule.GetAttribute(QStringLiteral("Name")) != name) return false;
        if (rule.GetAttribute(QStringLiteral("Subtype")) != QLatin1String("inline")) return false;
        if (rooted != rules.HasField(tag)) return false;
    }
    if (rules.GetFields().size() != before.size() + (rooted ? 3 : 0)) return false;
    return rules.IsValid() == valid;
}

struct OptionSetsFuzzRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* OptionSetsFuzzThread(void* argument) {
    auto* run = static_cast<OptionSetsFuzzRun*>(argument);
    run->result = FuzzOptionSetsBody(run->data, run->size);
    return nullptr;
}

inline bool FuzzOptionSets(const uint8_t* data, size_t size) {
    OptionSetsFuzzRun run{data, size, false};
    return RunOnSmallStack(OptionSetsFuzzThread, &run) && run.result;
}

}  // namespace vandrelfuzz
