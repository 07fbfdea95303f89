#include "base/platform/PMacPlatform.h"

#include <sys/resource.h>

#include <atomic>
#include <sstream>

#include "base/core/GNumberConversions.h"
#include "base/core/GProcessInfo.h"
#include "base/core/GRecursiveMutex.h"
#include "base/core/GSystemInfo.h"
#include "base/platform/PBoundedFile.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacPlatformEncoding.h"
#include "base/platform/PMacXProcessInfo.h"
#include "base/platform/PMacXSystemInfo.h"

namespace {

GRecursiveMutex& StartMutex() {
    static GRecursiveMutex* mutex = new GRecursiveMutex();
    return *mutex;
}

int32_t gStartCount = 0;
std::atomic<char> gFolderSeparator{0};
std::atomic<char> gExtensionSeparator{0};
std::atomic<uint64_t> gOpenFileLimit{0};

// The most files a process may open: the hard limit, or the kernel's
// per-process ceiling when the hard limit is unlimited.
rlim_t MaxFilesPerProcess(rlim_t hard) {
    if (hard != RLIM_INFINITY) return hard;
    std::istringstream in(PBoundedFile::ReadText("/proc/sys/fs/nr_open"));
    unsigned long long value = 0;
    if (in >> value && value > 0) return static_cast<rlim_t>(value);
    return 0;
}

// Raises the soft limit of open files to the per-process maximum; the
// limit stays as it was when that fails.
uint64_t RaiseOpenFileLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    rlim_t max = MaxFilesPerProcess(limit.rlim_max);
    if (max == 0) return 0;
    limit.rlim_cur = max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return static_cast<uint64_t>(max);
}

}  // namespace

bool PMacPlatform::InitSeparators() {
    gFolderSeparator.store(':');
    gExtensionSeparator.store('.');
    return true;
}

bool PMacPlatform::Initialize() {
    GMutexLocker lock(StartMutex());
    if (gStartCount++ != 0) return true;
    PMacPlatformEncodingFactory::Set(new PMacPlatformEncodingFactory());
    // process information
    GProcessInfo::SetInstance(new PMacXProcessInfo());
    // system information
    GSystemInfo::SetInstance(new PMacXSystemInfo());
    PMacFileSystemImp::InstallVolumeQueries(true);
    // line-end flags of the conversions: CR only
    GSetLineEndFlags(true, false);
    gOpenFileLimit.store(RaiseOpenFileLimit());
    return true;
}

void PMacPlatform::Terminate() {
    GMutexLocker lock(StartMutex());
    if (--gStartCount > 0) return;
    if (gStartCount < 0) {
        gStartCount = 0;
        return;
    }
    GSystemInfo::SetInstance(nullptr);
    PMacPlatformEncodingFactory::Set(nullptr);
    // process information
    GProcessInfo::SetInstance(nullptr);
    PMacFileSystemImp::InstallVolumeQueries(false);
}

void PMacPlatform::Finalize() {}

char PMacPlatform::GetFolderSeparator() { return gFolderSeparator.load(); }

char PMacPlatform::GetExtensionSeparator() { return gExtensionSeparator.load(); }

uint64_t PMacPlatform::GetOpenFileLimit() { return gOpenFileLimit.load(); }
