#include "base/platform/PMacLockFileImp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PUNIXSystemException.h"

// One lock file as this process holds it.
struct PMacLockFileImp::FileRecord {
    pid_t owner = 0;
    int descriptor = -1;
    // Further descriptors of the same file, kept open while the record lives
    // (closing one would drop the process's lock).
    std::vector<int> parked;
    int32_t readers = 0;
    int32_t writers = 0;
    dev_t device = 0;
    ino_t inode = 0;

    FileRecord() = default;
    FileRecord(const FileRecord&) = delete;
    FileRecord& operator=(const FileRecord&) = delete;
    ~FileRecord() {
        if (descriptor != -1) ::close(descriptor);
        for (int d : parked) ::close(d);
    }
};

namespace {

using Key = std::pair<dev_t, ino_t>;

struct Registry {
    std::mutex mutex;
    pid_t owner = 0;
    std::map<Key, std::weak_ptr<PMacLockFileImp::FileRecord>> files;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

// A forked child holds none of its parent's record locks: what the registry
// remembers from the parent does not apply to it.
void ForgetParentRecords(Registry& registry) {
    pid_t self = ::getpid();
    if (registry.owner != self) {
        registry.files.clear();
        registry.owner = self;
    }
}

bool SetLock(int descriptor, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    for (;;) {
        if (::fcntl(descriptor, F_SETLK, &lock) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        throw PUNIXSystemException(errno);
    }
}

}  // namespace

PMacLockFileImp::PMacLockFileImp(const GPathName& p) : path(p), state(kUnlocked) {}

PMacLockFileImp::~PMacLockFileImp() {
    try {
        Unlock();
    } catch (...) {
    }
}

bool PMacLockFileImp::Lock(int32_t mode) {
    if (state != kUnlocked) return false;
    if (mode != kShared && mode != kExclusive) return false;

    GBuffer native = path.GetNativeBytes();
    if (native.GetLength() == 0 || native.FindChar('\0') >= 0)
        throw GSimpleException(GExceptionCode::kCouldNotLock);
    auto open = [&native]() {
        int d;
        do {
            d = ::open(native.GetCString(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        } while (d == -1 && errno == EINTR);
        return d;
    };
    int descriptor = open();
    if (descriptor == -1 && errno == ENOENT) {
        // The first lock of a new preference folder makes the folder.
        std::string file(native.GetData(), static_cast<size_t>(native.GetLength()));
        size_t slash = file.rfind('/');
        if (slash != std::string::npos && slash > 0 &&
            PMacFS::MakeFolders(file.substr(0, slash), 0777, false) == 0) {
            descriptor = open();
        }
    }
    if (descriptor == -1) throw GSimpleException(GExceptionCode::kCouldNotLock);
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        throw GSimpleException(GExceptionCode::kCouldNotLock);
    }

    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    ForgetParentRecords(registry);
    const Key key(status.st_dev, status.st_ino);
    std::shared_ptr<FileRecord> file;
    auto found = registry.files.find(key);
    if (found != registry.files.end()) file = found->second.lock();

    if (!file) {
        // Nothing of this process holds the file: the new descriptor can be
        // closed again freely if the lock is refused.
        bool got;
        try {
            got = SetLock(descriptor, mode == kExclusive ? F_WRLCK : F_RDLCK);
        } catch (...) {
            ::close(descriptor);
            throw;
        }
        if (!got) {
            ::close(descriptor);
            return false;
        }
        file = std::make_shared<FileRecord>();
        file->owner = registry.owner;
        file->descriptor = descriptor;
        file->device = status.st_dev;
        file->inode = status.st_ino;
        registry.files[key] = file;
    } else {
        file->parked.push_back(descriptor);
        if (mode == kExclusive && file->writers == 0 && !SetLock(file->descriptor, F_WRLCK)) {
            // Another process shares the file: no upgrade yet.
            return false;
        }
    }
    if (mode == kExclusive) {
        ++file->writers;
    } else {
        ++file->readers;
    }
    record = std::move(file);
    state = mode;
    return true;
}

void PMacLockFileImp::Unlock() {
    if (state == kUnlocked) return;
    std::shared_ptr<FileRecord> file = std::move(record);
    const int32_t held = state;
    state = kUnlocked;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    if (file->owner != ::getpid()) {
        // Made by the parent of this forked process: it holds nothing here.
        return;
    }
    if (held == kExclusive) {
        --file->writers;
    } else {
        --file->readers;
    }
    if (file->writers + file->readers == 0) {
        // The record's descriptors close with it, which would let the lock
        // go as well; the explicit unlock comes first so that a failure shows.
        registry.files.erase(Key(file->device, file->inode));
        SetLock(file->descriptor, F_UNLCK);
    } else if (file->writers == 0 && held == kExclusive) {
        // Readers of this process remain: keep the file shared.
        SetLock(file->descriptor, F_RDLCK);
    }
}
