#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOXObjectResource.h"

class GOColorSpaceResource;
class GOColorValue;
struct GJPXImageInfo;

// An image XObject as a typed view of its stream dictionary: size, depth,
// colour space (derived from the JPEG 2000 header when the dictionary has
// none), masks, Decode, Interpolate, Intent, Alternates, Matte and OPI.
// Object-layer failures come out as GOSimpleException with the code of the
// operation. The setters change the dictionary in place: the caller first
// prepares the resource for change.
class GOImageResource : public GOXObjectResource {
public:
    // GAExWrongObjectType when the object is not a stream.
    explicit GOImageResource(const GAObject& stream);
    ~GOImageResource() override;

    // {..., XObject resource, image resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the stream as the strategy maps it; empty caches.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's image-resource operation.
    void Accept(GOVisitor* visitor) override;
    // The factory's image of another stream, whatever its Subtype; not
    // counted.
    GOResource* ResourceForObject(const GAObject& object) override;

    // Width and height; 1116000 when either is missing, no number, below 1
    // or beyond 32 bits. The packed size has the width in the low 32 bits.
    int64_t GetSize(int32_t& width, int32_t& height) const;
    int64_t GetPackedSize() const;
    // 1120002, also for a size below 1.
    void SetSize(int32_t width, int32_t height);
    // 1 for a stencil mask; BitsPerComponent, else the JPEG 2000 depth;
    // 1116017 without either.
    int32_t GetBitsPerComponent();
    void SetBitsPerComponent(int32_t bits);

    // Not counted for the caller; kept until SetColorSpace. 1116001 when no
    // space can be had.
    GOColorSpaceResource* GetColorSpace();
    // The space was derived from an enumerated JPEG 2000 grey space.
    bool IsJPXGray();
    // The space's object imported into the image's document; 1116002.
    void SetColorSpace(GOColorSpaceResource* space);
    // No ColorSpace, no stencil mask, and a JPXDecode filter.
    bool IsColorSpaceFromJPX() const;

    bool HasMask() const;
    void RemoveMasks();
    bool IsImageMask() const;
    // A stencil mask only from 1 bit per component.
    void SetImageMask(bool on);
    bool HasColorKeyMask() const;
    bool GetColorKeyMask(GArray<int32_t>& out) const;
    GArray<int32_t> GetColorKeyMask() const;
    // 1116008 for a stencil mask, nothing changed.
    void SetColorKeyMask(const GArray<int32_t>& ranges);
    bool HasStencilMask() const;
    // Counted for the caller; null without one.
    GRef<GOImageResource> GetStencilMask() const;
    // The mask's stream imported into the image's document.
    void SetStencilMask(GOImageResource* mask);
    // Not a stencil mask, and no colour-key, stencil or soft mask.
    bool HasNoMask() const;
    bool HasSMask() const;
    GRef<GOImageResource> GetSMask() const;
    // SMaskInData non-zero and integral, and a JPXDecode filter.
    bool HasSMaskInData() const;
    void SetSMask(GOImageResource* mask);

    // Empty when Decode is no array.
    void GetDecode(GArray<double>& out) const;
    // An empty array removes Decode.
    void SetDecode(const GArray<double>& decode);
    // Empty bytes remove Intent.
    void SetIntent(const GBuffer& name);
    // Null without Intent.
    const GBuffer* GetIntent();
    bool GetInterpolate() const;
    void SetInterpolate(bool on);

    // The null object without OPI. These and the Alternates and Matte
    // operations pass object-layer failures out as they are.
    GAObject GetOPI() const;
    void SetOPI(const GAObject& opi);
    void RemoveOPI();
    bool HasAlternates(bool forPrinting) const;
    GArray<GAStream> GetAlternates(bool forPrinting) const;
    // The stream imported into the image's document, without its own
    // Alternates (the caller's stream keeps them).
    void AddAlternate(const GAStream& image);
    void RemoveAlternates();
    // Null unless Matte is an array of numbers.
    std::unique_ptr<GOColorValue> GetMatte() const;
    void SetMatte(const GOColorValue& value);
    void RemoveMatte();

    // 1116000 when a row of width samples of components x bits bits takes
    // more than 2^31 bytes, or a size or count is below 1.
    static void CheckGeometry(int32_t width, int32_t height, int32_t components, int32_t bits);

private:
    GOImageResource(const GOImageResource& other, GOCloneStrategy* strategy);

    GADict Dict() const { return GetStream().GetDict(); }
    bool HasJPXFilter() const;
    // The JPEG 2000 header of the data, read once; null without JPXDecode.
    GJPXImageInfo* GetJPXInfo();
    GRef<GOColorSpaceResource> SpaceFromJPX(GJPXImageInfo& info);
    static bool StencilIn(const GADict& dict);
    bool SMaskInDataIn(const GADict& dict) const;
    // An SMask stream, or SMaskInData that counts.
    bool SoftMaskIn(const GADict& dict) const;

    GRef<GJPXImageInfo> jpxInfo;
    bool jpxRead = false;
    GRef<GOColorSpaceResource> colorSpace;
    bool jpxGray = false;
    std::optional<GBuffer> intent;
};
