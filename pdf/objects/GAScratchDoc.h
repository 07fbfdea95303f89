#pragma once

class GADoc;
class GAObjectFactory;

// The process-wide empty document that owns free-standing objects belonging
// to no opened file. The layer's start and stop open and close it, counted.

// A handle on it (empty while it is not open).
GADoc GAGetScratchDoc();
// One user more; the first makes the document.
void GAOpenScratchDoc();
// One user less; the last closes it and lets it go.
void GACloseScratchDoc();
// The factory of doc, or the scratch document's for objects of no document
// (a file's trailer, read before its document owns objects). 1000102 when
// neither is there.
GAObjectFactory& GAFactoryOrScratch(const GADoc& doc);
