#pragma once

#include <cstdint>
#include <memory>

class IEvaluator;

// The variables engine's counted start and stop. The first start starts the
// base library; the last stop stops it once.
class GvLib {
public:
    static void Initialize();
    static void Terminate();
    // Starts not yet matched by a stop.
    static int32_t GetStartCount();
};

// The host's evaluator of the variables engine. Registrations are counted:
// the first starts the engine once more and keeps its evaluator; later ones
// keep nothing; the last withdrawal stops the engine once.
class GvmLib {
public:
    static void RegisterEvaluator(std::shared_ptr<IEvaluator> evaluator);
    static void UnregisterEvaluator();
    // Registrations not yet withdrawn.
    static int32_t GetRegistrationCount();
    // The evaluator of the first registration; null when none is left.
    static std::shared_ptr<IEvaluator> GetEvaluator();
};
