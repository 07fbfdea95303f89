#include "base/io/GTempFileGuard.h"

#include <utility>

#include "base/io/GFileSystem.h"

GTempFileGuard::GTempFileGuard(GTempFileGuard&& other) noexcept : path(std::move(other.path)) {
    other.path = GPathName();
}

GTempFileGuard& GTempFileGuard::operator=(GTempFileGuard&& other) noexcept {
    if (this != &other) {
        Delete();
        path = std::move(other.path);
        other.path = GPathName();
    }
    return *this;
}

GTempFileGuard GTempFileGuard::CreateUnique(const GPathName& templatePath) {
    GPathName made;
    GFileSystem::CreateUniqueFile(templatePath, made);
    return GTempFileGuard(made);
}

GPathName GTempFileGuard::Release() {
    GPathName kept = std::move(path);
    path = GPathName();
    return kept;
}

void GTempFileGuard::Delete() noexcept {
    if (path.IsEmpty()) return;
    try {
        GFileSystem::DeleteNoThrow(path);
    } catch (...) {
        // Whatever the platform layer raises stays out of a destructor.
    }
    path = GPathName();
}
