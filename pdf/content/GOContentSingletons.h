#pragma once

class GODocument;

// The scratch document: a graphics document over the object layer's scratch
// document, for objects that belong to no real document.
class GOScratchDoc {
public:
    // Null while the engine is stopped.
    static GODocument* Get();
    // Deletes the document held before.
    static void Set(GODocument* document);
};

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
