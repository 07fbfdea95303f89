#include "certification/workflow/GpwHostIdentity.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/io/GEncoding.h"
#include "base/platform/PMacXSystemInfo.h"

namespace {

bool PlatformLoginName(GString& name) { return PMacXSystemInfo::GetLoginName(name); }
bool PlatformHostName(GString& name) { return PMacXSystemInfo::GetHostName(name); }
bool PlatformMacAddresses(GArray<GString>& addresses) { return PMacXSystemInfo::GetMACAddresses(addresses); }

const GpwHostIdentity::Source kPlatform = {PlatformLoginName, PlatformHostName, PlatformMacAddresses};

const GpwHostIdentity::Source* gSource = &kPlatform;
std::unique_ptr<GpwHostIdentity> gRecord;

GString UTF8Text(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return GString(bytes, GEncoding::GetUTF8(), true);
}

}  // namespace

void GpwHostIdentity::Initialize() {}

const GpwHostIdentity* GpwHostIdentity::Get() {
    if (gRecord) return gRecord.get();
    // The record stands before it is filled: a failure part way keeps what
    // was filled, and later calls do not ask again.
    gRecord = std::make_unique<GpwHostIdentity>();
    GpwHostIdentity& record = *gRecord;
    GString scratch;
    gSource->loginName(scratch);
    record.logonName = UTF8Text(scratch);
    scratch = GString();
    gSource->hostName(scratch);
    record.networkName = UTF8Text(scratch);
    GArray<GString> addresses;
    if (gSource->macAddresses(addresses)) {
        for (const GString& entry : addresses) {
            const GBuffer bytes = entry.ToBuffer(GEncoding::GetASCII());
            if (bytes.GetLength() >= 18 && bytes.GetData()[17] == 'N') {
                record.macAddress = GString(GBuffer(bytes.GetData(), 17), GEncoding::GetASCII(), true);
                break;
            }
        }
    }
    return gRecord.get();
}

void GpwHostIdentity::Release() { gRecord.reset(); }

void GpwHostIdentity::SetSource(const Source* source) { gSource = source ? source : &kPlatform; }
