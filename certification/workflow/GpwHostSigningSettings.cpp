#include "certification/workflow/GpwHostSigningSettings.h"

#include <mutex>

#include "base/core/GSecretBuffer.h"
#include "base/crypto/GSecureRandom.h"

namespace {

// The process's one set of host credentials. Hosts write it at any time,
// from any thread, so every read and write holds its lock.
struct Slot {
    std::mutex lock;
    GPathName folder;
    GString fileNames[2];
    GBuffer maskedPassword;
    GBuffer pad;
    GTrustStore trust;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

// Both buffers of one length; the result is the byte-wise exclusive or.
GBuffer Masked(const GBuffer& data, const GBuffer& pad) {
    GBuffer out(data);
    if (out.GetLength() == 0) return out;
    char* bytes = out.GetWritableData();
    const char* mask = pad.GetData();
    for (int i = 0; i < out.GetLength(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ mask[i]);
    return out;
}

void ClearLocked(Slot& slot) {
    GWipeBuffer(slot.maskedPassword);
    GWipeBuffer(slot.pad);
    slot.folder = GPathName();
    slot.fileNames[0] = GString();
    slot.fileNames[1] = GString();
    slot.trust = GTrustStore();
}

}  // namespace

void GpwHostSigningSettings::Set(Values& values) {
    GBuffer pad;
    if (values.password.GetLength() > 0) {
        pad = GBuffer(values.password);
        GSecureRandom::Fill(pad.GetWritableData(), pad.GetLength());
    }
    GBuffer masked = Masked(values.password, pad);
    GWipeBuffer(values.password);
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    ClearLocked(slot);
    slot.folder = values.folder;
    slot.fileNames[0] = values.fileNames[0];
    slot.fileNames[1] = values.fileNames[1];
    slot.maskedPassword = std::move(masked);
    slot.pad = std::move(pad);
    slot.trust = values.trust;
}

void GpwHostSigningSettings::Reset() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    ClearLocked(slot);
}

GPathName GpwHostSigningSettings::GetKeyFile(int index) {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    const GString& name = slot.fileNames[index == 1 ? 1 : 0];
    if (slot.folder.IsEmpty() || name.IsEmpty()) return GPathName();
    return GPathName(slot.folder, GPathName(name));
}

GBuffer GpwHostSigningSettings::GetPassword() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    return Masked(slot.maskedPassword, slot.pad);
}

GTrustStore GpwHostSigningSettings::GetTrust() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    return slot.trust;
}
