#pragma once

// The stateless helper of the path geometry code.
class GOPathSupport {
public:
    // Null while the engine is stopped.
    static GOPathSupport* GetInstance();
    // Deletes the object held before.
    static void SetInstance(GOPathSupport* support);
};
