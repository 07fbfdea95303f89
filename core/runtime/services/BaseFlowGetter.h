#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;

// Finds the host's flows by name.
class VANDREL_EXPORT BaseFlowGetter {
public:
    BaseFlowGetter() = default;
    virtual ~BaseFlowGetter();
    BaseFlowGetter(const BaseFlowGetter&) = delete;
    BaseFlowGetter& operator=(const BaseFlowGetter&) = delete;

    virtual Flow* getFlowByName(const QString& name, const QString& second) = 0;
    virtual QString getFlowState(const QString& name) = 0;
    virtual void init(void* hostData) = 0;

    static BaseFlowGetter* instance();
};

// Knows no flows.
class VANDREL_EXPORT SimpleFlowGetter : public BaseFlowGetter {
public:
    Flow* getFlowByName(const QString& name, const QString& second) override;
    QString getFlowState(const QString& name) override;
    void init(void* hostData) override;
};

}  // namespace MXCore
