#include "base/core/GStopwatch.h"

#include <chrono>

namespace {

std::chrono::steady_clock::time_point TimeBase() {
    // A function-local static: made once, safe against concurrent first use.
    static const std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
    return base;
}

}  // namespace

double GStopwatch::Now() {
    const auto base = TimeBase();
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - base);
    return static_cast<double>(ns.count()) / 1e9;
}

void GStopwatch::Start() {
    running = true;
    total = 0;
    start = Now();
}

void GStopwatch::Resume() {
    if (running) return;
    running = true;
    start = Now();
}

void GStopwatch::Stop() {
    if (!running) return;
    running = false;
    total += Now() - start;
}

void GStopwatch::Reset() {
    total = 0;
    running = false;
}

double GStopwatch::GetSeconds() const { return running ? total + (Now() - start) : total; }

bool GStopwatch::operator==(const GStopwatch& other) const {
    return start == other.start && total == other.total && running == other.running;
}
