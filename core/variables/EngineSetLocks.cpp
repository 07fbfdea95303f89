#include "core/variables/EngineSetLocks.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include "variables/engine/GvVariableSet.h"

namespace MXCore {

namespace {

struct Registry {
    QMutex mutex;
    QHash<const GvVariableSet*, QRecursiveMutex*> locks;
};

// Never destroyed: sets may still go while statics are torn down at exit.
Registry& Locks() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

QSharedPointer<GvVariableSet> ShareEngineSet(std::unique_ptr<GvVariableSet> set) {
    if (!set) return {};
    GvVariableSet* raw = set.release();
    {
        Registry& registry = Locks();
        QMutexLocker hold(&registry.mutex);
        registry.locks.insert(raw, new QRecursiveMutex);
    }
    return QSharedPointer<GvVariableSet>(raw, [](GvVariableSet* gone) {
        QRecursiveMutex* lock = nullptr;
        {
            Registry& registry = Locks();
            QMutexLocker hold(&registry.mutex);
            lock = registry.locks.take(gone);
        }
        delete lock;
        delete gone;
    });
}

QRecursiveMutex* EngineSetLock(const GvVariableSet* set) {
    Registry& registry = Locks();
    QMutexLocker hold(&registry.mutex);
    return registry.locks.value(set, nullptr);
}

}  // namespace MXCore
