/*
 * Holds the retry waits and the fault hook in atomics, so that one thread can set them while
 * others read them.
 */
#include "base/filehandler/FileHandlerTesting.h"

#include <atomic>

namespace Orvanta {

namespace {
std::atomic<int> deleteInterval{FileHandlerTesting::kDeleteIntervalMs};
std::atomic<int> renameInterval{FileHandlerTesting::kRenameIntervalMs};
std::atomic<FileHandlerTesting::FaultHook> faultHook{nullptr};
}  // namespace

void FileHandlerTesting::SetRetryIntervals(int deleteMs, int renameMs) {
    deleteInterval = deleteMs < 0 ? 0 : deleteMs;
    renameInterval = renameMs < 0 ? 0 : renameMs;
}

int FileHandlerTesting::DeleteIntervalMs() { return deleteInterval; }
int FileHandlerTesting::RenameIntervalMs() { return renameInterval; }

void FileHandlerTesting::SetFaultHook(FaultHook hook) { faultHook = hook; }

int FileHandlerTesting::Fault(const char* point, const QString& path) {
    // Loaded once, so a hook reset by another thread between the test and the call cannot turn the
    // call into one through null.
    FaultHook hook = faultHook.load();
    return hook ? hook(point, path) : 0;
}

}  // namespace Orvanta
