#include "base/io/GTempFileGuard.h"

#include <utility>

#include "base/core/GBuffer.h"
#include "base/io/GFileSystem.h"
#include "base/platform/PExitRemovals.h"
#include "base/platform/PStagedFiles.h"

GTempFileGuard::GTempFileGuard(const GPathName& file) : path(file) {
    if (path.IsEmpty()) return;
    try {
        const GBuffer native = path.GetNativeBytes();
        std::string name(native.GetData(), static_cast<size_t>(native.GetLength()));
        PExitRemovals::Add(name);
        listed = std::move(name);
    } catch (...) {
        GFileSystem::DeleteNoThrow(path);
        throw;
    }
}

GTempFileGuard::GTempFileGuard(GTempFileGuard&& other) noexcept
    : path(std::move(other.path)), listed(std::move(other.listed)) {
    other.path = GPathName();
    other.listed.clear();
}

GTempFileGuard& GTempFileGuard::operator=(GTempFileGuard&& other) noexcept {
    if (this != &other) {
        Delete();
        path = std::move(other.path);
        listed = std::move(other.listed);
        other.path = GPathName();
        other.listed.clear();
    }
    return *this;
}

GTempFileGuard GTempFileGuard::CreateUnique(const GPathName& templatePath) {
    GPathName made;
    GFileSystem::CreateUniqueFile(templatePath, made);
    return GTempFileGuard(made);
}

GTempFileGuard GTempFileGuard::CreateStaged(const GPathName& folder, const char* prefix) {
    const std::string name = PStagedFiles::NameStart(prefix) + "XXXXXX";
    return CreateUnique(GPathName(folder, GPathName(GString(name.c_str()))));
}

void GTempFileGuard::RemoveTemporaryLeftovers() noexcept {
    try {
        const GBuffer native = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder).GetNativeBytes();
        PStagedFiles::Sweep(std::string(native.GetData(), static_cast<size_t>(native.GetLength())));
    } catch (...) {
        // No temporary folder, or no room to list it: the next start tries again.
    }
}

GPathName GTempFileGuard::Release() {
    PExitRemovals::Take(listed);
    listed.clear();
    GPathName kept = std::move(path);
    path = GPathName();
    return kept;
}

void GTempFileGuard::Delete() noexcept {
    if (path.IsEmpty()) return;
    // Gone already when the process is exiting and the exit handler came
    // first: the name may be another's by now.
    if (PExitRemovals::Take(listed)) {
        try {
            GFileSystem::DeleteNoThrow(path);
        } catch (...) {
            // Whatever the platform layer raises stays out of a destructor.
        }
    }
    path = GPathName();
    listed.clear();
}
