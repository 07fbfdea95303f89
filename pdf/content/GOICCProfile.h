#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GRef.h"

class GADoc;
class GInStream;
class GOColorSpaceResource;

// One entry of a profile's tag table.
struct GOICCTag {
    uint32_t signature;
    uint32_t offset;
    uint32_t size;
};

// Reads just enough of an ICC profile to tell its data colour space and its
// media white and black points: the header, the tag table and two XYZ tags.
// Every read restarts the stream and stops at its end, so nothing is sized
// from a declared count or length before the bytes are there. It raises no
// errors: short or broken profiles read as far as they go.
class GOICCProfile {
public:
    // The data colour space codes.
    enum ColorSpaceType : int32_t { kGray = 0, kRGB = 1, kCMYK = 2, kLab = 3, kOther = 4 };

    // Reads from a clone of source.
    explicit GOICCProfile(const GInStream& source);
    explicit GOICCProfile(std::unique_ptr<GInStream> source);
    ~GOICCProfile();
    GOICCProfile(const GOICCProfile&) = delete;
    GOICCProfile& operator=(const GOICCProfile&) = delete;

    int32_t GetColorSpaceType();
    // The four signature bytes at header offset 16, the first most
    // significant; 0 for a header shorter than 20 bytes.
    uint32_t GetColorSpaceSignature();
    // X, Y, Z of the last wtpt tag whose data is there; else 0.9505, 1.0,
    // 1.089.
    void GetMediaWhitePoint(std::vector<double>& out);
    // The same for bkpt; else 0, 0, 0.
    void GetMediaBlackPoint(std::vector<double>& out);
    // A space that can stand for the profile in doc: the device space of
    // doc for Gray, RGB and CMYK data, a new Lab space with the media white
    // and black points for Lab data; null for any other (and while the
    // engine is stopped).
    GRef<GOColorSpaceResource> GetColorSpaceResource(const GADoc& doc);

    // The index of the last entry of the signature, or -1.
    int32_t FindTag(uint32_t signature);
    bool HasTag(uint32_t signature) { return FindTag(signature) >= 0; }
    // The data of entry index; false (out holding what was there) when the
    // tag lies wholly or partly past the end of the stream.
    bool ReadTag(int32_t index, GBuffer& out);
    void ReadHeader();
    // The entries whose 12 bytes the stream holds, in file order, at most the
    // declared count.
    void ReadTagTable();
    const std::vector<GOICCTag>& GetTags();

    static constexpr uint32_t Signature(const char (&text)[5]) {
        return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
               (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
    }

private:
    // Up to count bytes from the current position, fewer at the end.
    void ReadBytes(int64_t count, GBuffer& out);
    // The same into out; the count read.
    int32_t ReadInto(uint8_t* out, int32_t count);
    // The stream's length, found once.
    int64_t GetLength();
    bool IsThere(const GOICCTag& tag);
    void ReadPoint(uint32_t signature, const double (&fallback)[3], std::vector<double>& out);

    std::unique_ptr<GInStream> source;
    std::array<uint8_t, 128> header;
    int32_t headerLength = 0;
    bool headerRead = false;
    std::vector<GOICCTag> tags;
    bool tagsRead = false;
    int64_t length = -1;
    // Reused by the reads.
    GBuffer chunk;
};
