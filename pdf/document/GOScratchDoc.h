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
