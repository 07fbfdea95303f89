#pragma once

#include <atomic>
#include <cstdint>

class GADictImp;
class GName;

// A count of the changes made to PDF objects in this process. Every edit of
// a dictionary or an array (file-backed or in memory, a stream's dictionary
// included), every indirect object made, deleted or discarded and every
// change of what a document's stored objects read as (a password, a patch
// of the file, a save) moves it. A reader may keep what it looked up for as
// long as the count stands still.
//
// Beside it, the count of the changes that can change what a walk of a page
// tree finds: all of them but an edit of a dictionary entry whose key no such
// walk reads (see IsTreeKey), a new indirect object, and an object dropped
// from memory to be read again as it was. A new object can only change what
// a reference to a free number reads as: a reader that keeps its walk over
// that count keeps none that read such a reference.
class GAChangeCount {
public:
    static uint64_t Get() { return count.load(std::memory_order_relaxed); }
    static uint64_t GetTreeShape() { return shape.load(std::memory_order_relaxed); }
    static void Note() {
        count.fetch_add(1, std::memory_order_relaxed);
        shape.fetch_add(1, std::memory_order_relaxed);
    }
    // A change of the entry of key in a dictionary.
    static void NoteEntry(const GName& key);
    // A new indirect object, or one dropped from memory that reads as it did.
    static void NoteOutsideTrees() { count.fetch_add(1, std::memory_order_relaxed); }
    // Type, Kids, Count, Pages or Root: what finds the nodes and the pages
    // of a page tree from a document's trailer.
    static bool IsTreeKey(const GName& key);
    // Whether the dictionary has an entry of such a key.
    static bool HoldsTreeKey(const GADictImp& dict);

private:
    static std::atomic<uint64_t> count;
    static std::atomic<uint64_t> shape;
};
