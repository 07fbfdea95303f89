#include "pdf/content/GOICCProfile.h"

#include <algorithm>
#include <cstring>

#include "base/io/GInStream.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int32_t kHeaderSize = 128;
constexpr int32_t kChunk = 65536;

uint32_t ReadUInt32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

double ReadFixed(const uint8_t* p) { return static_cast<int32_t>(ReadUInt32(p)) / 65536.0; }

}  // namespace

GOICCProfile::GOICCProfile(const GInStream& stream) : source(stream.Clone()) {
    if (source) source->Reset();
}

GOICCProfile::GOICCProfile(std::unique_ptr<GInStream> stream) : source(std::move(stream)) {}

GOICCProfile::~GOICCProfile() = default;

void GOICCProfile::ReadBytes(int64_t count, GBuffer& out) {
    out.SetLength(0);
    while (count > 0) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(count, kChunk));
        // Bytes the stream holds are taken without a copy of their own.
        const char* view = nullptr;
        int32_t got = source->ReadView(view, want);
        if (got > 0) {
            out.Append(view, got);
        } else {
            got = source->Read(chunk, want);
            if (got <= 0) break;
            out.Append(chunk.GetData(), got);
        }
        count -= got;
    }
}

int32_t GOICCProfile::ReadInto(uint8_t* out, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        const char* view = nullptr;
        int32_t got = source->ReadView(view, count - done);
        if (got <= 0) {
            got = source->Read(chunk, count - done);
            if (got <= 0) break;
            view = chunk.GetData();
        }
        std::memcpy(out + done, view, static_cast<size_t>(got));
        done += got;
    }
    return done;
}

void GOICCProfile::ReadHeader() {
    if (headerRead || !source) return;
    headerRead = true;
    source->Reset();
    headerLength = ReadInto(header.data(), kHeaderSize);
}

uint32_t GOICCProfile::GetColorSpaceSignature() {
    ReadHeader();
    return headerLength >= 20 ? ReadUInt32(header.data() + 16) : 0;
}

int32_t GOICCProfile::GetColorSpaceType() {
    switch (GetColorSpaceSignature()) {
        case Signature("GRAY"):
            return kGray;
        case Signature("RGB "):
            return kRGB;
        case Signature("CMYK"):
            return kCMYK;
        case Signature("Lab "):
            return kLab;
        default:
            return kOther;
    }
}

void GOICCProfile::ReadTagTable() {
    if (tagsRead || !source) return;
    tagsRead = true;
    ReadHeader();
    source->Reset();
    if (source->Skip(kHeaderSize) != kHeaderSize) return;
    uint8_t entries[12 * 32];
    if (ReadInto(entries, 4) < 4) return;
    // In batches as the stream has them, so a count beyond the data
    // allocates nothing.
    uint32_t count = ReadUInt32(entries);
    tags.reserve(std::min<uint32_t>(count, 32));
    while (count > 0) {
        const uint32_t batch = std::min<uint32_t>(count, 32);
        const int32_t whole = ReadInto(entries, static_cast<int32_t>(12 * batch)) / 12;
        for (int32_t i = 0; i < whole; ++i) {
            const uint8_t* p = entries + 12 * i;
            tags.push_back({ReadUInt32(p), ReadUInt32(p + 4), ReadUInt32(p + 8)});
        }
        if (static_cast<uint32_t>(whole) < batch) break;
        count -= batch;
    }
}

const std::vector<GOICCTag>& GOICCProfile::GetTags() {
    ReadTagTable();
    return tags;
}

int32_t GOICCProfile::FindTag(uint32_t signature) {
    ReadTagTable();
    for (size_t i = tags.size(); i-- > 0;)
        if (tags[i].signature == signature) return static_cast<int32_t>(i);
    return -1;
}

int64_t GOICCProfile::GetLength() {
    if (length >= 0 || !source) return std::max<int64_t>(length, 0);
    source->Reset();
    length = 0;
    for (int64_t step; (step = source->Skip(int64_t{1} << 40)) > 0;) length += step;
    return length;
}

bool GOICCProfile::IsThere(const GOICCTag& tag) {
    return int64_t{tag.offset} + int64_t{tag.size} <= GetLength();
}

bool GOICCProfile::ReadTag(int32_t index, GBuffer& out) {
    out.SetLength(0);
    ReadTagTable();
    if (index < 0 || static_cast<size_t>(index) >= tags.size()) return false;
    const GOICCTag& tag = tags[static_cast<size_t>(index)];
    if (!IsThere(tag)) return false;
    source->Reset();
    if (source->Skip(tag.offset) != static_cast<int64_t>(tag.offset)) return false;
    ReadBytes(tag.size, out);
    return static_cast<uint32_t>(out.GetLength()) == tag.size;
}

void GOICCProfile::ReadPoint(uint32_t signature, const double (&fallback)[3], std::vector<double>& out) {
    out.assign(std::begin(fallback), std::end(fallback));
    ReadTagTable();
    // The last entry whose data is there counts; one past the stream is
    // skipped, without reading it.
    for (size_t i = tags.size(); i-- > 0;) {
        if (tags[i].signature != signature || tags[i].size < 20 || !IsThere(tags[i])) continue;
        // The point is in the tag's first 20 bytes.
        source->Reset();
        if (source->Skip(tags[i].offset) != static_cast<int64_t>(tags[i].offset)) return;
        uint8_t p[20];
        if (ReadInto(p, 20) < 20) return;
        out = {ReadFixed(p + 8), ReadFixed(p + 12), ReadFixed(p + 16)};
        return;
    }
}

void GOICCProfile::GetMediaWhitePoint(std::vector<double>& out) {
    static constexpr double kWhite[3] = {0.9505, 1.0, 1.089};
    ReadPoint(Signature("wtpt"), kWhite, out);
}

void GOICCProfile::GetMediaBlackPoint(std::vector<double>& out) {
    static constexpr double kBlack[3] = {0, 0, 0};
    ReadPoint(Signature("bkpt"), kBlack, out);
}

GRef<GOColorSpaceResource> GOICCProfile::GetColorSpaceResource(const GADoc& doc) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    switch (GetColorSpaceType()) {
        case kGray:
            return factory->GetDeviceSpace(doc, GOColorSpaceResource::kDeviceGray);
        case kRGB:
            return factory->GetDeviceSpace(doc, GOColorSpaceResource::kDeviceRGB);
        case kCMYK:
            return factory->GetDeviceSpace(doc, GOColorSpaceResource::kDeviceCMYK);
        case kLab: {
            std::vector<double> white;
            std::vector<double> black;
            GetMediaWhitePoint(white);
            GetMediaBlackPoint(black);
            GRef<GOLabSpace> lab = factory->CreateLabSpace(doc, false);
            lab->SetWhitePoint(white[0], white[1], white[2]);
            lab->SetBlackPoint(black[0], black[1], black[2]);
            return lab;
        }
        default:
            return nullptr;
    }
}
