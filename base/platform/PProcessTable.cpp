#include "base/platform/PProcessTable.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/platform/PBoundedFile.h"

namespace {

// The boot time in seconds since the epoch, from /proc/stat; 0 when unknown.
int64_t BootSeconds() {
    static const int64_t seconds = [] {
        std::istringstream in(PBoundedFile::ReadText("/proc/stat"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, 6, "btime ") == 0)
                return static_cast<int64_t>(std::strtoll(line.c_str() + 6, nullptr, 10));
        }
        return int64_t{0};
    }();
    return seconds;
}

// The effective user of a process; false when it cannot be read.
bool ReadUser(int32_t id, uid_t& user) {
    std::istringstream in(PBoundedFile::ReadText("/proc/" + std::to_string(id) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "Uid:") != 0) continue;
        std::istringstream fields(line.substr(4));
        unsigned long real = 0, effective = 0;
        if (!(fields >> real >> effective)) return false;
        user = static_cast<uid_t>(effective);
        return true;
    }
    return false;
}

}  // namespace

namespace PProcessTable {

// From /proc/<id>/stat. The command name stands between the first '(' and the
// last ')', as it may hold both; the start time is the 22nd field, in clock
// ticks since the boot.
bool Read(int32_t id, PProcessRecord& record) {
    std::istringstream in(PBoundedFile::ReadText("/proc/" + std::to_string(id) + "/stat"));
    std::string line;
    if (!std::getline(in, line)) return false;
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    record.id = id;
    record.command = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    long parent = 0;
    if (!(rest >> field >> parent)) return false;
    record.parentID = static_cast<int32_t>(parent);
    record.startSeconds = 0;
    record.startTicks = 0;
    for (int skipped = 5; skipped <= 21; ++skipped) {
        if (!(rest >> field)) return true;
    }
    unsigned long long ticks = 0;
    long perSecond = ::sysconf(_SC_CLK_TCK);
    int64_t boot = BootSeconds();
    if (!(rest >> ticks)) return true;
    record.startTicks = ticks;
    if (perSecond > 0 && boot > 0)
        record.startSeconds = boot + static_cast<int64_t>(ticks / static_cast<unsigned long long>(perSecond));
    return true;
}

std::vector<PProcessRecord> ReadAll(bool currentUserOnly) {
    std::vector<PProcessRecord> table;
    DIR* dir = ::opendir("/proc");
    if (!dir) return table;
    uid_t me = ::getuid();
    while (struct dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long id = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || id <= 0 || id > INT32_MAX) continue;
        PProcessRecord record;
        if (!Read(static_cast<int32_t>(id), record)) continue;
        if (currentUserOnly) {
            uid_t user = 0;
            if (!ReadUser(record.id, user) || user != me) continue;
        }
        table.push_back(record);
    }
    ::closedir(dir);
    return table;
}

}  // namespace PProcessTable
