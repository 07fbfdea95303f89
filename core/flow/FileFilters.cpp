#include "core/flow/FileFilters.h"

#include <QDir>
#include <QVariant>

#include "base/filehandler/MacFileTypes.h"
#include "core/flow/FlowObject.h"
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

// Whether the wildcard pattern compares the same without its regular
// expression on a plain name: ASCII without a character set ("[...]").
bool IsPlainWildcard(const QString& pattern) {
    for (QChar c : pattern)
        if (c.unicode() > 0x7f || c == u'[') return false;
    return true;
}

// ASCII without "/": no letter of it has a case partner outside ASCII, and
// "*" and "?" take every character of it.
bool IsPlainName(QStringView name) {
    for (QChar c : name)
        if (c.unicode() > 0x7f || c == u'/') return false;
    return true;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// Whether the part of a plain wildcard between two "*" (in small letters)
// stands in the name at that place.
bool PartAt(QStringView part, QStringView name, qsizetype at) {
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t c = part[i].unicode();
        if (c != u'?' && c != FoldAscii(name[at + i].unicode())) return false;
    }
    return true;
}

// A plain wildcard (in small letters) over a plain name, as its regular
// expression answers: the whole name, "*" any run, "?" any one character,
// the rest itself in either case. The first part stands at the start, the
// last at the end, and each part between takes its first place after the
// one before.
bool PlainWildcardMatches(QStringView pattern, QStringView name) {
    // Patterns are short: plain loops find their "*" faster than a search.
    const auto starFrom = [pattern](qsizetype from) {
        while (from < pattern.size() && pattern[from] != u'*') ++from;
        return from;
    };
    const qsizetype firstStar = starFrom(0);
    if (firstStar == pattern.size()) return pattern.size() == name.size() && PartAt(pattern, name, 0);
    qsizetype lastStar = pattern.size() - 1;
    while (pattern[lastStar] != u'*') --lastStar;
    const QStringView head = pattern.first(firstStar);
    const QStringView tail = pattern.sliced(lastStar + 1);
    if (head.size() + tail.size() > name.size()) return false;
    if (!PartAt(head, name, 0) || !PartAt(tail, name, name.size() - tail.size())) return false;
    const qsizetype end = name.size() - tail.size();
    qsizetype at = head.size();
    for (qsizetype from = firstStar + 1; from < lastStar;) {
        const qsizetype next = starFrom(from);
        const QStringView part = pattern.sliced(from, next - from);
        from = next + 1;
        if (part.isEmpty()) continue;
        qsizetype place = at;
        while (place + part.size() <= end && !PartAt(part, name, place)) ++place;
        if (place + part.size() > end) return false;
        at = place + part.size();
    }
    return true;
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

FilePatternsFilter::FilePatternsFilter(const QList<QString>& patterns) {
    mPatterns.reserve(patterns.size());
    mPlainPatterns.reserve(patterns.size());
    for (const QString& pattern : patterns) {
        mPatterns.append(Wildcard(pattern));
        mPlainPatterns.append(IsPlainWildcard(pattern) ? std::optional<QString>(pattern.toLower())
                                                       : std::nullopt);
    }
}

bool FilePatternsFilter::matchesName(QStringView name) const {
    // The name without its job prefix ("_" code "_"), copied only for the
    // expressions.
    const QStringView bare = name.sliced(StaticFileManager::prefixLength(name));
    const bool plain = IsPlainName(bare);
    std::optional<QString> copy;
    for (qsizetype i = 0; i < mPatterns.size(); ++i) {
        const std::optional<QString>& wildcard = mPlainPatterns[i];
        if (plain && wildcard) {
            if (PlainWildcardMatches(*wildcard, bare)) return true;
            continue;
        }
        if (!copy) copy = bare.toString();
        if (Matches(mPatterns[i], *copy)) return true;
    }
    return false;
}

FilterResult FilePatternsFilter::match(const QFileInfo& item, const IJT*) const {
    // A plain path's name is what follows its last "/", as QFileInfo gives
    // it, seen without a copy; a resource path asks QFileInfo.
    const QString path = item.filePath();
    if (path.startsWith(u':')) return matchesName(item.fileName()) ? Match : NoMatch;
    return matchesName(QStringView(path).sliced(path.lastIndexOf(u'/') + 1)) ? Match : NoMatch;
}

FileTypesFilter::FileTypesFilter(const QList<QString>& patterns) : FilePatternsFilter(patterns) {
    const QString jobFolder = Wildcard(kJobFolder).pattern();
    for (qsizetype i = 0; i < mPatterns.size(); ++i) {
        if (mPatterns[i].pattern() == jobFolder) {
            mJobFolders = true;
            mPatterns.removeAt(i);
            mPlainPatterns.removeAt(i);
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
