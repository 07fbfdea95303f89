#pragma once

#include <functional>
#include <memory>

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GODocument;

// The scratch document: a graphics document over the object layer's scratch
// document, for objects that belong to no real document (free-standing
// property lists, the shared names of the device spaces). The engine's start
// sets it and its stop clears it.
//
// Threads: the scratch document is shared by every thread, and its objects
// are counted without atomics. So they are made only through MakeIn, under
// the holder's mutex, and never leave it: the caller gets a copy in its own
// document, which it may change. Setting and clearing happen at the
// engine's start and stop, before and after every other use.
class GOScratchDoc {
public:
    // Null while the engine is stopped.
    static GODocument* GetDocument();
    // Destroys the document held before; document (null allowed) must not
    // be the one held.
    static void SetDocument(std::unique_ptr<GODocument> document);

    // Runs make with the scratch document under the mutex and returns what
    // it made, copied into target (in memory when inlineWanted); target
    // must be another document. The object layer's 1000102 while there is
    // no scratch document.
    static GAObject MakeIn(const GADoc& target, const std::function<GAObject(const GADoc& scratch)>& make,
                           bool inlineWanted = false);
};
