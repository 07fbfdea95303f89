#pragma once

#include <atomic>
#include <cstdint>

// A count of the changes made to PDF objects in this process. Every edit of
// a dictionary or an array (file-backed or in memory, a stream's dictionary
// included), every indirect object made, deleted or discarded and every
// change of what a document's stored objects read as (a password, a patch
// of the file, a save) moves it. A reader may keep what it looked up for as
// long as the count stands still.
class GAChangeCount {
public:
    static uint64_t Get() { return count.load(std::memory_order_relaxed); }
    static void Note() { count.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<uint64_t> count;
};
