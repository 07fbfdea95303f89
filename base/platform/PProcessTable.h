#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One process of the kernel's table.
struct PProcessRecord {
    int32_t id = 0;
    int32_t parentID = 0;
    std::string command;  // the kernel's command name
    // Whole seconds since the epoch at which it started; 0 when unknown.
    int64_t startSeconds = 0;
    // The same in the kernel's clock ticks since the boot, which no change of
    // the wall clock moves; 0 when unknown.
    uint64_t startTicks = 0;
};

// The kernel's process table, read from /proc on every call.
namespace PProcessTable {

// The record of one process; false when there is none (also when it ends
// while it is read).
bool Read(int32_t id, PProcessRecord& record);
// Every process (not thread) of the system, or of the current user, in the
// order /proc lists them. Processes that end while the table is read are left
// out.
std::vector<PProcessRecord> ReadAll(bool currentUserOnly);

}  // namespace PProcessTable
