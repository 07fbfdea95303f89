#include "base/platform/PExitRemovals.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Listing {
    pid_t owner;
    int count;
};

// Made on first use and never destroyed: the handler runs among the static
// destructors, and owners destroyed after it still ask.
struct List {
    std::mutex mutex;
    std::unordered_map<std::string, Listing> files;
    bool installed = false;
};

List& TheList() {
    static List* list = new List();
    return *list;
}

void RemoveListedFiles() {
    List& list = TheList();
    std::lock_guard<std::mutex> lock(list.mutex);
    const pid_t self = ::getpid();
    for (auto it = list.files.begin(); it != list.files.end();) {
        if (it->second.owner == self) {
            ::unlink(it->first.c_str());
            it = list.files.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

namespace PExitRemovals {

void Add(const std::string& nativePath) {
    List& list = TheList();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (!list.installed) {
        if (std::atexit(RemoveListedFiles) != 0) throw std::bad_alloc();
        list.installed = true;
    }
    auto [it, added] = list.files.try_emplace(nativePath, Listing{::getpid(), 0});
    // A name listed by the process this one was forked from is this one's
    // now: the other process removed its file, or this one made it anew.
    if (added || it->second.owner != ::getpid()) it->second = Listing{::getpid(), 0};
    ++it->second.count;
}

bool Take(const std::string& nativePath) noexcept {
    List& list = TheList();
    std::lock_guard<std::mutex> lock(list.mutex);
    auto it = list.files.find(nativePath);
    if (it == list.files.end()) return false;
    if (--it->second.count == 0) list.files.erase(it);
    return true;
}

}  // namespace PExitRemovals
