#pragma once

#include <QMutex>
#include <QThread>
#include <QtPlugin>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// A timer that runs its action once per interval.
class VANDREL_EXPORT ITimer {
public:
    virtual ~ITimer();
    virtual void onTimer() = 0;
    virtual std::chrono::milliseconds interval() = 0;
    virtual void setInterval(std::chrono::milliseconds interval) = 0;
    virtual void setRunning(bool running) = 0;
    virtual bool isRunning() const = 0;
};

}  // namespace MXCore

Q_DECLARE_INTERFACE(MXCore::ITimer, "ITimer")

namespace MXCore {

// A thread that runs onTimer, supplied by a subclass, one interval after
// another until stop. An interval of 0 runs the action back to back; a
// negative one waits until woken. The action runs with no lock held.
class VANDREL_EXPORT TimerThread : public QThread, public ITimer {
    Q_OBJECT
    Q_INTERFACES(MXCore::ITimer)

public:
    explicit TimerThread(std::chrono::milliseconds interval);
    // The interval alone is taken over; the new object is not running.
    TimerThread(const TimerThread& other);
    TimerThread& operator=(const TimerThread&) = delete;
    ~TimerThread() override;

    std::chrono::milliseconds interval() override;
    // Applies from the next wait on; the thread is not woken.
    void setInterval(std::chrono::milliseconds interval) override;
    void setRunning(bool running) override;
    bool isRunning() const override;

    // Ends the thread and returns once it has ended (after a running action
    // has returned). A stop after start but before the thread runs is kept:
    // the thread then ends at once. Called from the action itself, it only
    // asks the loop to end.
    void stop();
    // Stores the interval and wakes the thread, which runs the action at once
    // and then waits the new interval.
    void setIntervalAndWake(std::chrono::milliseconds interval);

protected:
    void run() override;

private:
    std::atomic<qint64> intervalMs;
    // Standard ones, which ThreadSanitizer sees through.
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<bool> running{false};
    // Raised by a stop that found the thread started, until it has ended.
    std::atomic<bool> stopping{false};
};

// A flag by which one thread asks others to end their work. New watches
// start cleared.
class VANDREL_EXPORT TerminateWatch {
public:
    TerminateWatch() = default;
    TerminateWatch(const TerminateWatch&) = delete;
    TerminateWatch& operator=(const TerminateWatch&) = delete;

    void terminate();
    bool isTerminated();
    void reset();

private:
    QMutex mutex;
    bool terminated = false;
};

}  // namespace MXCore
