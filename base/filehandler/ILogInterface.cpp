#include "base/filehandler/ILogInterface.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvanta {

namespace {

std::atomic<ILogInterface*> installed{nullptr};

// A message kept for a listener that is not yet taken in; deep copies, so
// that no shared text crosses threads.
struct Held {
    ILogInterface::Severity severity;
    std::u16string message;
    std::u16string source;
};

// What a listener made with the listening flag may hold before its thread
// takes it in; later messages of that time are dropped.
constexpr size_t kMaxHeld = 1024;

struct Entry {
    uint64_t serial = 0;
    bool active = false;
    std::vector<Held> held;
};

// Registration, removal and delivery share one lock, so a listener that is
// being destroyed on one thread is never called from another. Recursive: a
// listener may log from inside its own log.
struct Listeners {
    std::recursive_mutex lock;
    std::unordered_map<ILogInterface*, Entry> set;
    uint64_t serials = 0;
};

Listeners& TheListeners() {
    static Listeners* listeners = new Listeners;  // outlives every static logger
    return *listeners;
}

// The listeners this thread made with the listening flag that are not taken
// in yet, by their serial numbers (an address alone may be reused).
struct Pending {
    ILogInterface* listener;
    uint64_t serial;
};
thread_local std::vector<Pending> pendingHere;

// Takes in the listeners this thread made: their constructors have returned
// by the time the thread calls the logging functions again. What arrived
// before is handed over here, on their own thread, in order.
void TakeInPending() {
    if (pendingHere.empty()) return;
    std::vector<Pending> waiting;
    waiting.swap(pendingHere);
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    for (const Pending& pending : waiting) {
        auto it = all.set.find(pending.listener);
        if (it == all.set.end() || it->second.serial != pending.serial || it->second.active) continue;
        it->second.active = true;
        std::vector<Held> held;
        held.swap(it->second.held);
        for (const Held& message : held) {
            // The listener may have left during an earlier delivery.
            auto again = all.set.find(pending.listener);
            if (again == all.set.end() || again->second.serial != pending.serial) break;
            pending.listener->log(message.severity, QString::fromStdU16String(message.message),
                                  QString::fromStdU16String(message.source));
        }
    }
}

}  // namespace

ILogInterface::ILogInterface(bool listening) : listening(false) {
    if (!listening) return;
    // Joins now but hears nothing until this thread is past the constructors
    // of the derived classes (see TakeInPending).
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    this->listening = true;
    Entry& entry = all.set[this];
    entry.serial = ++all.serials;
    pendingHere.push_back({this, entry.serial});
}

void ILogInterface::startListening() {
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    listening = true;
    Entry& entry = all.set[this];
    if (entry.serial == 0) entry.serial = ++all.serials;
    entry.active = true;
    entry.held.clear();
}

ILogInterface::~ILogInterface() { stopListening(); }

void ILogInterface::stopListening() {
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    if (!listening) return;
    listening = false;
    all.set.erase(this);
}

void* ILogInterface::operator new(std::size_t size) { return ::operator new(size); }

void ILogInterface::operator delete(void* memory) noexcept { ::operator delete(memory); }

void ILogInterface::operator delete(ILogInterface* listener, std::destroying_delete_t) {
    // Leaves the set before any destructor runs, so no other thread can
    // reach a half-destroyed listener.
    listener->stopListening();
    void* whole = dynamic_cast<void*>(listener);
    listener->~ILogInterface();
    ::operator delete(whole);
}

ILogInterface* ILogInterface::globalLogger() {
    TakeInPending();
    return installed.load();
}

void ILogInterface::setGlobalLogger(ILogInterface* logger) {
    TakeInPending();
    ILogInterface* old = installed.exchange(logger);
    if (old && old != logger) delete old;
}

void ILogInterface::resetGlobalLogger() {
    TakeInPending();
    delete installed.exchange(nullptr);
}

void logWithSeverity(ILogInterface::Severity severity, const QString& message, const QString& source) {
    TakeInPending();
    if (ILogInterface* logger = installed.load()) logger->log(severity, message, source);
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    // A snapshot, so a listener that adds or removes listeners while it is
    // called does not disturb the walk.
    std::vector<std::pair<ILogInterface*, uint64_t>> snapshot;
    snapshot.reserve(all.set.size());
    for (auto& [listener, entry] : all.set) {
        if (entry.active) {
            snapshot.emplace_back(listener, entry.serial);
        } else if (entry.held.size() < kMaxHeld) {
            entry.held.push_back({severity, message.toStdU16String(), source.toStdU16String()});
        }
    }
    for (const auto& [listener, serial] : snapshot) {
        auto it = all.set.find(listener);
        if (it != all.set.end() && it->second.serial == serial) listener->log(severity, message, source);
    }
}

void logAssert(const QString& message, const QString& source) {
    logWithSeverity(ILogInterface::Assert, message, source);
}

void logDebug(const QString& message, const QString& source) {
    logWithSeverity(ILogInterface::Debug, message, source);
}

void logError(const QString& message, const QString& source) {
    logWithSeverity(ILogInterface::Error, message, source);
}

}  // namespace Orvanta
