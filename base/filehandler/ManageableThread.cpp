#include "base/filehandler/ManageableThread.h"

ManageableThread::ManageableThread() : QThread(nullptr) {}

ManageableThread::~ManageableThread() = default;

bool ManageableThread::IsCurrent() {
    return qobject_cast<ManageableThread*>(QThread::currentThread()) != nullptr;
}

ManageableThread::TerminationGuard::TerminationGuard() : disabled(IsCurrent()) {
    if (disabled) QThread::setTerminationEnabled(false);
}

ManageableThread::TerminationGuard::~TerminationGuard() {
    if (disabled) QThread::setTerminationEnabled(true);
}
