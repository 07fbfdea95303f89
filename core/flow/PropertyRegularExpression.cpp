#include "core/flow/PropertyRegularExpression.h"

#include <QList>
#include <vector>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"

namespace MXCore {

namespace {

struct Span {
    qsizetype start;
    qsizetype length;
};

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The quantifiers "{," digits "}" of the pattern, left to right, without
// overlap: the matches of \{,\d+\} in one linear scan.
std::vector<Span> EmptyLowerBounds(const QString& pattern) {
    std::vector<Span> found;
    const qsizetype size = pattern.size();
    qsizetype at = 0;
    while (at + 3 < size) {
        if (pattern[at] != u'{' || pattern[at + 1] != u',' || !IsDigit(pattern[at + 2])) {
            ++at;
            continue;
        }
        qsizetype end = at + 3;
        while (end < size && IsDigit(pattern[end])) ++end;
        if (end < size && pattern[end] == u'}') {
            found.push_back({at, end + 1 - at});
            at = end + 1;
        } else {
            // No digit run can hold the start of another match.
            at = end;
        }
    }
    return found;
}

void WarnOfMigration(const QString& quantifier, const QString& pattern, const QString& propertyName,
                     const QString& replacement) {
    ILogInterface* logger = DefaultCoreLogger();
    if (!logger) return;
    const QString propertyPart =
        propertyName.isEmpty() ? QString() : QStringLiteral(" (property '%1')").arg(propertyName);
    // One pass over all four, so that a "%n" in the pattern stays as it is.
    const QString message =
        QStringLiteral(
            "Regular Expression Migration Required: Invalid quantifier '%1' found in pattern '%2'%3. "
            "Replace with '%4' for compatibility; legacy apps will continue using the corrected "
            "value; update the property to stop warnings, while Node.js apps/scripts require a "
            "manual update.")
            .arg(quantifier, pattern, propertyPart, replacement);
    QList<QString> arguments{QStringLiteral("RegEx Migration"), QStringLiteral("Qt6.3 Compatibility")};
    if (!propertyName.isEmpty()) arguments.append(QStringLiteral("Property: %1").arg(propertyName));
    logger->log(Severity::Warning, message, arguments, false);
}

}  // namespace

QString migrateRegExpPattern(const QString& pattern, const QString& propertyName) {
    const std::vector<Span> found = EmptyLowerBounds(pattern);
    // The warnings go last first; the result is put together front to back,
    // which is the same text and stays linear however many there are.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const QString quantifier = pattern.mid(it->start, it->length);
        WarnOfMigration(quantifier, pattern, propertyName, QStringLiteral("{0") + quantifier.mid(1));
    }
    QString result;
    result.reserve(pattern.size() + qsizetype(found.size()));
    qsizetype copied = 0;
    for (const Span& span : found) {
        result += QStringView(pattern).mid(copied, span.start + 1 - copied);
        result += u'0';
        copied = span.start + 1;
    }
    result += QStringView(pattern).mid(copied);
    return QRegularExpression::anchoredPattern(result);
}

QRegularExpression makeRegularExpression(const QString& value) {
    // "//i" is the shortest marked value: the two slashes must not be one.
    if (value.size() >= 3 && value.startsWith(u'/') && value.endsWith(QStringLiteral("/i")))
        return QRegularExpression(migrateRegExpPattern(value.mid(1, value.size() - 3), QString()),
                                  QRegularExpression::CaseInsensitiveOption);
    return QRegularExpression(migrateRegExpPattern(value, QString()));
}

}  // namespace MXCore
