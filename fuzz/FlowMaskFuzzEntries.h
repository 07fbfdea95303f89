#pragma once

// The body of the fuzz target for filter masks: the first line is a mask
// value as a folder's skip list holds it, each further line a name matched
// against the filter it builds. Shared with the test that replays its
// seeds. Answers false when an invariant breaks.

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/flow/FileFilter.h"

namespace vandrelfuzz {

struct MaskRun {
    QString text;
    bool ok = true;
};

inline void* UseMask(void* argument) {
    auto* run = static_cast<MaskRun*>(argument);
    QStringList lines = run->text.split(u'\n');
    const QString mask = lines.takeFirst();
    const MXCore::FileFilter::Pointer filter = MXCore::FileFilter::getSkipFoldersFilter(mask);
    if (!filter) return nullptr;
    // Matching an arbitrary regular expression is not bounded; those only
    // compile.
    if (filter->getType() == MXCore::RegExpFiles) return nullptr;
    // Names stay short and in a folder that does not exist, so that no
    // pattern backtracks for long and the file-types filter finds no file.
    for (qsizetype i = 0; i < lines.size() && i < 16; ++i) {
        const QString name = lines[i].left(64).replace(u'/', u'_');
        const MXCore::FilterResult result =
            filter->match(QFileInfo(QStringLiteral("/nonexistent-mask-fuzz/") + name), nullptr);
        if (result == MXCore::Failed) run->ok = false;
        if (filter->getType() == MXCore::AllFiles && result != MXCore::Match) run->ok = false;
        if (filter->getType() == MXCore::NoFiles && result != MXCore::NoMatch) run->ok = false;
    }
    return nullptr;
}

inline bool FuzzFlowMask(const uint8_t* data, size_t size) {
    MaskRun run;
    run.text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!RunOnSmallStack(UseMask, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
