#include "core/runtime/jobfiles/IJT.h"

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ProblemJobInfo.h"

namespace MXCore {

IJT::IJT(const QDomDocument& document) : document(document) {}

QDomElement IJT::master(const char* operation) const {
    QDomElement section = document.documentElement().firstChildElement(QStringLiteral("Master"));
    if (section.isNull())
        _log_assert(QStringLiteral("Missing master section in IJT"), QString::fromLatin1(operation));
    return section;
}

QString IJT::getActiveFileName() const {
    QDomElement section = master("getActiveFileName");
    if (section.isNull()) return {};
    return section.firstChildElement(QStringLiteral("ActiveFileName")).text();
}

bool IJT::getProblemJobDetails(ProblemJobDetails& details) const {
    QDomElement section = master("getProblemJobDetails");
    QDomElement element = section.firstChildElement(QStringLiteral("ProblemJobDetails"));
    if (element.isNull()) return false;
    const auto text = [&element](const char* name) { return element.attribute(QString::fromLatin1(name)); };
    details.problemActionId = text("ProblemActionId");
    details.problemElementId = text("ProblemElementId");
    details.problemFlowId = text("ProblemFlowId");
    details.retryFolderId = text("RetryFolderId");
    details.retryJobPath = text("RetryJobPath");
    details.problemMessage = text("ProblemMessage");
    details.problemModule = text("ProblemModule");
    details.problemTime = text("ProblemTime");
    details.pathInProblemJobFolder = text("PathInProblemJobFolder");
    QDomElement message = element.firstChildElement(QStringLiteral("LogMessage"));
    LogMessage& log = details.logMessage;
    log.severity = StringToSeverity(message.attribute(QStringLiteral("type")));
    for (const LogTextField& text : LogTextFields())
        log.*text.field = message.attribute(QString::fromLatin1(text.name));
    log.SetArgumentString(message.attribute(QStringLiteral("argument")), log.operation);
    return true;
}

}  // namespace MXCore
