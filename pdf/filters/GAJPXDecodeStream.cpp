#include "pdf/filters/GAJPXDecodeStream.h"

GANativeJPXDecodeStream::GANativeJPXDecodeStream(std::unique_ptr<GInStream> adopted)
    : decoder(std::make_unique<GJPXDecode>(std::move(adopted))) {}

GANativeJPXDecodeStream::GANativeJPXDecodeStream(GInStream& borrowed)
    : decoder(std::make_unique<GJPXDecode>(borrowed)) {}

GANativeJPXDecodeStream::GANativeJPXDecodeStream(const GANativeJPXDecodeStream& other)
    : GAJPXDecodeStream(other), decoder(static_cast<GJPXDecode*>(other.decoder->Clone().release())) {}

GANativeJPXDecodeStream::~GANativeJPXDecodeStream() = default;

std::unique_ptr<GInStream> GANativeJPXDecodeStream::Clone() const {
    return std::make_unique<GANativeJPXDecodeStream>(*this);
}

int32_t GANativeJPXDecodeStream::Read(GBuffer& out, int32_t max) { return decoder->Read(out, max); }

void GANativeJPXDecodeStream::Reset() { decoder->Reset(); }

GJPXImageInfoRef GANativeJPXDecodeStream::GetImageInfo() const { return decoder->GetImageInfo(); }
