// The dependencies between the properties of a flow object and their
// display order.
#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include "core/flow/FlowObject.h"
#include "core/runtime/logging/ILogInterface.h"

namespace MXCore {

namespace {

const QString kDependency = QStringLiteral("Dependency");

void LogError(ILogInterface* logger, const QString& message, const QString& argument) {
    if (logger) logger->log(Severity::Error, message, QList<QString>{argument}, false);
}

template <typename T>
bool Compare(const T& master, const T& wanted, const QString& condition, const char* less,
             const char* lessOrSame, const char* greater, const char* greaterOrSame) {
    if (condition == QLatin1String(less)) return master < wanted;
    if (condition == QLatin1String(lessOrSame)) return master <= wanted;
    if (condition == QLatin1String(greater)) return master > wanted;
    if (condition == QLatin1String(greaterOrSame)) return master >= wanted;
    return false;
}

bool IsTextType(const QString& type) {
    return type == QLatin1String("string") || type == QLatin1String("password") ||
           type == QLatin1String("einfo") || type.startsWith(QLatin1String("enum"));
}

bool CompareTexts(const QString& master, const QString& wanted, const QString& condition) {
    if (condition == QLatin1String("Contains")) return master.contains(wanted);
    if (condition == QLatin1String("Does not contain")) return !master.contains(wanted);
    if (condition == QLatin1String("Starts with")) return master.startsWith(wanted);
    if (condition == QLatin1String("Does not start with")) return !master.startsWith(wanted);
    const bool matchCondition = condition == QLatin1String("Matches");
    if (matchCondition || condition == QLatin1String("Does not match")) {
        const QRegularExpression expression(QRegularExpression::anchoredPattern(wanted));
        const bool matches = expression.isValid() && expression.match(master).hasMatch();
        return matchCondition ? matches : !matches;
    }
    return false;
}

}  // namespace

QList<FlowObjectField> FlowObject::getSortedFields(ILogInterface* logger,
                                                   QHash<QString, bool>& masters) const {
    QList<QString> order;
    QHash<QString, FlowObjectField> table;
    for (const FlowObjectField& field : getFields()) {
        if (field.GetAttribute(QStringLiteral("Editor")) == QLatin1String("hide")) continue;
        const QString tag = field.GetTagName();
        if (tag.isEmpty()) {
            LogError(logger, QStringLiteral("Detected property with empty tag"), tag);
            continue;
        }
        if (table.contains(tag)) {
            LogError(logger, QStringLiteral("Detected duplicated property '%1'"), tag);
            continue;
        }
        order.append(tag);
        table.insert(tag, field);
    }
    if (order.isEmpty()) return {};
    QHash<QString, bool> visited;
    QList<FlowObjectField> sorted;
    for (const QString& tag : order) {
        if (visited.contains(tag)) continue;
        QList<FlowObjectField> chain{table.value(tag)};
        visited.insert(tag, false);
        QString master = table.value(tag).GetAttribute(kDependency);
        while (table.contains(master)) {
            if (visited.contains(master)) {
                visited[master] = true;
                break;
            }
            visited.insert(master, true);
            const FlowObjectField& field = table[master];
            chain.prepend(field);
            master = field.GetAttribute(kDependency);
        }
        if (!master.isEmpty() && !table.contains(master))
            LogError(logger, QStringLiteral("Failed to find the master property '%1'"), master);
        sorted.append(chain);
    }
    masters = visited;
    return sorted;
}

bool FlowObject::HasDynamicPredecessor(const QString& tag) const {
    FlowObjectField field = getField(tag, true);
    if (field.IsNull()) return false;
    QSet<QString> walked{tag};
    while (true) {
        const QString master = field.GetAttribute(kDependency);
        if (master.isEmpty() || walked.contains(master)) return false;
        walked.insert(master);
        field = getField(master, true);
        if (field.IsNull()) return false;
        if (XmlFieldHelper::isDynamic(field)) return true;
    }
}

bool FlowObject::CheckDependencyRecursively(const FlowObjectField& field,
                                            const std::optional<QHash<QString, QString>>& dynamicValues,
                                            ILogInterface* logger) const {
    QSet<QString> walked{field.GetTagName()};
    return checkDependency(field, dynamicValues, logger, walked);
}

bool FlowObject::checkDependency(const FlowObjectField& field,
                                 const std::optional<QHash<QString, QString>>& dynamicValues,
                                 ILogInterface* logger, QSet<QString>& walked) const {
    const QString masterTag = field.GetAttribute(kDependency);
    if (masterTag.isEmpty()) return true;
    const FlowObjectField master = getField(masterTag, true);
    if (master.IsNull()) return true;
    // Back on the chain: a cycle of masters, of which nothing is relevant.
    if (walked.contains(masterTag)) return false;
    walked.insert(masterTag);
    if (!checkDependency(master, dynamicValues, logger, walked)) return false;
    QString value;
    if (XmlFieldHelper::isDynamic(master)) {
        if (!dynamicValues) return true;
        const auto found = dynamicValues->constFind(masterTag);
        if (found == dynamicValues->constEnd()) {
            LogError(logger, QStringLiteral("Cannot find value of the property '%1'"), masterTag);
            return false;
        }
        value = *found;
    } else {
        value = master.GetValue();
    }
    return CheckDependency(value, master.GetAttribute(QStringLiteral("Type")),
                           field.GetAttribute(QStringLiteral("Dependencyvalue")),
                           field.GetAttribute(QStringLiteral("DependencyCondition")));
}

bool FlowObject::CheckDependency(const QString& masterValue, const QString& masterType,
                                 const QString& dependencyValue, const QString& condition) {
    const QStringList allowed =
        dependencyValue.isEmpty() ? QStringList{QString()} : dependencyValue.split(u';', Qt::SkipEmptyParts);
    if (condition == QLatin1String("Not-empty")) return !masterValue.isEmpty();
    if (condition.isEmpty() || condition == QLatin1String("Equals")) return allowed.contains(masterValue);
    if (condition == QLatin1String("Not-equals")) return !allowed.contains(masterValue);
    if (allowed.size() != 1) return false;
    if (IsTextType(masterType)) return CompareTexts(masterValue, dependencyValue, condition);
    if (masterType == QLatin1String("number")) {
        bool masterOk = false;
        bool wantedOk = false;
        const qlonglong master = masterValue.toLongLong(&masterOk);
        const qlonglong wanted = dependencyValue.toLongLong(&wantedOk);
        if (!masterOk || !wantedOk) return false;
        return Compare(master, wanted, condition, "Less than", "Less than or equal", "Greater than",
                       "Greater than or equal");
    }
    const bool isTime = masterType == QLatin1String("time");
    if (isTime || masterType == QLatin1String("date")) {
        const char* const earlier = "Earlier than";
        const char* const earlierOrSame = "Earlier than or the same";
        const char* const later = "Later than";
        const char* const laterOrSame = "Later than or the same";
        if (isTime) {
            const QTime master = QTime::fromString(masterValue, QStringLiteral("hh:mm"));
            const QTime wanted = QTime::fromString(dependencyValue, QStringLiteral("hh:mm"));
            if (!master.isValid() || !wanted.isValid()) return false;
            return Compare(master, wanted, condition, earlier, earlierOrSame, later, laterOrSame);
        }
        const QDate master = QDate::fromString(masterValue, Qt::ISODate);
        const QDate wanted = QDate::fromString(dependencyValue, Qt::ISODate);
        if (!master.isValid() || !wanted.isValid()) return false;
        return Compare(master, wanted, condition, earlier, earlierOrSame, later, laterOrSame);
    }
    return false;
}

}  // namespace MXCore
