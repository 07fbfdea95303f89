#include "base/platform/PStagedFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/platform/PProcessTable.h"
#include "base/platform/PUNIXSafeSave.h"

namespace PStagedFiles {

const char* const kSaveCopy = ".gs";
const char* const kUpdate = ".Orv_Update_";
const char* const kTempUpdate = "Orv_Update_";
const char* const kXRefUpdate = "Orv_xRefUpdate_";
const char* const kNewDocument = "Orv_NewDoc_";
const char* const kLinearizedSave = "Orv_SavingLinearized_";

}  // namespace PStagedFiles

namespace {

const char* const kPrefixes[] = {PStagedFiles::kSaveCopy,    PStagedFiles::kUpdate,
                                 PStagedFiles::kTempUpdate,  PStagedFiles::kXRefUpdate,
                                 PStagedFiles::kNewDocument, PStagedFiles::kLinearizedSave};

struct Tag {
    int64_t id = 0;
    uint64_t start = 0;
};

// This process's tag; a start of 0 when /proc does not tell it.
Tag OwnTag() {
    Tag tag;
    tag.id = ::getpid();
    PProcessRecord record;
    if (PProcessTable::Read(static_cast<int32_t>(tag.id), record)) tag.start = record.startTicks;
    return tag;
}

// Reads decimal digits at text[at], moving at past them; false when there
// are none or they overflow.
bool ReadNumber(const std::string& text, size_t& at, uint64_t& number) {
    const size_t first = at;
    number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        if (number > (UINT64_MAX - digit) / 10) return false;
        number = number * 10 + digit;
    }
    return at > first;
}

bool IsLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The tag of a staged name; false when name is none.
bool ParseName(const std::string& name, Tag& tag) {
    for (const char* prefix : kPrefixes) {
        const size_t length = std::strlen(prefix);
        if (name.compare(0, length, prefix) != 0) continue;
        size_t at = length;
        uint64_t id = 0;
        uint64_t start = 0;
        if (!ReadNumber(name, at, id) || at >= name.size() || name[at++] != '-') continue;
        if (!ReadNumber(name, at, start) || at >= name.size() || name[at++] != '_') continue;
        if (at == name.size() || id == 0 || id > INT32_MAX) continue;
        bool unique = true;
        for (size_t i = at; i < name.size() && unique; ++i) unique = IsLetterOrDigit(name[i]);
        if (!unique) continue;
        tag.id = static_cast<int64_t>(id);
        tag.start = start;
        return true;
    }
    return false;
}

// Whether the process of the tag is gone: no process has its id, or the one
// that has it started at another time. A start that cannot be read counts as
// the same.
bool IsGone(const Tag& tag) {
    PProcessRecord record;
    if (!PProcessTable::Read(static_cast<int32_t>(tag.id), record))
        return ::kill(static_cast<pid_t>(tag.id), 0) != 0 && errno == ESRCH;
    return tag.start != 0 && record.startTicks != 0 && record.startTicks != tag.start;
}

}  // namespace

namespace PStagedFiles {

std::string NameStart(const char* prefix) {
    const Tag tag = OwnTag();
    return std::string(prefix) + std::to_string(tag.id) + '-' + std::to_string(tag.start) + '_';
}

bool IsLeftover(const std::string& name) {
    Tag tag;
    return ParseName(name, tag) && IsGone(tag);
}

void Sweep(const std::string& nativeFolder) {
    const int folder = ::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (folder < 0) return;
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    const uid_t self = ::geteuid();
    const std::string base = nativeFolder == "/" ? std::string() : nativeFolder;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && name[0] != 'O') continue;
        if (PUNIXSafeSave::IsAppendJournal(name)) {
            PUNIXSafeSave::UndoInterruptedAppend(base + '/' + name);
            continue;
        }
        if (!IsLeftover(name)) continue;
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != self) continue;
        ::unlinkat(folder, name.c_str(), 0);
    }
    ::closedir(listing);
}

}  // namespace PStagedFiles
