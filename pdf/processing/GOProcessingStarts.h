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

// The XMP toolkit as the engine uses it. The engine's start arms it and its
// stop disarms it; the toolkit itself (with the namespaces it does not know
// by itself) starts on the first Require between them, so that a process
// that never reads metadata never loads the toolkit's code. Initialize is
// false when the toolkit cannot start; the toolkit counts its own starts.
class GOXMPToolkit {
public:
    static bool Initialize();
    static void Terminate();
    // Starts the toolkit when the engine is started and it is not yet;
    // raises 1119501 when it does not start. Outside the engine's start it
    // does nothing. Safe from any thread.
    static void Require();
    // True while the toolkit is started on the engine's behalf.
    static bool IsStarted();
};
