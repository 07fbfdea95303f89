#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// Told when a job's family or active file changes.
class VANDREL_EXPORT BaseJobFamiliesHandler {
public:
    BaseJobFamiliesHandler() = default;
    virtual ~BaseJobFamiliesHandler();
    BaseJobFamiliesHandler(const BaseJobFamiliesHandler&) = delete;
    BaseJobFamiliesHandler& operator=(const BaseJobFamiliesHandler&) = delete;

    virtual void updateJobFamily(const QString& jobId, const QString& familyId) = 0;

    static BaseJobFamiliesHandler* instance();
};

// Drops every notice.
class VANDREL_EXPORT SimpleJobFamiliesHandler : public BaseJobFamiliesHandler {
public:
    void updateJobFamily(const QString& jobId, const QString& familyId) override;
};

}  // namespace MXCore
