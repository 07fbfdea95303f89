#include "base/platform/PNetworkMounts.h"

#include <atomic>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/platform/PMacFileSystemImp.h"

namespace {

class Unavailable : public PNetworkMounts {
public:
    int32_t Mount(const GString&, const GString&, const GString&, GString& errorText) override {
        errorText = GString("Mounting network shares is not available on this system");
        return kNotAvailable;
    }
};

Unavailable defaultService;
std::atomic<PNetworkMounts*> installed{nullptr};

}  // namespace

PNetworkMounts::~PNetworkMounts() = default;

void PNetworkMounts::GetRemountURLs(GArray<GString>& urls) { PMacFileSystemImp::GetRemountURLs(urls); }

PNetworkMounts& PNetworkMounts::Get() {
    PNetworkMounts* service = installed.load(std::memory_order_acquire);
    return service ? *service : defaultService;
}

void PNetworkMounts::Install(PNetworkMounts* service) { installed.store(service, std::memory_order_release); }
