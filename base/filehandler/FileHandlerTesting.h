#pragma once

#include <QString>

namespace Orvanta {

// Test-only settings of the file handler framework. The defaults are the
// production values; tests shorten the waits and inject failures.
class FileHandlerTesting {
public:
    static constexpr int kDeleteAttempts = 20;
    static constexpr int kDeleteIntervalMs = 500;
    static constexpr int kRenameAttempts = 20;
    static constexpr int kRenameIntervalMs = 1000;

    // Waits between attempts of file deletions and of renames and moves.
    static void SetRetryIntervals(int deleteMs, int renameMs);
    static void ResetRetryIntervals() { SetRetryIntervals(kDeleteIntervalMs, kRenameIntervalMs); }
    static int DeleteIntervalMs();
    static int RenameIntervalMs();

    // Called at the named points of an operation with the path concerned; a
    // non-zero system error number makes that step fail with it:
    // "copy-data" once the bytes of a file copy are written (the copy is then
    // cut to half its size, as a full disk leaves it), "move-data" the same
    // for the copy of a move between volumes, "move" before a platform move,
    // "rename" before a rename of the system, "remove" before each attempt to
    // delete a file.
    using FaultHook = int (*)(const char* point, const QString& path);
    static void SetFaultHook(FaultHook hook);
    static int Fault(const char* point, const QString& path);
};

}  // namespace Orvanta
