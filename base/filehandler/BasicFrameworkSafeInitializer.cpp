#include "base/filehandler/BasicFrameworkSafeInitializer.h"

#include <QMutex>

#include "base/startup/GBaseLib.h"

namespace Orvanta {

namespace {
QBasicMutex guardLock;
}

BasicFrameworkSafeInitializer::BasicFrameworkSafeInitializer() : started(false) {
    QMutexLocker hold(&guardLock);
    started = GBaseLib::Initialize();
}

BasicFrameworkSafeInitializer::~BasicFrameworkSafeInitializer() {
    QMutexLocker hold(&guardLock);
    if (started) GBaseLib::Terminate();  // a throw here ends the process (noexcept)
}

}  // namespace Orvanta
