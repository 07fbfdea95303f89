#include "base/startup/GStartCount.h"

bool GStartCount::Start(StartWork first) {
    std::lock_guard<std::mutex> hold(lock);
    if (count == 0 && first != nullptr && !first()) return false;
    ++count;
    return true;
}

void GStartCount::Stop(StopWork last) {
    std::lock_guard<std::mutex> hold(lock);
    if (count == 0) return;
    if (--count == 0 && last != nullptr) last();
}

int32_t GStartCount::Count() const {
    std::lock_guard<std::mutex> hold(lock);
    return count;
}
