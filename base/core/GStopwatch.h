#pragma once

// An accumulating timer over the monotonic clock. Times are seconds since the
// process time base, taken at the first use of any stopwatch.
class GStopwatch {
public:
    GStopwatch() = default;

    // Starts again from 0.
    void Start();
    // Goes on from the accumulated total; no change while running.
    void Resume();
    void Stop();
    // Clears the total and stops; the start time is kept.
    void Reset();

    double GetSeconds() const;
    bool IsRunning() const { return running; }

    bool operator==(const GStopwatch& other) const;
    bool operator!=(const GStopwatch& other) const { return !(*this == other); }

    // Seconds since the process time base.
    static double Now();

private:
    double start = 0;
    double total = 0;
    bool running = false;
};
