#pragma once

// The body of the fuzz target for filter masks: the first line is a mask
// value as a folder's skip list holds it, each further line a name matched
// against the filter it builds, and against the mask as one wildcard. Shared
// with the test that replays its seeds. Answers false when an invariant
// breaks.

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/fields/MarloxFields.h"
#include "core/flow/FileFilter.h"
#include "core/runtime/jobfiles/StaticFileManager.h"

namespace vandrelfuzz {

struct MaskRun {
    QString text;
    bool ok = true;
};

inline void* UseMask(void* argument) {
    auto* run = static_cast<MaskRun*>(argument);
    QStringList lines = run->text.split(u'\n');
    const QString mask = lines.takeFirst();
    // Qt refuses (and warns about) a path that holds a NUL.
    for (QString& line : lines) line = line.left(64).replace(u'/', u'_').replace(QChar(0), u'_');
    // The mask taken as one wildcard answers as Qt's expression of it; with
    // at most three "*" the expression never backtracks for long.
    const QString pattern = mask.left(64);
    const QRegularExpression expression = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    if (pattern.count(u'*') <= 3 && expression.isValid()) {
        const MXCore::FilePatternsFilter wildcard({pattern});
        for (qsizetype i = 0; i < lines.size() && i < 16; ++i) {
            const QString bare = MXCore::StaticFileManager::fileNameWithoutPrefix(lines[i]);
            const bool matched =
                wildcard.match(QFileInfo(QStringLiteral("/nonexistent-mask-fuzz/") + lines[i]), nullptr) ==
                MXCore::Match;
            if (matched != expression.match(bare).hasMatch()) run->ok = false;
        }
    }
    const MXCore::FileFilter::Pointer filter = MXCore::FileFilter::getSkipFoldersFilter(mask);
    if (!filter) return nullptr;
    // Matching an arbitrary regular expression is not bounded; those only
    // compile.
    if (filter->getType() == MXCore::RegExpFiles) return nullptr;
    // A wildcard filter answers as the expressions of its values, less the
    // first "Job Folder" of a file-types filter, where none has more than
    // three "*".
    QList<QRegularExpression> expressions;
    bool compare = filter->getType() == MXCore::FilePatterns || filter->getType() == MXCore::FileTypes;
    if (compare) {
        QString kind;
        bool ok = false;
        QStringList values = MarloxSupportCommon::ParseValueList(mask, kind, &ok);
        if (filter->getType() == MXCore::FileTypes) {
            const QString jobFolder =
                QRegularExpression::fromWildcard(QStringLiteral("Job Folder"), Qt::CaseInsensitive).pattern();
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (QRegularExpression::fromWildcard(values[i], Qt::CaseInsensitive).pattern() == jobFolder) {
                    values.removeAt(i);
                    break;
                }
            }
        }
        for (const QString& value : values) {
            if (value.count(u'*') > 3 || value.size() > 64 || expressions.size() >= 8) {
                compare = false;
                break;
            }
            expressions.append(QRegularExpression::fromWildcard(value, Qt::CaseInsensitive));
        }
    }
    // Names stay short and in a folder that does not exist, so that no
    // pattern backtracks for long and the file-types filter finds no file.
    for (qsizetype i = 0; i < lines.size() && i < 16; ++i) {
        const QString& name = lines[i];
        const QFileInfo item(QStringLiteral("/nonexistent-mask-fuzz/") + name);
        const MXCore::FilterResult result = filter->match(item, nullptr);
        if (result == MXCore::Failed) run->ok = false;
        // ".." is the root folder, which file types look into.
        if (compare && !(filter->getType() == MXCore::FileTypes && item.isDir())) {
            const QString bare = MXCore::StaticFileManager::fileNameWithoutPrefix(name);
            bool expected = false;
            for (const QRegularExpression& expression : expressions)
                if (expression.isValid() && expression.match(bare).hasMatch()) expected = true;
            if ((result == MXCore::Match) != expected) run->ok = false;
        }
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
