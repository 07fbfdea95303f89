#pragma once

#include <string>

#include "base/io/GPathName.h"

// Deletes a file at the end of its scope unless it was released: a file made
// for an operation goes again on every error path, with no catch block to
// remove it by hand. Moves hand the duty on. An owner that keeps the file
// for longer holds the guard: while it is armed the file also goes when the
// process exits without its owner's destruction (see PExitRemovals), so a
// host or fuzzer that ends without the library's stop leaves none behind.
class GTempFileGuard {
public:
    GTempFileGuard() = default;
    // Throws what listing the file for the exit throws, and then deletes it.
    explicit GTempFileGuard(const GPathName& file);
    ~GTempFileGuard() { Delete(); }
    GTempFileGuard(GTempFileGuard&& other) noexcept;
    GTempFileGuard& operator=(GTempFileGuard&& other) noexcept;
    GTempFileGuard(const GTempFileGuard&) = delete;
    GTempFileGuard& operator=(const GTempFileGuard&) = delete;

    // A new unique file named after the template (as
    // GFileSystem::CreateUniqueFile makes it), guarded from the start.
    static GTempFileGuard CreateUnique(const GPathName& templatePath);
    // A new unique file of the library's own staging in folder: prefix is
    // one of PStagedFiles' prefixes, and the name carries this process's tag,
    // so that a sweep of the folder removes the file once the process is gone
    // (however it ended).
    static GTempFileGuard CreateStaged(const GPathName& folder, const char* prefix);
    // Removes what processes that are gone staged in the temporary folder
    // (see PStagedFiles::Sweep); every other item stays.
    static void RemoveTemporaryLeftovers() noexcept;

    // Empty once released.
    const GPathName& GetPath() const { return path; }
    bool IsArmed() const { return !path.IsEmpty(); }
    // The file stays; whoever takes the path removes it.
    GPathName Release();

private:
    void Delete() noexcept;

    GPathName path;
    // The native path as listed for the exit.
    std::string listed;
};
