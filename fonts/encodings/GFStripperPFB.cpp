#include "fonts/encodings/GFStripperPFB.h"

#include <algorithm>
#include <cstring>

GFStripperPFB::GFStripperPFB(std::unique_ptr<GInStream> s) : source(std::move(s)) { source->Reset(); }

GFStripperPFB::GFStripperPFB(const GFStripperPFB& other)
    : GInStream(other),
      source(CloneOrThrow(*other.source)),
      segmentLength(other.segmentLength),
      segmentPosition(other.segmentPosition),
      ended(other.ended) {}

GFStripperPFB::~GFStripperPFB() = default;

std::unique_ptr<GInStream> GFStripperPFB::Clone() const { return std::make_unique<GFStripperPFB>(*this); }

bool GFStripperPFB::NextSegment() {
    const int32_t got = source->Read(chunk, 6);
    const uint8_t* h = reinterpret_cast<const uint8_t*>(chunk.GetData());
    // Nothing, a wrong marker, the end-of-file segment or a header cut short
    // all end the stream.
    if (got < 2 || h[0] != 0x80 || h[1] == 3 || got < 6) return false;
    segmentLength = static_cast<uint32_t>(h[2]) | static_cast<uint32_t>(h[3]) << 8 |
                    static_cast<uint32_t>(h[4]) << 16 | static_cast<uint32_t>(h[5]) << 24;
    segmentPosition = 0;
    return true;
}

int32_t GFStripperPFB::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max <= 0 || ended) return -1;
    int32_t delivered = 0;
    while (delivered < max) {
        const uint32_t left = segmentLength - segmentPosition;
        if (left > 0) {
            const int32_t want =
                static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(max - delivered), left));
            const int32_t got = source->Read(chunk, want);
            if (got > 0) {
                out.Append(chunk.GetData(), got);
                delivered += got;
                segmentPosition += static_cast<uint32_t>(got);
            }
            if (got < want) {
                ended = true;
                break;
            }
        }
        if (segmentPosition == segmentLength && !NextSegment()) {
            ended = true;
            break;
        }
    }
    return delivered > 0 ? delivered : -1;
}

void GFStripperPFB::Reset() {
    source->Reset();
    segmentLength = 0;
    segmentPosition = 0;
    ended = false;
}

bool GFStripperPFB::IsPFB(const GInStream& stream) {
    std::unique_ptr<GInStream> clone = stream.Clone();
    if (!clone) return false;
    clone->Reset();
    GBuffer head;
    if (clone->Read(head, 6) != 6) return false;
    return static_cast<uint8_t>(head.GetData()[0]) == 0x80;
}
