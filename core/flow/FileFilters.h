#pragma once

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <memory>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;
class FlowObject;
class IJT;
class PlainWildcards;

// A filter's answer: the item matches, does not match, or the filter could
// not be evaluated.
enum FilterResult : int { Match = 0, NoMatch = 1, Failed = 2 };

enum FileFilterType : int {
    AllFiles = 0,
    NoFiles = 1,
    FilePatterns = 2,
    FileTypes = 3,
    RegExpFiles = 4,
    ScriptExpression = 5,
    ConditionWithVariables = 6,
};

// Answers for one file-system item whether it matches.
class VANDREL_EXPORT IFileFilter {
public:
    IFileFilter() = default;
    virtual ~IFileFilter();
    IFileFilter(const IFileFilter&) = delete;
    IFileFilter& operator=(const IFileFilter&) = delete;

    virtual FilterResult match(const QFileInfo& item, const IJT* ticket) const = 0;
    virtual FileFilterType getType() const = 0;

    // Set by a host whose items carry no ticket of their own: the script and
    // condition filters then evaluate against a ticket of their own.
    bool mUseTemporaryIJT = false;
};

class VANDREL_EXPORT AllFilesFilter : public IFileFilter {
public:
    FilterResult match(const QFileInfo& item, const IJT* ticket) const override;
    FileFilterType getType() const override { return AllFiles; }
};

class VANDREL_EXPORT NoFilesFilter : public IFileFilter {
public:
    FilterResult match(const QFileInfo& item, const IJT* ticket) const override;
    FileFilterType getType() const override { return NoFiles; }
};

// Wildcard patterns over the item's name without its unique job prefix,
// case-insensitive, each covering the whole name.
class VANDREL_EXPORT FilePatternsFilter : public IFileFilter {
public:
    explicit FilePatternsFilter(const QList<QString>& patterns);
    ~FilePatternsFilter() override;
    FilterResult match(const QFileInfo& item, const IJT* ticket) const override;
    FileFilterType getType() const override { return FilePatterns; }

protected:
    // The first pattern that covers the name without its job prefix.
    bool matchesName(QStringView name) const;
    void removePattern(qsizetype index);

    QList<QRegularExpression> mPatterns;

private:
    // Whether a pattern covers the name already without its job prefix;
    // "plain" when it holds only ASCII and no "/".
    bool matchesBareName(QStringView name, bool plain) const;

    // The patterns that plain names are matched by without their
    // expressions, and the indexes of the others.
    std::unique_ptr<PlainWildcards> mPlain;
    QList<qsizetype> mExpressionOnly;
};

// The patterns of file types: a folder matches by "Job Folder" or by a
// visible file directly inside; a file also by the extension of its Mac
// type and creator.
class VANDREL_EXPORT FileTypesFilter : public FilePatternsFilter {
public:
    explicit FileTypesFilter(const QList<QString>& patterns);
    FilterResult match(const QFileInfo& item, const IJT* ticket) const override;
    FileFilterType getType() const override { return FileTypes; }

private:
    bool matchesFile(const QFileInfo& file) const;

    bool mJobFolders = false;
};

// Regular expressions over the item's name without its unique job prefix.
class VANDREL_EXPORT RegExpFilesFilter : public IFileFilter {
public:
    explicit RegExpFilesFilter(const QList<QString>& expressions);
    FilterResult match(const QFileInfo& item, const IJT* ticket) const override;
    FileFilterType getType() const override { return RegExpFiles; }

private:
    QList<QRegularExpression> mExpressions;
};

// A script expression of an element's property, evaluated per item; only a
// Node.js expression without a truth value answers Failed.
class VANDREL_EXPORT ScriptExpressionFilter : public IFileFilter {
public:
    ScriptExpressionFilter(const Flow* flow, QString elementId, QString expression, bool isNodeJS);
    FilterResult match(const QFileInfo& item, const IJT* ticket) const override;
    FileFilterType getType() const override { return ScriptExpression; }

private:
    const Flow* mFlow;
    QString mElementId;
    QString mExpression;
    bool mIsNodeJS;
};

// A condition property of a copy of the element, calculated per job.
class VANDREL_EXPORT ConditionWithVariablesFilter : public IFileFilter {
public:
    ConditionWithVariablesFilter(const FlowObject& object, const QString& propertyName);
    ~ConditionWithVariablesFilter() override;
    FilterResult match(const QFileInfo& item, const IJT* ticket) const override;
    FileFilterType getType() const override { return ConditionWithVariables; }

private:
    QString mPropertyName;
    std::unique_ptr<FlowObject> mFlowObject;
};

}  // namespace MXCore
