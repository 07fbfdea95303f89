#pragma once

// The process-wide parts of content processing that the engine's start sets
// up and its stop takes down again.

#include <cstdint>

class GODocument;

// The traversal stacks of visitor walks, one for the whole process: a walk
// runs on one thread at a time (the stacks take a lock only so that a
// stray second walk cannot corrupt them).
class GOTraversalContext {
public:
    static void Initialize();
    // Empties the stacks.
    static void Reset();
    static bool IsInitialized();

    // Makes document the current one; the token undoes it.
    static int32_t PushDocument(GODocument* document);
    // Back to the state before the push that gave token (and every later
    // one).
    static void Pop(int32_t token);
    // The current document; null outside a walk.
    static GODocument* GetDocument();
};

// The content tokenizer's one registered text and its (empty) stop.
class GOContentTokenizer {
public:
    static void RegisterStrings();
    static void Terminate();
};

// The content layer's error texts.
void GORegisterContentMessages();

// The XMP toolkit as the engine uses it. Initialize is false when the
// toolkit does not start; the toolkit counts its own starts.
class GOXMPToolkit {
public:
    static bool Initialize();
    static void Terminate();
};
