#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GPoint.h"
#include "base/core/GRef.h"
#include "pdf/content/GOElement.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GOColorNValue;
class GOColorSpaceResource;
class GOResource;
class GOShadingResource;
class GOXObjectResource;

// The use of an XObject that is no form (Do): an image, a PostScript
// XObject or another kind, over its resource. An image fills the unit
// square of its matrix.
class GOXObject : public GOElement {
public:
    GOXObject(GOXObjectResource* resource, const GOGraphicState& state);
    ~GOXObject() override;

    // {..., element, XObject}, and image for an image.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's XObject operation; its GException goes to the visitor's
    // exception handler.
    void Accept(GOVisitor* visitor) override;
    // An image's unit square under the matrix; empty for other kinds.
    void GetBounds(GRect& out, int32_t space) const override;
    bool HitTest(const GQuad& quad) const override;
    GOXObjectResource* GetResource() const { return resource.Get(); }

private:
    GOXObject(const GOXObject& other, GOCloneStrategy* strategy);
    GRef<GOXObjectResource> resource;
};

// The painting of a shading over the clip (sh), over its resource.
class GOShading : public GOElement {
public:
    GOShading(GOShadingResource* resource, const GOGraphicState& state);
    ~GOShading() override;

    // {..., element, shading}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The clip and soft mask, the resource once per object (a recorded
    // replacement taken when selected), else the colour space, then the
    // visitor's shading operation; a GException goes to the visitor's
    // exception handler.
    void Accept(GOVisitor* visitor) override;
    // The shading's box through the matrix (and for spaces 1 and 2 the
    // traversal's matrix); an unbounded box is met with the clip's.
    void GetBounds(GRect& out, int32_t space) const override;
    // A shading fills whatever its bounds hold.
    bool HitTest(const GQuad& quad) const override;
    // The colour space's replacement step of Accept.
    void ProcessColorSpace(GOVisitor* visitor);
    GOShadingResource* GetResource() const { return resource.Get(); }
    GOShadingResource* GetShadingResource() const { return resource.Get(); }
    void SetShadingResource(GOShadingResource* value);
    // Through a resource prepared for change (a copy when the shading is
    // shared), which the element takes.
    bool SetColorSpace(GOColorSpaceResource* space);
    // The colour at a point of content space; a singular matrix leaves the
    // point as it is.
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) const;
    // Not counted; null without a resource.
    GOColorSpaceResource* GetColorSpace() const;

private:
    GOShading(const GOShading& other, GOCloneStrategy* strategy);
    GRef<GOShadingResource> resource;
};

// An inline image (BI ... ID ... EI): its dictionary with the keys as
// written (abbreviations included) and its data as written, still encoded
// by the filters the dictionary names.
class GOInlineImage : public GOElement {
public:
    // An empty inline dictionary of doc.
    explicit GOInlineImage(const GADoc& doc);
    ~GOInlineImage() override;

    // {..., element, inline image}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    void Accept(GOVisitor* visitor) override;
    // The unit square under the matrix.
    void GetBounds(GRect& out, int32_t space) const override;
    bool HitTest(const GQuad& quad) const override;

    GADict& GetDictionary() { return dict; }
    const GADict& GetDictionary() const { return dict; }
    const GBuffer& GetData() const { return data; }
    // IM (or ImageMask) true.
    bool IsImageMask() const;
    // Takes candidate as the data when it decodes to at least the bytes the
    // dimensions need; a candidate ending in a white-space byte is first
    // tried without it. False (nothing changed) otherwise, also when the
    // filters fail on it.
    bool SetData(const GBuffer& candidate);
    // Takes bytes as the data unchecked.
    void SetRawData(const GBuffer& bytes);
    // The bytes of decoded samples the dimensions need; -1 when the
    // dictionary does not tell (then any data are accepted).
    int64_t GetExpectedLength() const;
    // The samples: the data through the filters, at most the expected
    // length; false when a filter fails.
    bool GetDecodedData(GBuffer& out) const;

private:
    GOInlineImage(const GOInlineImage& other, GOCloneStrategy* strategy);
    // At least need bytes decoded from bytes.
    bool DecodesTo(const GBuffer& bytes, int64_t need) const;

    GADict dict;
    GBuffer data;
};

// A PostScript fragment of the PS operator.
class GOInlinePS : public GOContentObject {
public:
    explicit GOInlinePS(const GBuffer& bytes) : bytes(bytes) {}
    ~GOInlinePS() override;

    // {..., content object, inline PS}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    void Accept(GOVisitor* visitor) override;
    const GBuffer& GetBytes() const { return bytes; }

private:
    GOInlinePS(const GOInlinePS& other) = default;
    GBuffer bytes;
};
