#include "base/core/GUserMessage.h"

#include <atomic>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

namespace {

std::atomic<GUserMessage*> gInstance{nullptr};
std::atomic<bool> gNoneInstalled{true};

}  // namespace

int32_t GUserMessage::Request1(const GString&, const GString&) { return 1; }
void GUserMessage::Request2(const GString&, const GString&) {}
void GUserMessage::ShowError(const GString&, const GString&) {}
int32_t GUserMessage::Request4(const GString&, const GString&) { return 1; }
int32_t GUserMessage::Request5(const GString&, const GString&) { return 1; }
int32_t GUserMessage::Request6(const GString&, const GString&) { return 1; }
int32_t GUserMessage::Request7(const GString&, const GString&) { return 1; }

int32_t GUserMessage::Request8(int32_t, int32_t, GArray<GPathName>& paths) {
    paths.SetSize(0);
    return 1;
}

int32_t GUserMessage::Request9(int32_t, int32_t, GArray<GPathName>& paths) {
    paths.SetSize(0);
    return 1;
}

int32_t GUserMessage::Request10(const GString&, const GString&) { return 0; }
int32_t GUserMessage::Request11(const GString&, const GString&) { return 0; }
int32_t GUserMessage::Request12(const GString&, const GString&) { return 0; }

int32_t GUserMessage::Request13(int32_t, int32_t, GBuffer& bytes) {
    bytes.Assign(nullptr, 0);
    return 0;
}

int32_t GUserMessage::Request14(int32_t, int32_t, GString& text) {
    text.Clear();
    return 0;
}

GUserMessage::~GUserMessage() = default;

GUserMessage* GUserMessage::GetInstance() {
    GUserMessage* current = gInstance.load();
    if (current) return current;
    // Two first uses at once install one default; the other is dropped.
    GUserMessage* made = new GUserMessage();
    if (gInstance.compare_exchange_strong(current, made)) return made;
    delete made;
    return current;
}

void GUserMessage::SetInstance(GUserMessage* object) {
    GUserMessage* old = gInstance.exchange(object);
    gNoneInstalled.store(object == nullptr);
    if (old != object) delete old;
}

bool GUserMessage::IsNoneInstalled() { return gNoneInstalled.load(); }
