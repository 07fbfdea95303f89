#include "core/runtime/logging/ProblemJobInfo.h"

#include <array>
#include <climits>

namespace {

constexpr int kMessageValues = 12;
constexpr int kInfoValues = 21;

// The texts of the record after the log message, in transfer order.
const std::array<QString ProblemJobInfo::*, 8>& InfoTexts() {
    static const std::array<QString ProblemJobInfo::*, 8> texts = {
        &ProblemJobInfo::flowId,         &ProblemJobInfo::elementId,    &ProblemJobInfo::retryFolderId,
        &ProblemJobInfo::actionId,       &ProblemJobInfo::problemTime,  &ProblemJobInfo::jobPath,
        &ProblemJobInfo::problemMessage, &ProblemJobInfo::problemModule};
    return texts;
}

}  // namespace

namespace MXCore {

QList<QVariant> LogMessageToVariants(const LogMessage& message) {
    QList<QVariant> values;
    values << static_cast<int>(message.severity) << message.module << message.operation
           << QVariant(QStringList(message.arguments));
    const auto& fields = LogTextFields();
    for (size_t i = 2; i < fields.size(); ++i) values << message.*fields[i].field;
    return values;
}

LogMessage LogMessageFromVariants(const QList<QVariant>& values) {
    LogMessage message;
    const auto at = [&values](int index) { return index < values.size() ? values.at(index) : QVariant(); };
    // A severity out of the 32-bit range reads as 0 rather than wrapping.
    bool number = false;
    const QVariant severity = at(0);
    const bool isUnsigned = severity.typeId() == QMetaType::ULongLong ||
                            severity.typeId() == QMetaType::ULong || severity.typeId() == QMetaType::UInt;
    const qlonglong value =
        isUnsigned ? qlonglong(qMin<qulonglong>(severity.toULongLong(&number), qulonglong(INT_MAX) + 1))
                   : severity.toLongLong(&number);
    message.severity = static_cast<Severity>(number && value >= INT_MIN && value <= INT_MAX ? int(value) : 0);
    message.module = at(1).toString();
    message.operation = at(2).toString();
    message.arguments = at(3).toStringList();
    const auto& fields = LogTextFields();
    for (size_t i = 2; i < fields.size(); ++i)
        message.*fields[i].field = at(static_cast<int>(i) + 2).toString();
    return message;
}

}  // namespace MXCore

QList<QVariant> ProblemJobInfo::serialize() const {
    QList<QVariant> values;
    values << formattedMessage << MXCore::LogMessageToVariants(logMessage);
    for (QString ProblemJobInfo::*text : InfoTexts()) values << this->*text;
    return values;
}

bool ProblemJobInfo::deserialize(QList<QVariant>& values) {
    if (values.size() < kInfoValues) return false;
    formattedMessage = values.at(0).toString();
    logMessage = MXCore::LogMessageFromVariants(values.mid(1, kMessageValues));
    int index = 1 + kMessageValues;
    for (QString ProblemJobInfo::*text : InfoTexts()) this->*text = values.at(index++).toString();
    values.erase(values.begin(), values.begin() + kInfoValues);
    return true;
}
