#pragma once

#include "base/core/GStaticSlot.h"
#include "core/runtime/VandrelExport.h"

namespace MXCore {

class BaseFileManager;
class BaseFileHandler;
class BaseMetadataManager;
class BaseFlowStaticManager;
class BaseScriptExpressionEvaluator;
class BaseVariableEvaluator;
class BaseProblemProcessManager;
class BaseLogManager;
class BaseJobFamiliesHandler;
class BaseFlowGetter;
class BaseScriptEvaluator;

// Makes the host's services. The host installs one factory before it uses
// the library (its own subclass, or SimpleInstancesFactory::initialize()):
// each service is made once, at its accessor's first call, by the factory
// installed then, and kept for the life of the process. Each create
// operation makes a new service.
class VANDREL_EXPORT BaseInstancesFactory {
public:
    BaseInstancesFactory() = default;
    virtual ~BaseInstancesFactory();
    BaseInstancesFactory(const BaseInstancesFactory&) = delete;
    BaseInstancesFactory& operator=(const BaseInstancesFactory&) = delete;

    virtual BaseFileManager* createFileManager() = 0;
    virtual BaseFileHandler* createFileHandler() = 0;
    virtual BaseMetadataManager* createMetadataManager() = 0;
    virtual BaseFlowStaticManager* createFlowStaticManager() = 0;
    virtual BaseScriptExpressionEvaluator* createScriptExpressionEvaluator() = 0;
    virtual BaseVariableEvaluator* createVariableEvaluator() = 0;
    virtual BaseProblemProcessManager* createProblemProcessManager() = 0;
    virtual BaseLogManager* createLogManager() = 0;
    virtual BaseJobFamiliesHandler* createJobFamiliesHandler() = 0;
    virtual BaseFlowGetter* createFlowGetter() = 0;
    // No accessor: a host that needs one calls this for a new one.
    virtual BaseScriptEvaluator* createScriptEvaluator() = 0;

    // The installed factory, or null; creates nothing. A host stores its
    // own factory here (mInstance = new HostFactory) and the slot owns it
    // from then on; it ends after the services.
    static BaseInstancesFactory* instance();
    static GStaticSlot<BaseInstancesFactory> mInstance;
};

// Makes the library's do-nothing services; its file handler works on real
// files.
class VANDREL_EXPORT SimpleInstancesFactory : public BaseInstancesFactory {
public:
    BaseFileManager* createFileManager() override;
    BaseFileHandler* createFileHandler() override;
    BaseMetadataManager* createMetadataManager() override;
    BaseFlowStaticManager* createFlowStaticManager() override;
    BaseScriptExpressionEvaluator* createScriptExpressionEvaluator() override;
    BaseVariableEvaluator* createVariableEvaluator() override;
    BaseProblemProcessManager* createProblemProcessManager() override;
    BaseLogManager* createLogManager() override;
    BaseJobFamiliesHandler* createJobFamiliesHandler() override;
    BaseFlowGetter* createFlowGetter() override;
    BaseScriptEvaluator* createScriptEvaluator() override;

    // Installs a new default factory and deletes the one installed before.
    static void initialize();
};

}  // namespace MXCore
