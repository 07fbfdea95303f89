#pragma once

#include <memory>

#include "base/io/GInStream.h"
#include "pdf/filters/GJPXDecode.h"
#include "pdf/filters/GJPXImageInfo.h"

// The decoding stream of the JPXDecode filter as the object layer sees it:
// an input stream that also describes the image it decodes.
class GAJPXDecodeStream : public GInStream {
public:
    // A counted description of the image header; none before it was read.
    virtual GJPXImageInfoRef GetImageInfo() const = 0;
};

// Forwards to a JPEG 2000 decoder held inside.
class GANativeJPXDecodeStream : public GAJPXDecodeStream {
public:
    // Takes over the source (deleted with this stream).
    explicit GANativeJPXDecodeStream(std::unique_ptr<GInStream> adopted);
    // Reads the caller's source, which must outlive this stream.
    explicit GANativeJPXDecodeStream(GInStream& borrowed);
    // Decodes from its own clone of the other's source, at the same place.
    GANativeJPXDecodeStream(const GANativeJPXDecodeStream& other);
    ~GANativeJPXDecodeStream() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;
    GJPXImageInfoRef GetImageInfo() const override;

private:
    std::unique_ptr<GJPXDecode> decoder;
};
