#include "pdf/fontresources/GOFontFileManager.h"

#include <mutex>

namespace {

std::mutex lock;
int32_t users = 0;

}  // namespace

void GOFontFileManager::Initialize() {
    std::lock_guard<std::mutex> hold(lock);
    ++users;
}

void GOFontFileManager::Release() {
    std::lock_guard<std::mutex> hold(lock);
    if (users > 0) --users;
}

bool GOFontFileManager::Exists() {
    std::lock_guard<std::mutex> hold(lock);
    return users > 0;
}
