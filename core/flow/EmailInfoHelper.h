#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class FlowObject;
class IJT;
class ILogInterface;

// Where messages about a job go, and their body text.
struct VANDREL_EXPORT EmailInfo {
    QStringList emailAddresses;
    QString emailBody;

    bool operator==(const EmailInfo&) const = default;
};

// The e-mail info of jobs: from an address text, from an element's
// "EmailInfo" mapping of subfolders, or from one value. Errors are logged as
// assertions and give the empty info.
class VANDREL_EXPORT EmailInfoHelper {
public:
    // Addresses split at ",", ";" and line ends, each trimmed; parts empty
    // before trimming are dropped.
    static EmailInfo CreateEmailInfo(const QString& addresses, const QString& body);
    // The mappings whose subfolder is one of subfolderNames (without regard
    // to case), their addresses and bodies evaluated for the job and joined.
    static EmailInfo GetEmailInfoFromMap(const FlowObject& object, const QList<QString>& subfolderNames,
                                         const IJT* ticket, ILogInterface* logger);
    static EmailInfo DecodeEmailInfo(const QString& value);
};

}  // namespace MXCore
