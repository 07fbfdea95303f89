#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/objects/GAObject.h"

class GOCloneStrategy;
class GOContent;
class GOPropertiesResource;

// An inline dictionary (as the content parser makes them), and a dictionary
// of the document (read from or stored in the file).
bool GOIsInlineDict(const GAObject& object);
bool GOIsDocumentDict(const GAObject& object);

// One open marked-content sequence around content objects: its tag, and
// either a named property list (a Properties resource) or an inline one.
class GOMarkedContentProperty : public GRefCount, public GFastAllocatable {
public:
    // BDC with a named property list.
    GOMarkedContentProperty(const GBuffer& tag, GOPropertiesResource* resource);
    // BDC with a property-list object (see SetPropertyList).
    GOMarkedContentProperty(const GBuffer& tag, const GAObject& list);
    // BMC.
    explicit GOMarkedContentProperty(const GBuffer& tag);
    ~GOMarkedContentProperty() override;

    virtual const GBuffer& GetTag() const { return tag; }
    virtual bool HasProperties() const;
    // The resource's dictionary, else the inline list, else the null object.
    virtual GAObject GetPropertyList() const;
    virtual GOPropertiesResource* GetResource() const;
    // An in-memory dictionary becomes the inline list; a dictionary of the
    // document becomes its Properties resource; anything else clears both.
    virtual void SetPropertyList(const GAObject& list);
    // Stores resource (or null) and drops the inline list.
    virtual void SetResource(GOPropertiesResource* resource);

    bool IsEqual(const GOMarkedContentProperty& other) const;
    // The property a copy through strategy uses: this one when nothing
    // changes, else a new one.
    static GRef<GOMarkedContentProperty> Clone(GOMarkedContentProperty* property, GOCloneStrategy* strategy);

private:
    GBuffer tag;
    GRef<GOPropertiesResource> resource;
    GAObject inlineList;
};

using GOMarkedContentProperties = GArray<GRef<GOMarkedContentProperty>>;

// The open sequences around content objects, outermost first; objects made
// inside the same sequences share one state.
class GOMarkedContentState : public GRefCount, public GFastAllocatable {
public:
    GOMarkedContentState() = default;
    // Takes over the properties (properties is left empty).
    explicit GOMarkedContentState(GOMarkedContentProperties&& properties);
    // Shares each property of properties.
    explicit GOMarkedContentState(const GOMarkedContentProperties& properties);
    ~GOMarkedContentState() override;

    virtual GRef<GOMarkedContentState> Clone(GOCloneStrategy* strategy) const;

    const GOMarkedContentProperties& GetProperties() const { return properties; }
    // Releases the current properties and takes over those of list.
    void SetProperties(GOMarkedContentProperties& list);
    // Adds the innermost sequence.
    void AppendProperty(GOMarkedContentProperty* property);

private:
    GOMarkedContentProperties properties;
};

// The marked-content and compatibility part of a content object.
class GOMarkable {
public:
    GOMarkable();
    // Shares other's state.
    GOMarkable(const GOMarkable& other) = default;
    // Clones other's state through strategy.
    GOMarkable(const GOMarkable& other, GOCloneStrategy* strategy);
    GOMarkable& operator=(const GOMarkable&) = delete;
    virtual ~GOMarkable();

    virtual const GOMarkedContentProperties& GetMarkedContentProperties() const;
    // Takes over the contents of properties (copy on write of a shared
    // state), then notifies the content.
    virtual void SetMarkedContentProperties(GOMarkedContentProperties& properties);
    virtual GRef<GOMarkedContentState> GetMarkedContentState() const { return state; }
    // Shares state (null keeps the current one), then notifies the content.
    virtual void SetMarkedContentState(const GRef<GOMarkedContentState>& state);
    virtual void SetCompatibilityLevel(int32_t level);
    virtual int32_t GetCompatibilityLevel() const { return compatibilityLevel; }
    virtual GOContent* GetContent() const = 0;

protected:
    void NotifyContentModified();

private:
    GRef<GOMarkedContentState> state;
    int32_t compatibilityLevel = 0;
};
