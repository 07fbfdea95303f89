#pragma once

#include "core/runtime/VandrelExport.h"

// Starts and stops the variables engine for a host, and registers the
// evaluator through which the engine hands text with variables and script
// expressions to the host's evaluators. Call Initialize after the service
// factory is installed and Finalize before the start-up object goes; calls
// nest.
class VANDREL_EXPORT VandrelVariablesInitializer {
public:
    VandrelVariablesInitializer() = delete;
    static void Initialize();
    static void Finalize();
};
