#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GPoint.h"
#include "base/core/GRef.h"
#include "pdf/content/GOElement.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOImageInterface.h"

class GOColorNValue;
class GOColor;
class GOColorSpaceResource;
class GOResource;
class GOShadingResource;
class GOXObjectResource;

// The use of an XObject (Do) over its resource: an image, a PostScript
// XObject or another kind; a form's placement builds on it. An image fills
// the unit square of its matrix.
class GOXObject : public GOElement {
public:
    GOXObject(GOXObjectResource* resource, const GOGraphicState& state);
    // With fresh parts of the graphic state.
    explicit GOXObject(GOXObjectResource* resource);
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
    // Takes value in place of the resource and tells the content.
    void SetResource(GOXObjectResource* value);

protected:
    GOXObject(const GOXObject& other, GOCloneStrategy* strategy);
    // The element part copied through strategy, over value.
    GOXObject(const GOXObject& other, GOCloneStrategy* strategy, GOXObjectResource* value);
    // Takes value in place of the resource; nobody told.
    void ReplaceResource(GOXObjectResource* value);

private:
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
// by the filters the dictionary names. As an image it answers what the
// dictionary says; new data are written with the abbreviated keys.
class GOInlineImage : public GOImageInterface, public GOElement {
public:
    // An empty inline dictionary of doc.
    explicit GOInlineImage(const GADoc& doc);
    ~GOInlineImage() override;

    // {..., element, inline image, image interface}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    void Accept(GOVisitor* visitor) override;
    // Offers the colour space to the visitor's strategy; a replacement is
    // written into the dictionary when the image is selected.
    void ProcessResources(GOVisitor* visitor) override;
    // The unit square under the matrix.
    void GetBounds(GRect& out, int32_t space) const override;
    bool HitTest(const GQuad& quad) const override;

    GADict& GetDictionary() { return dict; }
    const GADict& GetDictionary() const { return dict; }
    const GBuffer& GetData() const { return data; }
    // IM (or ImageMask) true.
    bool IsImageMask() const override;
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

    // The image operations. A failure of the dictionary or of the filters
    // raises the image codes: 1116000 size, 1116001 colour space, 1116017
    // bits.
    std::unique_ptr<GInStream> GetDataStream(bool convert) override;
    std::unique_ptr<GInStream> GetRawStream() override;
    void SetData(GInStream& data, const GArray<GAFilter>& filters, int32_t width, int32_t height,
                 int32_t components, int32_t bits, bool encoded, bool dropDecode) override;
    void SetDataAndColorSpace(GInStream& data, const GArray<GAFilter>& filters, int32_t width, int32_t height,
                              int32_t components, int32_t bits, GOColorSpaceResource* space, bool encoded,
                              bool dropDecode) override;
    int64_t GetPackedSize() const override;
    int32_t GetBitsPerComponent() const override;
    // The CS entry with its abbreviations; a name that is no device family
    // is looked up in the resources of the content holding the image.
    GOColorSpaceResource* GetColorSpace() const override;
    const GOColor& GetStencilColor() const override;
    // Device spaces and direct arrays are written as they are, others
    // under their name in the content's resources (1116002 without them).
    void SetColorSpace(GOColorSpaceResource* space) override;
    void SetStencilColor(const GOColor& color) override;
    void CopyToGraphicState(GOGraphicState& state) const override;
    void SetGraphicState(const GOGraphicState& state) override;
    void SetImageMask(bool on) override;
    bool IsColorSpaceFromJPX() const override { return false; }
    bool GetDecode(GArray<double>& out) const override;
    void SetDecode(const GArray<double>& decode) override;
    bool GetInterpolate() const override;
    void SetInterpolate(bool on) override;
    void SetMatrix(const GMatrix& matrix) override { GOElement::SetMatrix(matrix); }
    GMatrix GetMatrix() const override { return GOElement::GetMatrix(); }
    void GetFilters(GArray<GAFilter>& out) const override;
    int64_t GetStreamLength() const override { return data.GetLength(); }
    GOElement* GetElement() override { return this; }

private:
    GOInlineImage(const GOInlineImage& other, GOCloneStrategy* strategy);
    // At least need bytes decoded from bytes.
    bool DecodesTo(const GBuffer& bytes, int64_t need) const;
    // The entry under either key; a null object when neither is there.
    GAObject Get(const char* shortKey, const char* longKey) const;
    // Writes value under the short key, removing the long one.
    void Put(const char* shortKey, const char* longKey, const GAObject& value);
    void Drop(const char* shortKey, const char* longKey);
    // The colour space's object as the dictionary can hold it.
    GAObject SpaceEntry(GOColorSpaceResource* space);

    GADict dict;
    GBuffer data;
    // Never null.
    std::unique_ptr<GOColor> stencil;
    // What GetColorSpace answered last, held for the caller.
    mutable GRef<GOColorSpaceResource> space;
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
