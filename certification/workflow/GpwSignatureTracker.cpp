#include "certification/workflow/GpwSignatureTracker.h"

#include <array>

#include "base/core/GUserMessage.h"
#include "base/io/GLocalizedString.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectType.h"
#include "pdf/objects/GAString.h"

namespace {

namespace Sig = GODigSignatureSignal;

constexpr std::array<int32_t, 5> kConnected{Sig::kWillPrepare, Sig::kFieldCreated, Sig::kSigned,
                                            Sig::kSigningFailed, Sig::kFieldRemoved};

const GName kV("V");
const GName kContents("Contents");
const GName kRect("Rect");
const GName kF("F");
const GName kKids("Kids");

bool NumberIs(const GAObject& value, double wanted) {
    return value.IsValid() && value.GetType() == kGANumberType && GANumber(value).GetValue() == wanted;
}

// The widget of a field made for a signature placeholder: a rectangle all
// 0 or all -10, and flags 4 (print) only. The widget is the field itself or
// its first kid.
bool HasInvisibleWidget(const GADict& field) {
    GADict widget = field;
    if (!widget.Has(kRect)) {
        const GAObject kids = field.Get(kKids);
        if (!kids.IsValid() || kids.GetType() != kGAArrayType || GAArray(kids).GetCount() == 0) return false;
        const GAObject first = GAArray(kids).Get(0);
        if (!first.IsValid() || first.GetType() != kGADictType) return false;
        widget = GADict(first);
    }
    const GAObject rect = widget.Get(kRect);
    if (!rect.IsValid() || rect.GetType() != kGAArrayType || GAArray(rect).GetCount() != 4) return false;
    const GAArray corners(rect);
    const bool zero = NumberIs(corners.Get(0), 0);
    for (int32_t i = 0; i < 4; ++i)
        if (!NumberIs(corners.Get(i), zero ? 0 : -10)) return false;
    return NumberIs(widget.Get(kF), 4);
}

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
    if (!signatureSeen || !tracked.IsValid() || !HasInvisibleWidget(tracked)) return GADict();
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
