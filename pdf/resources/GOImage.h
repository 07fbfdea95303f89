#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOImageInterface.h"

class GOColor;
class GODocument;
class GOColorValue;
class GOImageResource;

// The placement of an image XObject (Do) over its shared resource. Reading
// forwards to the resource; every edit first makes the image stream
// private (copy-on-write), so other placements and other documents keep
// theirs. The placement adds what is its own: the colour a stencil mask is
// painted with and a colour space standing in for the image's own until it
// is written into the image.
class GOImage : public GOImageInterface, public GOXObject {
public:
    // A new image of document from data in space: encoded by filters, or
    // raw to be encoded by them. 1116000 for a size CheckSize refuses.
    GOImage(GODocument* document, int32_t width, int32_t height, int32_t bits, GInStream& data,
            GOColorSpaceResource* space, const GArray<GAFilter>& filters, bool raw);
    // A placement of resource; with state, its parts and, for a stencil
    // mask, its fill colour as the stencil colour.
    explicit GOImage(GOImageResource* resource);
    GOImage(GOImageResource* resource, const GOGraphicState& state);
    GOImage(const GOImage& other, GOCloneStrategy* strategy);
    ~GOImage() override;

    // {..., element, XObject, image, image interface}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The clip and soft mask, a replacement of the resource, the colour
    // spaces, then the visitor's image operation.
    void Accept(GOVisitor* visitor) override;
    void ProcessResources(GOVisitor* visitor) override;
    void GetBounds(GRect& out, int32_t space) const override;
    bool HitTest(const GQuad& quad) const override;

    std::unique_ptr<GInStream> GetDataStream(bool convert) override;
    std::unique_ptr<GInStream> GetRawStream() override;
    void SetData(GInStream& data, const GArray<GAFilter>& filters, int32_t width, int32_t height,
                 int32_t components, int32_t bits, bool encoded, bool dropDecode) override;
    void SetDataAndColorSpace(GInStream& data, const GArray<GAFilter>& filters, int32_t width, int32_t height,
                              int32_t components, int32_t bits, GOColorSpaceResource* space, bool encoded,
                              bool dropDecode) override;

    void GetSize(int32_t& width, int32_t& height) const override;
    int64_t GetPackedSize() const override;
    int32_t GetBitsPerComponent() const override;
    // A stencil mask's stencil colour space (1116001 without one), else the
    // replacement, else the resource's.
    GOColorSpaceResource* GetColorSpace() const override;
    // 1116001 without a colour space.
    const GOColor& GetStencilColor() const override;
    void SetColorSpace(GOColorSpaceResource* space) override;
    void SetStencilColor(const GOColor& color) override;
    void CopyToGraphicState(GOGraphicState& state) const override;
    void SetGraphicState(const GOGraphicState& state) override;
    bool IsImageMask() const override;
    void SetImageMask(bool on) override;
    bool IsColorSpaceFromJPX() const override;
    bool GetDecode(GArray<double>& out) const override;
    void SetDecode(const GArray<double>& decode) override;
    bool GetInterpolate() const override;
    void SetInterpolate(bool on) override;
    void SetMatrix(const GMatrix& matrix) override;
    GMatrix GetMatrix() const override;
    void GetFilters(GArray<GAFilter>& out) const override;
    int64_t GetStreamLength() const override;
    GOElement* GetElement() override { return this; }

    bool HasMask() const;
    void RemoveMasks();
    bool HasStencilMask() const;
    GRef<GOImageResource> GetStencilMask() const;
    // The mask's stream imported into this image's document.
    void SetStencilMask(GOImageResource* mask);
    bool HasColorKeyMask() const;
    bool GetColorKeyMask(GArray<int32_t>& out) const;
    GArray<int32_t> GetColorKeyMask() const;
    void SetColorKeyMask(const GArray<int32_t>& ranges);
    // DeviceGray without any mask.
    bool IsUnmaskedGray() const;
    bool HasSMask() const;
    GRef<GOImageResource> GetSMask() const;
    // The soft mask's stream imported into this image's document.
    void SetSMask(GOImageResource* mask);
    bool HasSMaskInData() const;
    // The image's Intent when it has one (changed there), else the
    // element's.
    void SetRenderingIntent(const GBuffer& name) override;
    GBuffer GetRenderingIntent() const override;
    GAObject GetOPI() const;
    void SetOPI(const GAObject& opi);
    void RemoveOPI();
    bool HasAlternates(bool forPrinting) const;
    GArray<GAStream> GetAlternates(bool forPrinting) const;
    // A copy of stream in this image's document joins the Alternates; the
    // caller's stream stays as it was.
    void AddAlternate(const GAStream& stream);
    void RemoveAlternates();
    GOImageResource* GetResource() const;
    // Sets both overprint flags; the stroke setter does nothing.
    void SetFillOverprint(bool on) override;
    void SetStrokeOverprint(bool) override {}
    // As the XObject does; a replacement space of another component count
    // is dropped.
    void SetResource(GOImageResource* value);
    // With a parent, a replacement space is written into the image.
    void SetParent(GOContent* content) override;

    // Null drops it; 1116002 for an object that is no colour space.
    void SetReplacementColorSpace(GOObject* space);
    GOColorSpaceResource* GetReplacementColorSpace() const { return replacement.Get(); }
    // Writes the replacement into the image; false without one.
    bool ApplyReplacementColorSpace();
    // The soft mask's Matte in the image's colour space; empty without a
    // soft mask or a Matte.
    GOColor& GetMatteColor(GOColor& out) const;
    // Writes the soft mask's Matte (the soft mask made private first);
    // false unless the image has a soft mask and color is a value of the
    // image's colour space.
    bool SetMatteColor(const GOColor& color);

private:
    enum MaskState : int32_t { kNotMask = 0, kUndetermined = 1, kMask = 2 };

    GOImageResource* Resource() const;
    // The copy-on-write step: the resource to change, bound to the element.
    GOImageResource& Prepare();
    // The edit pattern: prepare, change, notify.
    template <class Change>
    void Edit(bool mayChangeMask, Change&& change);
    // The common core of the data setters; the new resource.
    GOImageResource& ReplaceData(GInStream& data, const GArray<GAFilter>& filters, int32_t width,
                                 int32_t height, int32_t components, int32_t bits,
                                 GOColorSpaceResource* space, bool encoded, bool dropDecode);

    // Never null.
    std::unique_ptr<GOColor> stencil;
    GRef<GOColorSpaceResource> replacement;
    mutable int32_t maskState = kUndetermined;
};
