#include "core/variables/EngineSetLocks.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <memory>
#include <unordered_map>

#include "variables/engine/GvVariableSet.h"

namespace MXCore {

namespace {

struct Registry {
    QMutex mutex;
    std::unordered_map<const GvVariableSet*, std::unique_ptr<QRecursiveMutex>> locks;
};

// Never destroyed: sets may still go while statics are torn down at exit.
Registry& Locks() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

QSharedPointer<GvVariableSet> ShareEngineSet(std::unique_ptr<GvVariableSet> set) {
    if (!set) return {};
    {
        Registry& registry = Locks();
        QMutexLocker hold(&registry.mutex);
        registry.locks.insert_or_assign(set.get(), std::make_unique<QRecursiveMutex>());
    }
    // The set's lock goes first, then the set.
    return QSharedPointer<GvVariableSet>(set.release(), [](GvVariableSet* gone) {
        std::unique_ptr<QRecursiveMutex> lock;
        {
            Registry& registry = Locks();
            QMutexLocker hold(&registry.mutex);
            auto found = registry.locks.find(gone);
            if (found != registry.locks.end()) {
                lock = std::move(found->second);
                registry.locks.erase(found);
            }
        }
        lock.reset();
        delete gone;
    });
}

QRecursiveMutex* EngineSetLock(const GvVariableSet* set) {
    Registry& registry = Locks();
    QMutexLocker hold(&registry.mutex);
    auto found = registry.locks.find(set);
    return found == registry.locks.end() ? nullptr : found->second.get();
}

}  // namespace MXCore
