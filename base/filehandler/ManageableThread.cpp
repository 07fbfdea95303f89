#include "base/filehandler/ManageableThread.h"

ManageableThread::~ManageableThread() = default;

bool ManageableThread::IsCurrent() {
    return dynamic_cast<ManageableThread*>(QThread::currentThread()) != nullptr;
}
