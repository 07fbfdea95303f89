#pragma once

#include <cstdint>
#include <mutex>

// The counted start and stop of one layer: only the first start and the last
// stop do the work. Starts and stops are serialised by the count's own lock.
class GStartCount {
public:
    using StartWork = bool (*)();
    using StopWork = void (*)();

    // The first start runs first; when it throws or gives false, the count
    // stays at 0 (first undoes what it did) and that is the result.
    bool Start(StartWork first);
    // A stop without a start is ignored.
    void Stop(StopWork last);
    int32_t Count() const;

private:
    mutable std::mutex lock;
    int32_t count = 0;
};
