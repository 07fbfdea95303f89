#include "core/runtime/platform/TimerThread.h"

#include <QDeadlineTimer>

namespace MXCore {

namespace {

constexpr int kStopWakeMs = 1000;

}  // namespace

ITimer::~ITimer() = default;

TimerThread::TimerThread(std::chrono::milliseconds interval)
    : QThread(nullptr), intervalMs(interval.count()) {}

TimerThread::TimerThread(const TimerThread& other)
    : QThread(nullptr), ITimer(), intervalMs(other.intervalMs.load()) {}

TimerThread::~TimerThread() {
    // The thread has ended (it must have): its last step comes before this.
    std::lock_guard<std::mutex> ended(mutex);
}

std::chrono::milliseconds TimerThread::interval() { return std::chrono::milliseconds(intervalMs.load()); }

void TimerThread::setInterval(std::chrono::milliseconds interval) { intervalMs.store(interval.count()); }

void TimerThread::setRunning(bool value) { running.store(value); }

bool TimerThread::isRunning() const { return running.load(); }

void TimerThread::run() {
    running.exchange(true);
    // A stop that came before this thread got here wins over the start.
    if (stopping.load()) running.store(false);
    while (running.load()) {
        {
            std::unique_lock<std::mutex> hold(mutex);
            // Tested under the mutex, so a stop's wake cannot fall between
            // this test and the wait.
            if (!running.load()) break;
            qint64 ms = intervalMs.load();
            if (ms < 0) {
                condition.wait(hold);
            } else {
                condition.wait_for(hold, std::chrono::milliseconds(ms));
            }
        }
        if (running.load()) onTimer();
    }
    // Taken once more on the way out, so that a stop which waited for the
    // end takes it after this thread's last step.
    std::lock_guard<std::mutex> done(mutex);
}

void TimerThread::stop() {
    running.exchange(false);
    if (QThread::currentThread() == this || !QThread::isRunning()) return;
    stopping.store(true);
    do {
        {
            std::lock_guard<std::mutex> hold(mutex);
            // Cleared again each round: the thread may have entered run,
            // which raises the flag, after the first clear.
            running.store(false);
        }
        condition.notify_all();
    } while (!wait(QDeadlineTimer(kStopWakeMs)));
    std::lock_guard<std::mutex> after(mutex);
    stopping.store(false);
}

void TimerThread::setIntervalAndWake(std::chrono::milliseconds interval) {
    {
        std::lock_guard<std::mutex> hold(mutex);
        intervalMs.store(interval.count());
    }
    condition.notify_all();
}

void TerminateWatch::terminate() {
    QMutexLocker hold(&mutex);
    terminated = true;
}

bool TerminateWatch::isTerminated() {
    QMutexLocker hold(&mutex);
    return terminated;
}

void TerminateWatch::reset() {
    QMutexLocker hold(&mutex);
    terminated = false;
}

}  // namespace MXCore
