#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class FlowObject;

// The default property fields of each kind of flow object.
class VANDREL_EXPORT BaseFlowStaticManager {
public:
    BaseFlowStaticManager() = default;
    virtual ~BaseFlowStaticManager();
    BaseFlowStaticManager(const BaseFlowStaticManager&) = delete;
    BaseFlowStaticManager& operator=(const BaseFlowStaticManager&) = delete;

    // The manager's object with the defaults for that type, or null.
    virtual FlowObject* getDefaultFlowObject(const QString& type) = 0;
    // The same for objects of type whose source object has sourceType.
    virtual FlowObject* getDefaultFlowObject(const QString& sourceType, const QString& type) = 0;

    static BaseFlowStaticManager* instance();
};

// Has no defaults.
class VANDREL_EXPORT SimpleFlowStaticManager : public BaseFlowStaticManager {
public:
    FlowObject* getDefaultFlowObject(const QString& type) override;
    FlowObject* getDefaultFlowObject(const QString& sourceType, const QString& type) override;
};

}  // namespace MXCore
