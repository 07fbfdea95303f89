#include "pdf/filters/GAJPXDecodeStream.h"

GANativeJPXDecodeStream::GANativeJPXDecodeStream(GInStream* adopted)
    : decoder(std::make_unique<GJPXDecode>(adopted)) {}

GANativeJPXDecodeStream::GANativeJPXDecodeStream(GInStream& borrowed)
    : decoder(std::make_unique<GJPXDecode>(borrowed)) {}

GANativeJPXDecodeStream::GANativeJPXDecodeStream(const GANativeJPXDecodeStream& other)
    : GAJPXDecodeStream(other), decoder(static_cast<GJPXDecode*>(other.decoder->Clone())) {}

GANativeJPXDecodeStream::~GANativeJPXDecodeStream() = default;

GInStream* GANativeJPXDecodeStream::Clone() const { return new GANativeJPXDecodeStream(*this); }

int32_t GANativeJPXDecodeStream::Read(GBuffer& out, int32_t max) { return decoder->Read(out, max); }

void GANativeJPXDecodeStream::Reset() { decoder->Reset(); }

GJPXImageInfoRef GANativeJPXDecodeStream::GetImageInfo() const { return decoder->GetImageInfo(); }
