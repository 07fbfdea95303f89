#pragma once

#include <cstdint>

// The variables engine's counted start and stop: the first start brings up
// the base library, the AES stream module, the preset file layer, the
// registries of environments and operator kinds with their prototypes, the
// applied variable set, the variable-set file kind, the operator data
// checker and the message texts; the last stop takes down what it brought
// up, in the reverse order. The file kind, the checker and the texts stay
// for the process. A stop without a start is ignored.
class GvLib {
public:
    static void Initialize();
    static void Terminate();
    // Starts not yet matched by a stop.
    static int32_t GetStartCount();

    // Called with the name of each step as it runs, for the tests; null for
    // none.
    using StepTrace = void (*)(const char* step);
    static void SetStepTrace(StepTrace trace);
};
