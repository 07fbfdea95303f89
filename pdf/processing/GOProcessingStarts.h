#pragma once

// The process-wide parts of content processing that the engine's start sets
// up and its stop takes down again.

// The traversal stacks of visitor walks.
class GOTraversalContext {
public:
    static void Initialize();
    // Empties the stacks.
    static void Reset();
    static bool IsInitialized();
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
