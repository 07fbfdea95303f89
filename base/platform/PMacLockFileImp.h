#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GLockFile.h"
#include "base/io/GPathName.h"

// Lock files over classic POSIX record locks (fcntl F_SETLK on the whole
// file). Such a lock belongs to the process, not to a descriptor: it dies with
// the process, and threads of one process share it. Because closing any
// descriptor of a file drops every record lock the process holds on it, all
// holders of one file in this process go through one shared record that
// counts them, keeps every descriptor it was given open while a lock is held,
// and lets the system lock go only when the last holder unlocks. The open-file
// locks of the file streams are another kind and do not meet these.
class PMacLockFileImp : public GLockFileImp {
public:
    struct FileRecord;

    explicit PMacLockFileImp(const GPathName& path);
    // Unlocks quietly.
    ~PMacLockFileImp() override;

    // Creates the lock file (0600) when missing. A shared request while this
    // process holds the file exclusively, or any request the process already
    // holds, succeeds without asking the system; an exclusive request while
    // the process holds it shared asks to upgrade.
    bool Lock(int32_t mode) override;
    void Unlock() override;
    bool IsLocked(int32_t mode) const override { return state == mode; }
    const GPathName& GetPath() const override { return path; }

private:
    GPathName path;
    int32_t state;
    std::shared_ptr<FileRecord> record;
};
