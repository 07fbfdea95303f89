#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/objects/GAObject.h"

class GOPropertiesResource;

// A marked-content point (MP, DP), or a sequence that encloses no object
// (BMC or BDC directly closed by EMC), as an object of the content.
class GOMark : public GOContentObject {
public:
    // With a named property list (null: none).
    GOMark(const GBuffer& tag, GOPropertiesResource* resource, int32_t sequence);
    // With a property-list object (see SetPropertyList).
    GOMark(const GBuffer& tag, const GAObject& list, int32_t sequence);
    GOMark(const GBuffer& tag, int32_t sequence);
    GOMark(const GOMark& other, GOCloneStrategy* strategy);
    ~GOMark() override;
    GOMark& operator=(const GOMark&) = delete;

    // {object, content object, mark}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // A selected mark's resource may be replaced by the visitor's strategy;
    // then the visitor's mark operation, whose GException goes to the
    // visitor's exception handler.
    void Accept(GOVisitor* visitor) override;

    virtual bool HasProperties() const { return hasProperties; }
    virtual const GBuffer& GetTag() const { return tag; }
    // The resource's dictionary, else the inline list, else the null object.
    virtual GAObject GetPropertyList() const;
    virtual GOPropertiesResource* GetResource() { return resource.Get(); }
    virtual const GOPropertiesResource* GetResource() const { return resource.Get(); }
    // As for a marked-content property; then the content is notified.
    virtual void SetPropertyList(const GAObject& list);
    // Stores resource (null clears the properties); does not notify.
    virtual void SetResource(GOPropertiesResource* resource);

    // Non-zero for a sequence, 0 for a point.
    int32_t IsSequence() const { return sequence; }

private:
    GBuffer tag;
    bool hasProperties = false;
    GRef<GOPropertiesResource> resource;
    GAObject inlineList;
    int32_t sequence = 0;
};
