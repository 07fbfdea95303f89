#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "pdf/objects/GAFilter.h"

class GInStream;
class GOCloneStrategy;
class GOColor;
class GOColorSpaceResource;
class GOElement;
class GOGraphicState;
class GOImageChainingFilter;
class GOObject;
class GOObjectKindSet;
class GOVisitor;
struct GQuad;

// An image as content shows it, a placed image XObject or an inline image:
// what the generator, the visitors and the sample chains read and change
// without knowing which. The operations that share a name with the content
// element's (Clone, Accept, GetBounds, HitTest, the graphic state and the
// matrix) are the element's own in an image that is an element too.
class GOImageInterface {
public:
    GOImageInterface() = default;
    GOImageInterface(const GOImageInterface&) = default;
    GOImageInterface& operator=(const GOImageInterface&) = delete;
    virtual ~GOImageInterface();

    virtual GOObject* Clone(GOCloneStrategy* strategy) = 0;
    virtual void Accept(GOVisitor* visitor) = 0;
    // The colour spaces of the image, as the visitor's strategy asks.
    virtual void ProcessResources(GOVisitor* visitor) = 0;
    virtual void GetBounds(GRect& out, int32_t space) const = 0;
    // {image interface}.
    virtual const GOObjectKindSet& GetKindSet() const;

    // The decoded samples; convert asks for them in the space GetColorSpace
    // answers (it matters for JPEG 2000 grey data).
    virtual std::unique_ptr<GInStream> GetDataStream(bool convert) = 0;
    // The samples as stored, still encoded.
    virtual std::unique_ptr<GInStream> GetRawStream() = 0;
    // New samples: data encoded by filters when encoded is set (else raw,
    // to be encoded by them); dropDecode removes Decode.
    virtual void SetData(GInStream& data, const GArray<GAFilter>& filters, int32_t width, int32_t height,
                         int32_t components, int32_t bits, bool encoded, bool dropDecode) = 0;
    virtual void SetDataAndColorSpace(GInStream& data, const GArray<GAFilter>& filters, int32_t width,
                                      int32_t height, int32_t components, int32_t bits,
                                      GOColorSpaceResource* space, bool encoded, bool dropDecode) = 0;
    // Runs the chain ending in last, whose source is still missing, over
    // the samples (or over the palette of an Indexed image) and stores what
    // it delivers; false when nothing changed.
    virtual bool ApplyFilter(std::unique_ptr<GOImageChainingFilter> last);

    // From GetPackedSize here.
    virtual void GetSize(int32_t& width, int32_t& height) const;
    // Width in the low 32 bits, height in the high 32 bits.
    virtual int64_t GetPackedSize() const = 0;
    virtual int32_t GetBitsPerComponent() const = 0;
    // GetDecodedSize over GetStreamLength here.
    virtual double GetCompressionRatio() const;
    // Not counted for the caller.
    virtual GOColorSpaceResource* GetColorSpace() const = 0;
    // The colour a stencil mask paints with.
    virtual const GOColor& GetStencilColor() const = 0;
    virtual void SetColorSpace(GOColorSpaceResource* space) = 0;
    virtual void SetStencilColor(const GOColor& color) = 0;
    // 1 for a stencil mask, else the colour space's count here.
    virtual int32_t GetComponentCount() const;
    virtual void CopyToGraphicState(GOGraphicState& state) const = 0;
    virtual void SetGraphicState(const GOGraphicState& state) = 0;
    // Whether the image's unit square under its matrix meets the quad.
    virtual bool HitTest(const GQuad& quad) const = 0;
    virtual bool IsImageMask() const = 0;
    virtual void SetImageMask(bool on) = 0;
    virtual bool IsColorSpaceFromJPX() const = 0;
    // The Decode array in use (the stored one, or the default); true when
    // one is stored.
    virtual bool GetDecode(GArray<double>& out) const = 0;
    virtual void SetDecode(const GArray<double>& decode) = 0;
    // [0 1] for a stencil mask; the component ranges of a uniform space;
    // [0 2^bits-1] for Indexed; empty for other spaces.
    virtual void GetDefaultDecode(GArray<double>& out) const;
    virtual bool GetInterpolate() const = 0;
    virtual void SetInterpolate(bool on) = 0;
    virtual void SetMatrix(const GMatrix& matrix) = 0;
    virtual GMatrix GetMatrix() const = 0;
    virtual void GetFilters(GArray<GAFilter>& out) const = 0;
    virtual int64_t GetStreamLength() const = 0;
    // Whole rows of packed samples times the height; at least 1.
    virtual int64_t GetDecodedSize() const;
    // 1 stencil mask, 2 one 1-bit component, 3 other grey, 4 the rest.
    virtual int32_t GetImageClass() const;
    virtual GOElement* GetElement() = 0;

    // Pixels per inch of the image as placed now.
    void GetEffectiveResolution(double& x, double& y) const;
    // Fits a filter list to new data of that geometry and space.
    static void PrepareFilters(GOImageInterface& image, GArray<GAFilter>& filters, int32_t width,
                               int32_t height, int32_t components, int32_t bits, GOColorSpaceResource* space);
};
