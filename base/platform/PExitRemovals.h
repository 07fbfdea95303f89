#pragma once

#include <string>

// The files a process made for its own use that go when it exits through
// exit() or the end of main, should their owners not have removed them
// before: a host or a fuzzer that ends without the library's stop leaves
// none behind. Only the process that listed a file removes it, not a forked
// child that exits. A process that ends through _exit, a signal or a crash
// leaves them.
//
// Native paths are the system-call form (UTF-8).
namespace PExitRemovals {

// Lists the file (once more, when listed already); the first call installs
// the exit handler. Throws std::bad_alloc.
void Add(const std::string& nativePath);
// Takes one listing of the file off the list: true when there was one, and
// then the caller removes the file; false when the exit handler removed it
// already, or it was never listed.
bool Take(const std::string& nativePath) noexcept;

}  // namespace PExitRemovals
