#include "certification/workflow/GpwSignatureTracker.h"

#include <array>

#include "base/core/GUserMessage.h"
#include "base/io/GLocalizedString.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/objects/GAString.h"

namespace {

namespace Sig = GODigSignatureSignal;

constexpr std::array<int32_t, 5> kConnected{Sig::kWillPrepare, Sig::kFieldCreated, Sig::kSigned,
                                            Sig::kSigningFailed, Sig::kFieldRemoved};

const GName kV("V");
const GName kContents("Contents");

class GpwSignatureErrorLogger : public GODocSignParams::ErrorLogger {
public:
    void ReportError(const GString& text) override {
        GLocalizedString detail(text.IsEmpty() ? 1201151 : 1201152);
        if (!text.IsEmpty()) detail.AddStringArgument(text);
        GUserMessage::GetInstance()->ShowError(GLocalizedString(1201150).GetText(), detail.GetText());
    }
};

}  // namespace

GpwSignatureTracker::GpwSignatureTracker(const GADoc& doc) : doc(doc) {
    for (const int32_t id : kConnected) Connect(id);
}

GpwSignatureTracker::~GpwSignatureTracker() {
    for (auto it = kConnected.rbegin(); it != kConnected.rend(); ++it) Disconnect(*it);
}

void GpwSignatureTracker::Receive(int32_t id, const GADocDigSignatureMessage& message) {
    if (!message.doc.IsValid() || !message.doc.IsSame(doc)) return;
    switch (id) {
        case Sig::kWillPrepare:
            signatureSeen = true;
            tracked = message.field;
            break;
        case Sig::kFieldCreated:
            if (signatureSeen && !tracked.IsValid()) tracked = message.field;
            break;
        case Sig::kFieldRemoved:
            if (tracked.IsValid() && message.field.IsValid() && tracked.IsSame(message.field)) Drop();
            break;
        case Sig::kSigned:
        case Sig::kSigningFailed:
            signatureSeen = false;
            auditSigningRequested = false;
            Drop();
            break;
        default:
            break;
    }
}

GADict GpwSignatureTracker::GetUnsignedSignatureField() const {
    if (!signatureSeen || !tracked.IsValid()) return GADict();
    const GAObject value = tracked.Get(kV);
    if (!value.IsValid() || value.GetType() != kGADictType) return GADict();
    const GAObject contents = GADict(value).Get(kContents);
    if (!contents.IsValid() || contents.GetType() != kGAStringType) return GADict();
    const GBuffer bytes = GAString(contents).GetBytes();
    for (int32_t i = 0; i < bytes.GetLength(); ++i)
        if (bytes.GetData()[i] != '0' && bytes.GetData()[i] != '\0') return GADict();
    return tracked;
}

std::shared_ptr<GODocSignParams::ErrorLogger> GpwMakeSignatureErrorLogger() {
    return std::make_shared<GpwSignatureErrorLogger>();
}
