#include "pdf/content/GOSoftMaskDict.h"

#include <memory>
#include <utility>

#include "base/core/GName.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kS("S");
const GName kG("G");
const GName kBC("BC");
const GName kTR("TR");
const GBuffer kAlpha("Alpha");
const GBuffer kLuminosity("Luminosity");
const GBuffer kNormal("Normal");

// The form of a soft-mask content.
GOForm* FormOf(GOContent* content) {
    if (content == nullptr || content->GetCount() == 0) return nullptr;
    GOContentObject* first = content->GetObject(0);
    return first->GetKindSet().Contains(GOObjectKind::kForm) ? static_cast<GOForm*>(first) : nullptr;
}

}  // namespace

GOSoftMaskContent::GOSoftMaskContent(GOSoftMaskDict* owner) : GOContent(owner) {}

GOSoftMaskContent::~GOSoftMaskContent() = default;

const GOObjectKindSet& GOSoftMaskContent::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContent::GetKindSet() | GOObjectKindSet(GOObjectKind::kSoftMaskContent);
    return kinds;
}

GOObject* GOSoftMaskContent::Clone(GOCloneStrategy* strategy) {
    return new GOSoftMaskContent(*this, strategy);
}

void GOSoftMaskContent::Accept(GOVisitor* visitor) {
    GOTraversalScope entered(GOTraversalContext::PushContent(this));
    GOVisitGuarded(visitor, [&] { visitor->Visit(static_cast<GOContent&>(*this)); });
    visitor->GetProcessingStrategy()->ProcessContent(this, visitor);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(static_cast<GOContent&>(*this)); });
}

void GOSoftMaskContent::SetModified() {
    if (!IsChangeTrackingEnabled()) return;
    GOContent::SetModified();
    if (GOContent* user = GetEnclosingContent()) user->SetModified();
}

GOContent* GOSoftMaskContent::GetEnclosingContent() const {
    return GOTraversalContext::GetEnclosingContent(this);
}

GOSoftMaskDict::GOSoftMaskDict(const GADict& dict) : dict(dict) {}

GOSoftMaskDict::~GOSoftMaskDict() = default;

GOSoftMaskDict* GOSoftMaskDict::Clone(GOCloneStrategy* strategy) {
    GAObject copy = dict;
    if (strategy == nullptr || !strategy->CloneObject(copy, false)) return this;
    // Uncounted until the caller takes its reference.
    auto made = std::make_unique<GOSoftMaskDict>(GADict(copy));
    made->state = GOGraphicState(state, strategy);
    made->GOContainer::SetInheritedParameters(GetInheritedParameters());
    if (content) {
        made->content.reset(static_cast<GOSoftMaskContent*>(strategy->CloneContent(content.get())));
        if (made->content) made->content->SetContainer(made.get());
    }
    return made.release();
}

void GOSoftMaskDict::Process(GOVisitor* visitor) { GetContent()->Accept(visitor); }

GOContent* GOSoftMaskDict::GetContent() {
    if (content) return content.get();
    content = std::make_unique<GOSoftMaskContent>(this);
    content->DisableChangeTracking();
    try {
        auto form = std::make_unique<GOForm>(GetGroup(), state);
        form->GOContainer::SetInheritedParameters(GetInheritedParameters());
        content->Append(std::move(form));
        content->SetWriteBackEnabled(true);
    } catch (...) {
        content->EnableChangeTracking();
        throw;
    }
    content->EnableChangeTracking();
    return content.get();
}

bool GOSoftMaskDict::IsAlpha() const { return dict.GetName(kS).GetBytes() == kAlpha; }

void GOSoftMaskDict::SetAlpha(bool alpha) {
    const GADoc doc = dict.GetDoc();
    dict.Put(kS, GAName(doc, alpha ? kAlpha : kLuminosity, kGADirect));
}

GADict GOSoftMaskDict::GetGroupAttributes() { return GetGroup()->GetGroupAttributes(); }

void GOSoftMaskDict::SetGroupAttributes(const GADict& attributes) {
    // A copy of the form, which others may share, takes the attributes.
    GAObject stream = GetGroup()->GetObject();
    GAShallowCloneStrategy shallow;
    stream.Clone(shallow, stream.GetDoc());
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOFormResource> copy = factory != nullptr ? factory->GetFormResource(GAStream(stream))
                                                   : GMakeRef<GOFormResource>(GAStream(stream));
    copy->SetGroupAttributes(attributes);
    SetGroup(copy.Get());
}

void GOSoftMaskDict::GetBackdrop(std::vector<double>& values) const {
    values.clear();
    const GAObject backdrop = dict.Get(kBC);
    if (!backdrop.IsValid() || backdrop.GetType() != kGAArrayType) return;
    const GAArray array(backdrop);
    for (int32_t i = 0; i < array.GetCount(); ++i) values.push_back(array.GetNumber(i).GetValue());
}

void GOSoftMaskDict::SetBackdrop(const std::vector<double>& values) {
    if (values.empty()) {
        dict.Remove(kBC);
        return;
    }
    const GADoc doc = dict.GetDoc();
    GAArray array(doc, kGADirect);
    for (double value : values) array.Append(GANumber(doc, kGADirect, value));
    dict.Put(kBC, array);
}

GOFunction* GOSoftMaskDict::GetTransferFunction() {
    if (transfer) return transfer.Get();
    const GAObject value = dict.Get(kTR);
    if (!value.IsValid() || value.GetType() == kGANullType) return nullptr;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOFunction> function;
    try {
        function = factory != nullptr ? factory->GetFunction(value) : nullptr;
    } catch (const GAException&) {
        function = nullptr;
    }
    if (!function) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
    transfer = function;
    return transfer.Get();
}

void GOSoftMaskDict::SetTransferFunction(GOFunction* function) {
    transfer.Reset(function);
    if (function != nullptr)
        dict.Put(kTR, function->GetObject());
    else
        dict.Remove(kTR);
}

GOFormResource* GOSoftMaskDict::GetGroup() {
    if (group) return group.Get();
    const GAStream stream(dict.Get(kG));
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    group = factory != nullptr ? factory->GetFormResource(stream) : GMakeRef<GOFormResource>(stream);
    return group.Get();
}

void GOSoftMaskDict::SetGroup(GOFormResource* resource) {
    if (resource != nullptr) {
        if (GOForm* form = FormOf(content.get())) form->SetResource(resource);
    }
    group.Reset(resource);
    if (resource != nullptr) dict.Put(kG, resource->GetObject());
}

void GOSoftMaskDict::SetGraphicState(const GOGraphicState& given) {
    state = given;
    state.SetMatrix(GMatrix());
    state.SetClip(nullptr);
    GOTransparencyState& transparency = state.MakeTransparencyUnshared();
    transparency.SetBlendMode(kNormal);
    transparency.SetFillAlpha(1);
    transparency.SetStrokeAlpha(1);
    transparency.SetSoftMask(nullptr, GMatrix());
}

void GOSoftMaskDict::SetInheritedParameters(ParameterMask mask) {
    GOContainer::SetInheritedParameters(mask);
    if (GOForm* form = FormOf(content.get())) form->GOContainer::SetInheritedParameters(mask);
}
