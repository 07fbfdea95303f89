#include "base/core/GSystemInfo.h"

#include <atomic>

namespace {
std::atomic<GSystemInfo*> gInstance{nullptr};
}

GSystemInfo::~GSystemInfo() = default;

void GSystemInfo::SetInstance(GSystemInfo* info) {
    GSystemInfo* old = gInstance.exchange(info);
    if (old != info) delete old;
}

GSystemInfo* GSystemInfo::GetInstance() { return gInstance.load(); }
