#pragma once

// Start and stop of the base library. Every layer above calls Initialize when
// it starts and Terminate when it stops; the calls nest, and only the first
// start and the last stop do work. Every stop compacts the allocator.
class GBaseLib {
public:
    // Always true. A start step that throws undoes the steps already done and
    // leaves the library stopped before the exception goes on.
    static bool Initialize();
    // The same; first tells whether this call made the start (the sweep of
    // the temporary folder's leftovers among its steps) rather than nesting
    // in one made before.
    static bool Initialize(bool& first);
    static void Terminate();

    // Test seam: called with the name of each start and stop step as it runs
    // ("start signals", "stop platform", "compact", ...). A throw from it fails
    // that step. Null (the default) turns it off.
    using StepTrace = void (*)(const char* step);
    static void SetStepTrace(StepTrace trace);
};

// Scope object over one start and its stop. An exception from the stop ends
// the process.
class GBaseLibGuard {
public:
    GBaseLibGuard() { GBaseLib::Initialize(); }
    ~GBaseLibGuard() { GBaseLib::Terminate(); }
    GBaseLibGuard(const GBaseLibGuard&) = delete;
    GBaseLibGuard& operator=(const GBaseLibGuard&) = delete;
};
