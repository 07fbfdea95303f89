#pragma once

#include <QSharedPointer>
#include <memory>

class GvVariableSet;
class QRecursiveMutex;

namespace MXCore {

// Variable sets of the engine shared with a lock of their own, so that one
// loaded set shared by several holders is evaluated by one thread at a time.
// The lock is recursive: a host evaluation may reach the same set again.
QSharedPointer<GvVariableSet> ShareEngineSet(std::unique_ptr<GvVariableSet> set);
// The lock of a set shared through ShareEngineSet while it lives; null for
// any other set.
QRecursiveMutex* EngineSetLock(const GvVariableSet* set);

}  // namespace MXCore
