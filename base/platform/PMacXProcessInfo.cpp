#include "base/platform/PMacXProcessInfo.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PPathText.h"

namespace {

// One process of the table.
struct ProcessRecord {
    int32_t id = 0;
    int32_t parentID = 0;
    std::string command;  // the kernel's command name
};

// The command name and parent of a process from /proc/<id>/stat. The name
// stands between the first '(' and the last ')', as it may hold both.
bool ReadStat(int32_t id, ProcessRecord& record) {
    std::ifstream in("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    record.id = id;
    record.command = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0;
    if (!(rest >> state >> parent)) return false;
    record.parentID = static_cast<int32_t>(parent);
    return true;
}

// The effective user of a process; false when it cannot be read.
bool ReadUser(int32_t id, uid_t& user) {
    std::ifstream in("/proc/" + std::to_string(id) + "/status");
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

// Every process (not thread) of the system, or of the current user, in the
// order /proc lists them. Processes that end while the table is read are
// left out.
std::vector<ProcessRecord> ReadTable(bool currentUserOnly) {
    std::vector<ProcessRecord> table;
    DIR* dir = ::opendir("/proc");
    if (!dir) return table;
    uid_t me = ::getuid();
    while (struct dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long id = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || id <= 0 || id > INT32_MAX) continue;
        ProcessRecord record;
        if (!ReadStat(static_cast<int32_t>(id), record)) continue;
        if (currentUserOnly) {
            uid_t user = 0;
            if (!ReadUser(record.id, user) || user != me) continue;
        }
        table.push_back(record);
    }
    ::closedir(dir);
    return table;
}

// The executable of a process; empty when it cannot be read (other users'
// processes, kernel threads).
std::string ExecutableOf(int32_t id) {
    std::string path;
    if (PMacFS::ReadLinkText("/proc/" + std::to_string(id) + "/exe", path) != 0) return std::string();
    // An executable replaced since the start is marked so.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

}  // namespace

void PMacXProcessInfo::FindProcessesByName(const GString& name, GArray<int32_t>& ids,
                                           bool currentUserOnly) const {
    ids.SetSize(0);
    GBuffer ascii = name.ToBuffer(GEncoding::GetASCII());
    std::string wanted(ascii.GetData(), static_cast<size_t>(ascii.GetLength()));
    for (const ProcessRecord& record : ReadTable(currentUserOnly)) {
        if (std::strncmp(record.command.c_str(), wanted.c_str(), kCommandNameLength) == 0)
            ids.Append(record.id);
    }
}

void PMacXProcessInfo::GetProcessNames(GArray<GString>& names, bool currentUserOnly) const {
    names.SetSize(0);
    for (const ProcessRecord& record : ReadTable(currentUserOnly)) {
        std::string executable = ExecutableOf(record.id);
        size_t slash = executable.rfind('/');
        std::string name = slash == std::string::npos ? executable : executable.substr(slash + 1);
        names.Append(PPathText::FromBytes(name.empty() ? record.command : name));
    }
}

int32_t PMacXProcessInfo::GetProcessID() const { return static_cast<int32_t>(::getpid()); }

bool PMacXProcessInfo::IsProcessRunning(int32_t id) const {
    if (id < 1) return false;
    // A thread of another process has a /proc entry too, under its own id.
    std::ifstream in("/proc/" + std::to_string(id) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "Tgid:") == 0) return std::strtol(line.c_str() + 5, nullptr, 10) == id;
    }
    return false;
}

GArray<int32_t> PMacXProcessInfo::GetChildProcesses(int32_t parentID) const {
    GArray<int32_t> children;
    for (const ProcessRecord& record : ReadTable(true)) {
        if (record.parentID == parentID) children.Append(record.id);
    }
    return children;
}

void PMacXProcessInfo::GetProcessList(GArray<GString>& paths, bool currentUserOnly) const {
    paths.SetSize(0);
    for (const ProcessRecord& record : ReadTable(currentUserOnly)) {
        std::string executable = ExecutableOf(record.id);
        paths.Append(PPathText::FromBytes(executable.empty() ? record.command : executable));
    }
}
