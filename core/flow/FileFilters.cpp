#include "core/flow/FileFilters.h"

#include <QDir>
#include <QVariant>
#include <optional>

#include "base/filehandler/MacFileTypes.h"
#include "core/flow/FlowObject.h"
#include "core/flow/PlainWildcards.h"
#include "core/flow/PropertyRegularExpression.h"
#include "core/jobs/IJT.h"
#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/services/BaseScriptExpressionEvaluator.h"
#include "core/runtime/services/Context.h"
#include "core/variables/CalculationContext.h"
#include "core/variables/NodeJSScriptExpressionProcessor.h"

namespace MXCore {

namespace {

const QString kJobFolder = QStringLiteral("Job Folder");

QRegularExpression Wildcard(const QString& pattern) {
    return QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
}

QString MatchName(const QFileInfo& item) { return StaticFileManager::fileNameWithoutPrefix(item.fileName()); }

// The length of the unique job prefix ("_" code "_") the name starts with,
// asked of the file manager only for names that may carry one.
qsizetype PrefixLength(QStringView name) {
    return name.size() > 7 && name[0] == u'_' && name[6] == u'_' ? StaticFileManager::prefixLength(name) : 0;
}

// An expression that does not compile matches nothing (and is not asked,
// which would warn on every name).
bool Matches(const QRegularExpression& expression, const QString& name) {
    return expression.isValid() && expression.match(name).hasMatch();
}

bool AnyMatches(const QList<QRegularExpression>& expressions, const QString& name) {
    for (const QRegularExpression& expression : expressions)
        if (Matches(expression, name)) return true;
    return false;
}

// The ticket messages: at error severity, the item's path filling "%1".
void LogTicketError(const QString& message, const QFileInfo& item) {
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(Severity::Error, message, QList<QString>{item.absoluteFilePath()}, false);
}

bool IsTrueText(const QString& text) {
    const QString lower = text.toLower();
    return lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("yes");
}

// A ticket of the filter's own whose active file is the item.
std::unique_ptr<IJT> TemporaryTicket(const QFileInfo& item) {
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    ticket->setActiveFileName(item.absoluteFilePath());
    return ticket;
}

}  // namespace

IFileFilter::~IFileFilter() = default;

FilterResult AllFilesFilter::match(const QFileInfo&, const IJT*) const { return Match; }

FilterResult NoFilesFilter::match(const QFileInfo&, const IJT*) const { return NoMatch; }

FilePatternsFilter::FilePatternsFilter(const QList<QString>& patterns)
    : mPlain(std::make_unique<PlainWildcards>()) {
    mPatterns.reserve(patterns.size());
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        mPatterns.append(Wildcard(patterns[i]));
        if (PlainWildcards::isPlainPattern(patterns[i]))
            mPlain->add(patterns[i], i);
        else
            mExpressionOnly.append(i);
    }
}

FilePatternsFilter::~FilePatternsFilter() = default;

void FilePatternsFilter::removePattern(qsizetype index) {
    mPatterns.removeAt(index);
    mPlain->remove(index);
    mExpressionOnly.removeOne(index);
    for (qsizetype& other : mExpressionOnly)
        if (other > index) --other;
}

bool FilePatternsFilter::matchesBareName(QStringView name, bool plain) const {
    if (plain) {
        if (mPlain->anyMatches(name)) return true;
        if (mExpressionOnly.isEmpty()) return false;
        const QString copy = name.toString();
        for (qsizetype i : mExpressionOnly)
            if (Matches(mPatterns[i], copy)) return true;
        return false;
    }
    return AnyMatches(mPatterns, name.toString());
}

bool FilePatternsFilter::matchesName(QStringView name) const {
    const QStringView bare = name.sliced(PrefixLength(name));
    return matchesBareName(bare, PlainWildcards::isPlainName(bare));
}

FilterResult FilePatternsFilter::match(const QFileInfo& item, const IJT*) const {
    // A plain path's name is what follows its last "/", as QFileInfo gives
    // it, seen without a copy and checked for ASCII on the way; a resource
    // path asks QFileInfo.
    const QString path = item.filePath();
    if (!path.isEmpty() && path.front() == u':') return matchesName(item.fileName()) ? Match : NoMatch;
    bool plain = false;
    const QStringView name = PlainWildcards::lastName(path, plain);
    return matchesBareName(name.sliced(PrefixLength(name)), plain) ? Match : NoMatch;
}

FileTypesFilter::FileTypesFilter(const QList<QString>& patterns) : FilePatternsFilter(patterns) {
    const QString jobFolder = Wildcard(kJobFolder).pattern();
    for (qsizetype i = 0; i < mPatterns.size(); ++i) {
        if (mPatterns[i].pattern() == jobFolder) {
            mJobFolders = true;
            removePattern(i);
            break;
        }
    }
}

bool FileTypesFilter::matchesFile(const QFileInfo& file) const {
    QString extension;
    if (MacFileTypes::getExtension(file.absoluteFilePath(), extension)) {
        // The table may give the extension with or without its dot.
        QString lower = extension.toLower();
        if (!lower.startsWith(u'.')) lower.prepend(u'.');
        if (lower != u'.' + file.suffix().toLower())
            return matchesName(file.fileName()) || matchesName(file.fileName() + lower);
    }
    return matchesName(file.fileName());
}

FilterResult FileTypesFilter::match(const QFileInfo& item, const IJT*) const {
    if (!item.isDir()) return matchesFile(item) ? Match : NoMatch;
    if (mJobFolders) return Match;
    const QFileInfoList entries =
        QDir(item.absoluteFilePath()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        if (entry.isFile() && matchesFile(entry)) return Match;
    return NoMatch;
}

RegExpFilesFilter::RegExpFilesFilter(const QList<QString>& expressions) {
    mExpressions.reserve(expressions.size());
    for (const QString& expression : expressions) mExpressions.append(makeRegularExpression(expression));
}

FilterResult RegExpFilesFilter::match(const QFileInfo& item, const IJT*) const {
    return AnyMatches(mExpressions, MatchName(item)) ? Match : NoMatch;
}

ScriptExpressionFilter::ScriptExpressionFilter(const Flow* flow, QString elementId, QString expression,
                                               bool isNodeJS)
    : mFlow(flow),
      mElementId(std::move(elementId)),
      mExpression(std::move(expression)),
      mIsNodeJS(isNodeJS) {}

FilterResult ScriptExpressionFilter::match(const QFileInfo& item, const IJT* ticket) const {
    if (mExpression.isEmpty()) return NoMatch;
    std::unique_ptr<IJT> temporary;
    if (mUseTemporaryIJT) {
        if (mIsNodeJS) {
            LogTicketError(
                QStringLiteral("IJT object is not available in the Node.js script expression filter "
                               "for '%1'"),
                item);
            return NoMatch;
        }
        if (ticket)
            LogTicketError(QStringLiteral("Unexpected IJT object in the script expression filter for '%1'"),
                           item);
        temporary = TemporaryTicket(item);
        ticket = temporary.get();
    } else if (!ticket) {
        LogTicketError(QStringLiteral("IJT object is not available in the script expression filter for '%1'"),
                       item);
    }

    if (mIsNodeJS) {
        NodeJSScriptExpressionProcessor* processor = NodeJSScriptExpressionProcessor::GetInstance();
        if (!processor) return NoMatch;
        CalculationContext context;
        context.flow = mFlow;
        context.ticket = ticket;
        context.logger = DefaultCoreLogger();
        context.elementId = mElementId;
        const std::optional<bool> value = processor->CalculateBoolean(mExpression, context);
        if (!value) return Failed;
        return *value ? Match : NoMatch;
    }

    BaseScriptExpressionEvaluator* evaluator = BaseScriptExpressionEvaluator::instance();
    if (!evaluator || !evaluator->isAvailable()) return NoMatch;
    QString displayName;
    // The evaluator only reads the flow and the ticket.
    const QVariant value =
        evaluator->evaluate(mExpression, const_cast<Flow*>(mFlow), mElementId, const_cast<IJT*>(ticket),
                            &displayName, nullptr, Context(false));
    return IsTrueText(value.toString()) ? Match : NoMatch;
}

ConditionWithVariablesFilter::ConditionWithVariablesFilter(const FlowObject& object,
                                                           const QString& propertyName)
    : mPropertyName(propertyName), mFlowObject(std::make_unique<FlowObject>(object)) {}

ConditionWithVariablesFilter::~ConditionWithVariablesFilter() = default;

FilterResult ConditionWithVariablesFilter::match(const QFileInfo& item, const IJT* ticket) const {
    std::unique_ptr<IJT> temporary;
    if (mUseTemporaryIJT) {
        if (ticket)
            LogTicketError(
                QStringLiteral("Unexpected IJT object in the condition with variables filter for '%1'"),
                item);
        temporary = TemporaryTicket(item);
        ticket = temporary.get();
    } else if (!ticket) {
        LogTicketError(
            QStringLiteral("IJT object is not available in the condition with variables filter for '%1'"),
            item);
    }
    FieldCalculationInfo info;
    info.ticket = ticket;
    info.logger = DefaultCoreLogger();
    return IsTrueText(mFlowObject->getFieldAsString(mPropertyName, info)) ? Match : NoMatch;
}

}  // namespace MXCore
