#include "pdf/content/GOMark.h"

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResource.h"

GOMark::GOMark(const GBuffer& tag, GOPropertiesResource* resource, int32_t sequence)
    : tag(tag), hasProperties(resource != nullptr), resource(resource), sequence(sequence) {}

GOMark::GOMark(const GBuffer& tag, const GAObject& list, int32_t sequence)
    : tag(tag), hasProperties(true), sequence(sequence) {
    SetPropertyList(list);
}

GOMark::GOMark(const GBuffer& tag, int32_t sequence) : tag(tag), sequence(sequence) {}

GOMark::GOMark(const GOMark& other, GOCloneStrategy* strategy)
    : GOContentObject(other, strategy),
      tag(other.tag),
      hasProperties(other.hasProperties),
      resource(other.resource),
      inlineList(other.inlineList),
      sequence(other.sequence) {
    if (strategy == nullptr) return;
    if (resource) resource.Reset(static_cast<GOPropertiesResource*>(strategy->MapResource(resource.Get())));
    if (inlineList.IsValid() && inlineList.GetType() != kGANullType) strategy->CloneObject(inlineList, false);
}

GOMark::~GOMark() = default;

const GOObjectKindSet& GOMark::GetKindSet() const {
    static const GOObjectKindSet kinds = GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kMark);
    return kinds;
}

GOObject* GOMark::Clone(GOCloneStrategy* strategy) { return new GOMark(*this, strategy); }

void GOMark::Accept(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (resource) {
        GRef<GOPropertiesResource> old = resource;
        GRef<GOResource> replacement = strategy->ReplaceResource(old.Get(), visitor, IsSelected());
        if (replacement) {
            SetResource(static_cast<GOPropertiesResource*>(replacement.Get()));
            strategy->SetModified();
            NotifyChanged();
        }
    }
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

GAObject GOMark::GetPropertyList() const {
    if (resource) return resource->GetObject();
    return inlineList;
}

void GOMark::SetPropertyList(const GAObject& list) {
    if (GOIsInlineDict(list)) {
        inlineList = list;
        resource = nullptr;
        hasProperties = true;
    } else if (GOIsDocumentDict(list)) {
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        SetResource(factory != nullptr ? factory->GetPropertiesResource(GADict(list)).Get()
                                       : GMakeRef<GOPropertiesResource>(GADict(list)).Get());
    } else {
        SetResource(nullptr);
    }
    NotifyChanged();
}

void GOMark::SetResource(GOPropertiesResource* value) {
    resource.Reset(value);
    inlineList.Reset();
    hasProperties = value != nullptr;
}
