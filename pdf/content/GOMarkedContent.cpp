#include "pdf/content/GOMarkedContent.h"

#include <utility>

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResource.h"

namespace {

// The Properties resource of a document's dictionary; null without a factory.
GRef<GOPropertiesResource> ResourceOf(const GAObject& dict) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return GMakeRef<GOPropertiesResource>(GADict(dict));
    return factory->GetPropertiesResource(GADict(dict));
}

}  // namespace

bool GOIsInlineDict(const GAObject& object) {
    return object.IsValid() && object.GetType() == kGADictType && object.GetImp()->IsInline();
}

bool GOIsDocumentDict(const GAObject& object) {
    return object.IsValid() && object.GetType() == kGADictType && !object.GetImp()->IsInline();
}

GOMarkedContentProperty::GOMarkedContentProperty(const GBuffer& tag, GOPropertiesResource* resource)
    : tag(tag), resource(resource) {}

GOMarkedContentProperty::GOMarkedContentProperty(const GBuffer& tag, const GAObject& list) : tag(tag) {
    SetPropertyList(list);
}

GOMarkedContentProperty::GOMarkedContentProperty(const GBuffer& tag) : tag(tag) {}

GOMarkedContentProperty::~GOMarkedContentProperty() = default;

bool GOMarkedContentProperty::HasProperties() const {
    return resource || (inlineList.IsValid() && inlineList.GetType() != kGANullType);
}

GAObject GOMarkedContentProperty::GetPropertyList() const {
    if (resource) return resource->GetObject();
    return inlineList;
}

GOPropertiesResource* GOMarkedContentProperty::GetResource() const { return resource.Get(); }

void GOMarkedContentProperty::SetPropertyList(const GAObject& list) {
    if (GOIsInlineDict(list)) {
        inlineList = list;
        resource = nullptr;
    } else if (GOIsDocumentDict(list)) {
        SetResource(ResourceOf(list).Get());
    } else {
        SetResource(nullptr);
    }
}

void GOMarkedContentProperty::SetResource(GOPropertiesResource* value) {
    resource.Reset(value);
    inlineList.Reset();
}

bool GOMarkedContentProperty::IsEqual(const GOMarkedContentProperty& other) const {
    if (this == &other) return true;
    if (!(tag == other.tag)) return false;
    const bool mine = inlineList.IsValid() && inlineList.GetType() != kGANullType;
    const bool theirs = other.inlineList.IsValid() && other.inlineList.GetType() != kGANullType;
    if (mine && theirs) return inlineList.IsEqual(other.inlineList);
    if (mine || theirs) return false;
    return resource == other.resource;
}

GRef<GOMarkedContentProperty> GOMarkedContentProperty::Clone(GOMarkedContentProperty* property,
                                                             GOCloneStrategy* strategy) {
    GOPropertiesResource* mapped = property->resource.Get();
    if (strategy != nullptr && mapped != nullptr)
        mapped = static_cast<GOPropertiesResource*>(strategy->MapResource(mapped));
    if (mapped != property->resource.Get()) return GMakeRef<GOMarkedContentProperty>(property->tag, mapped);
    if (strategy != nullptr && property->inlineList.IsValid() &&
        property->inlineList.GetType() != kGANullType) {
        GAObject list = property->inlineList;
        if (strategy->CloneObject(list, false)) {
            GRef<GOMarkedContentProperty> copy = GMakeRef<GOMarkedContentProperty>(property->tag);
            copy->inlineList = list;
            return copy;
        }
    }
    return GRef<GOMarkedContentProperty>(property);
}

GOMarkedContentState::GOMarkedContentState(GOMarkedContentProperties&& list) : properties(std::move(list)) {}

GOMarkedContentState::GOMarkedContentState(const GOMarkedContentProperties& list) : properties(list) {}

GOMarkedContentState::~GOMarkedContentState() = default;

GRef<GOMarkedContentState> GOMarkedContentState::Clone(GOCloneStrategy* strategy) const {
    GRef<GOMarkedContentState> copy = GMakeRef<GOMarkedContentState>();
    for (const GRef<GOMarkedContentProperty>& source : properties) {
        GRef<GOMarkedContentProperty> cloned = GOMarkedContentProperty::Clone(source.Get(), strategy);
        const GAObject before = source->GetPropertyList();
        const GAObject after = cloned->GetPropertyList();
        if (before.IsValid() && after.IsValid() && before.IsSame(after) && cloned->IsEqual(*source))
            copy->properties.Append(source);
        else
            copy->properties.Append(cloned);
    }
    return copy;
}

void GOMarkedContentState::SetProperties(GOMarkedContentProperties& list) {
    GOMarkedContentProperties taken(std::move(list));
    properties = std::move(taken);
}

void GOMarkedContentState::AppendProperty(GOMarkedContentProperty* property) {
    properties.Append(GRef<GOMarkedContentProperty>(property));
}

GOMarkable::GOMarkable() : state(GMakeRef<GOMarkedContentState>()) {}

// A shallow copy shares the state, which a change copies first.
GOMarkable::GOMarkable(const GOMarkable& other, GOCloneStrategy* strategy)
    : state(strategy != nullptr && strategy->IsShallow() ? other.state : other.state->Clone(strategy)),
      compatibilityLevel(other.compatibilityLevel) {}

GOMarkable::~GOMarkable() = default;

const GOMarkedContentProperties& GOMarkable::GetMarkedContentProperties() const {
    return state->GetProperties();
}

void GOMarkable::SetMarkedContentProperties(GOMarkedContentProperties& list) {
    if (state->GetRefCount() > 1) {
        GRef<GOMarkedContentState> fresh = GMakeRef<GOMarkedContentState>();
        fresh->SetProperties(list);
        state = std::move(fresh);
    } else {
        state->SetProperties(list);
    }
    NotifyContentModified();
}

void GOMarkable::SetMarkedContentState(const GRef<GOMarkedContentState>& value) {
    if (value) state = value;
    NotifyContentModified();
}

void GOMarkable::SetCompatibilityLevel(int32_t level) {
    compatibilityLevel = level;
    NotifyContentModified();
}

void GOMarkable::NotifyContentModified() {
    if (GOContent* content = GetContent()) content->SetModified();
}
