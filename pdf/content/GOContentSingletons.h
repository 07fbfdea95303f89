#pragma once

// The stateless helper of the path geometry code.
class GOPathSupport {
public:
    // Null while the engine is stopped.
    static GOPathSupport* GetInstance();
    // Deletes the object held before.
    static void SetInstance(GOPathSupport* support);
};

// The process-wide default graphic state.
class GODefaultGraphicState {
public:
    static void Create();
    static void Delete();
    static bool Exists();
};
