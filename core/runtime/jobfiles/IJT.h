#pragma once

#include <QDomDocument>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

struct ProblemJobDetails;

// The internal job ticket: an XML document with the root "IJT" whose
// "Master" section holds the job's master data.
class VANDREL_EXPORT IJT {
public:
    IJT() = default;
    explicit IJT(const QDomDocument& document);

    // Master/ActiveFileName: the path of the job's current file or folder.
    QString getActiveFileName() const;
    // False when the Master section holds no ProblemJobDetails element.
    bool getProblemJobDetails(ProblemJobDetails& details) const;

private:
    // Null, after reporting it, when the ticket has no Master section.
    QDomElement master(const char* operation) const;

    QDomDocument document;
};

}  // namespace MXCore
