#pragma once

class GvVariableSet;

// The process-wide variable set that an engine without a set of its own
// evaluates against. The host side makes the one instance and files it.
class GvAppliedVariableSet {
public:
    GvAppliedVariableSet() = default;
    GvAppliedVariableSet(const GvAppliedVariableSet&) = delete;
    GvAppliedVariableSet& operator=(const GvAppliedVariableSet&) = delete;
    virtual ~GvAppliedVariableSet();

    // Null until an instance is filed.
    static GvAppliedVariableSet* GetInstance();
    // Not owned; null withdraws it.
    static void SetInstance(GvAppliedVariableSet* instance);

    // The applied set, or null when none is applied.
    virtual GvVariableSet* GetVariableSet() = 0;
};
