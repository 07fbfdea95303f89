#include "base/filehandler/ILogInterface.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace Orvanta {

namespace {

std::atomic<ILogInterface*> installed{nullptr};

// Registration, removal and delivery share one lock, so a listener that is
// being destroyed on one thread is never called from another. Recursive: a
// listener may log from inside its own log.
struct Listeners {
    std::recursive_mutex lock;
    std::unordered_set<ILogInterface*> set;
};

Listeners& TheListeners() {
    static Listeners* listeners = new Listeners;  // outlives every static logger
    return *listeners;
}

}  // namespace

ILogInterface::ILogInterface(bool listening) : listening(false) {
    if (listening) startListening();
}

void ILogInterface::startListening() {
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    listening = true;
    all.set.insert(this);
}

ILogInterface::~ILogInterface() { stopListening(); }

void ILogInterface::stopListening() {
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    if (!listening) return;
    listening = false;
    all.set.erase(this);
}

ILogInterface* ILogInterface::globalLogger() { return installed.load(); }

void ILogInterface::setGlobalLogger(ILogInterface* logger) {
    ILogInterface* old = installed.exchange(logger);
    if (old && old != logger) delete old;
}

void ILogInterface::resetGlobalLogger() { delete installed.exchange(nullptr); }

void logWithSeverity(ILogInterface::Severity severity, const QString& message, const QString& source) {
    if (ILogInterface* logger = installed.load()) logger->log(severity, message, source);
    Listeners& all = TheListeners();
    std::lock_guard<std::recursive_mutex> hold(all.lock);
    // A snapshot, so a listener that adds or removes listeners while it is
    // called does not disturb the walk.
    std::unordered_set<ILogInterface*> snapshot = all.set;
    for (ILogInterface* listener : snapshot) {
        if (all.set.count(listener)) listener->log(severity, message, source);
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
