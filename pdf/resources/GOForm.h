#pragma once

#include <memory>

#include "base/core/GMatrix.h"
#include "base/core/GRef.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOElement.h"

class GOFormResource;
class GOGraphicState;

// The content of a form XObject use.
class GOFormContent : public GOContent {
public:
    using GOContent::GOContent;
    // {object, content, form content}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Entered on the traversal context; the visitor's strategy walks the
    // objects.
    void Accept(GOVisitor* visitor) override;

private:
    GOFormContent(const GOFormContent& source, GOCloneStrategy* strategy) : GOContent(source, strategy) {}
};

// The use of a form XObject in content (Do): an element over the form's
// resource, and the container of the form's content. The content stays
// empty until the content interpreter fills it.
class GOForm : public GOElement, public GOContainer {
public:
    // With the parts of state.
    GOForm(GOFormResource* resource, const GOGraphicState& state);
    explicit GOForm(GOFormResource* resource);
    GOForm(const GOForm& other, GOCloneStrategy* strategy);
    ~GOForm() override;

    // {object, container, content object, element, XObject, form}, for the
    // element and the container alike.
    const GOObjectKindSet& GetKindSet() const override;
    // The resource as the strategy maps it; a modified content as the
    // strategy clones it.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // On the traversal context as the current form: the clip, the soft mask,
    // the visitor's form operation and, when the strategy enters form
    // contents, the content; the visitor's exception handler decides on
    // their GExceptions.
    void Accept(GOVisitor* visitor) override;

    // The BBox under the form's Matrix and the use's matrix.
    void GetBounds(GRect& out, int32_t space) const override;
    bool HitTest(const GQuad& quad) const override;

    // The form's own content (the const form, from GOContentObject, is the
    // content that holds the form).
    using GOElement::GetContent;
    GOContent* GetContent() override;
    GOResourceManager* GetResourceManager() override { return nullptr; }
    void Process(GOVisitor* visitor) override;
    GMatrix GetContentMatrix() override { return GetFormMatrix(); }
    GMatrix GetPlacementMatrix() override { return GetMatrix(); }
    bool GetContentBBox(GRect& box) override;
    GOContainer* GetNestedContainer() override { return this; }

    GOFormResource* GetResource() const { return resource.Get(); }
    void SetResource(GOFormResource* value);
    // The resource's Matrix.
    GMatrix GetFormMatrix() const;

private:
    GRef<GOFormResource> resource;
    std::unique_ptr<GOFormContent> content;
};
