#include "base/core/GProcessInfo.h"

#include <atomic>

namespace {
std::atomic<GProcessInfo*> gInstance{nullptr};
}

GProcessInfo::~GProcessInfo() = default;

void GProcessInfo::SetInstance(GProcessInfo* info) {
    GProcessInfo* old = gInstance.exchange(info);
    if (old != info) delete old;
}

GProcessInfo* GProcessInfo::GetInstance() { return gInstance.load(); }
