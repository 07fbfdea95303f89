#include "base/platform/PMacXProcessInfo.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/platform/PBoundedFile.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PPathText.h"
#include "base/platform/PProcessTable.h"

namespace {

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
    for (const PProcessRecord& record : PProcessTable::ReadAll(currentUserOnly)) {
        if (std::strncmp(record.command.c_str(), wanted.c_str(), kCommandNameLength) == 0)
            ids.Append(record.id);
    }
}

void PMacXProcessInfo::GetProcessNames(GArray<GString>& names, bool currentUserOnly) const {
    names.SetSize(0);
    for (const PProcessRecord& record : PProcessTable::ReadAll(currentUserOnly)) {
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
    std::istringstream in(PBoundedFile::ReadText("/proc/" + std::to_string(id) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "Tgid:") == 0) return std::strtol(line.c_str() + 5, nullptr, 10) == id;
    }
    return false;
}

GArray<int32_t> PMacXProcessInfo::GetChildProcesses(int32_t parentID) const {
    GArray<int32_t> children;
    for (const PProcessRecord& record : PProcessTable::ReadAll(true)) {
        if (record.parentID == parentID) children.Append(record.id);
    }
    return children;
}

void PMacXProcessInfo::GetProcessList(GArray<GString>& paths, bool currentUserOnly) const {
    paths.SetSize(0);
    for (const PProcessRecord& record : PProcessTable::ReadAll(currentUserOnly)) {
        std::string executable = ExecutableOf(record.id);
        paths.Append(PPathText::FromBytes(executable.empty() ? record.command : executable));
    }
}
