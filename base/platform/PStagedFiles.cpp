#include "base/platform/PStagedFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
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
    std::string host;
};

constexpr size_t kHostDigits = 8;

// The machine's name and this process's pid namespace as eight hex digits
// (FNV-1a), so that a folder shared between machines or containers of the
// same user keeps another one's files: process ids and starts tell processes
// apart within one pid namespace only, and containers often share the host's
// name.
std::string MachineDigits() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    char space[64] = {};
    if (::readlink("/proc/self/ns/pid", space, sizeof space - 1) < 0) space[0] = '\0';
    uint32_t hash = 2166136261u;
    const char* const texts[] = {name, space};
    for (const char* text : texts)
        for (const char* c = text; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    char digits[kHostDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
    return digits;
}

// This process's tag; a start of 0 when /proc does not tell it.
Tag OwnTag() {
    Tag tag;
    tag.id = ::getpid();
    PProcessRecord record;
    if (PProcessTable::Read(static_cast<int32_t>(tag.id), record)) tag.start = record.startTicks;
    tag.host = MachineDigits();
    return tag;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Reads decimal digits at text[at], moving at past them; false when there
// are none or they overflow.
bool ReadNumber(const std::string& text, size_t& at, uint64_t& number) {
    const char* const end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data() + at, end, number);
    if (read.ec != std::errc()) return false;
    at = static_cast<size_t>(read.ptr - text.data());
    return true;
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
        if (!ReadNumber(name, at, start) || at >= name.size() || name[at++] != '-') continue;
        if (name.size() - at <= kHostDigits || name[at + kHostDigits] != '_') continue;
        const std::string host = name.substr(at, kHostDigits);
        bool hex = true;
        for (char c : host) hex = hex && IsHexDigit(c);
        if (!hex) continue;
        at += kHostDigits + 1;
        if (at == name.size() || id == 0 || id > INT32_MAX) continue;
        bool unique = true;
        for (size_t i = at; i < name.size() && unique; ++i) unique = IsLetterOrDigit(name[i]);
        if (!unique) continue;
        tag.id = static_cast<int64_t>(id);
        tag.start = start;
        tag.host = host;
        return true;
    }
    return false;
}

// Whether the process of the tag is gone: no process has its id, or the one
// that has it started at another time. A start that cannot be read counts as
// the same; a tag of another machine or pid namespace is never gone here.
bool IsGone(const Tag& tag) {
    if (tag.host != MachineDigits()) return false;
    PProcessRecord record;
    if (!PProcessTable::Read(static_cast<int32_t>(tag.id), record))
        return ::kill(static_cast<pid_t>(tag.id), 0) != 0 && errno == ESRCH;
    return tag.start != 0 && record.startTicks != 0 && record.startTicks != tag.start;
}

}  // namespace

namespace PStagedFiles {

std::string NameStart(const char* prefix) {
    const Tag tag = OwnTag();
    return std::string(prefix) + std::to_string(tag.id) + '-' + std::to_string(tag.start) + '-' + tag.host +
           '_';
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
