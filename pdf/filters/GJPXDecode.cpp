#include "pdf/filters/GJPXDecode.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GStreamUtils.h"

namespace {

[[noreturn]] void Fail() { throw GSimpleException(GExceptionCode::kInvalidDecodeData); }

// OpenJPEG pulls through these; the user data is the source stream.
OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* source = static_cast<GInStream*>(user);
    int32_t ask = static_cast<int32_t>(std::min<OPJ_SIZE_T>(count, 1 << 20));
    GBuffer chunk;
    int32_t got = source->Read(chunk, ask);
    if (got <= 0) return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, chunk.GetData(), static_cast<size_t>(got));
    return static_cast<OPJ_SIZE_T>(got);
}

OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user) {
    if (count <= 0) return 0;
    int64_t skipped = static_cast<GInStream*>(user)->Skip(count);
    return skipped > 0 ? skipped : -1;
}

OPJ_BOOL SeekSource(OPJ_OFF_T offset, void* user) {
    auto* source = static_cast<GInStream*>(user);
    source->Reset();
    return offset <= 0 || source->Skip(offset) == offset;
}

bool StartsWith(const GBuffer& head, const char* magic, int n) {
    return head.GetLength() >= n && std::memcmp(head.GetData(), magic, static_cast<size_t>(n)) == 0;
}

// Writes one sample of depth bits at bit position bit of row.
inline void PutSample(unsigned char* row, int64_t bit, int32_t depth, uint32_t value) {
    if ((depth & 7) == 0 && (bit & 7) == 0) {
        // Whole bytes, most significant first.
        unsigned char* at = row + (bit >> 3);
        for (int32_t shift = depth - 8; shift >= 0; shift -= 8)
            *at++ = static_cast<unsigned char>(value >> shift);
        return;
    }
    for (int32_t i = depth - 1; i >= 0; --i, ++bit) {
        if ((value >> i) & 1u) row[bit >> 3] |= static_cast<unsigned char>(0x80u >> (bit & 7));
    }
}

uint64_t BigEndian(const char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// The colour specification of a JP2 header: the first colr box inside jp2h,
// an enumerated space or an ICC profile. Boxes with impossible lengths end
// the scan; nothing is read past the codestream box.
void ReadColourBox(GInStream& source, GJPXImageInfo& info) {
    constexpr uint64_t kMaxHeader = uint64_t{16} << 20;
    source.Reset();
    GBuffer head;
    for (int guard = 0; guard < 64; ++guard) {
        if (source.Read(head, 8) != 8) return;
        uint64_t length = BigEndian(head.GetData(), 4);
        uint64_t type = BigEndian(head.GetData() + 4, 4);
        uint64_t headerBytes = 8;
        if (length == 1) {
            if (source.Read(head, 8) != 8) return;
            length = BigEndian(head.GetData(), 8);
            headerBytes = 16;
        }
        if (type == 0x6A703263 /* jp2c */ || length == 0 || length < headerBytes) return;
        uint64_t content = length - headerBytes;
        if (type != 0x6A703268 /* jp2h */) {
            if (source.Skip(static_cast<int64_t>(content)) != static_cast<int64_t>(content)) return;
            continue;
        }
        if (content > kMaxHeader) return;
        GBuffer body;
        if (source.Read(body, static_cast<int32_t>(content)) != static_cast<int32_t>(content)) return;
        const char* p = body.GetData();
        uint64_t at = 0;
        while (at + 8 <= content) {
            uint64_t sub = BigEndian(p + at, 4);
            uint64_t subType = BigEndian(p + at + 4, 4);
            if (sub < 8 || sub > content - at) return;
            if (subType == 0x636F6C72 /* colr */ && sub >= 11) {
                const char* c = p + at + 8;
                if (c[0] == 1 && sub >= 15) {
                    info.colorSpaceCode = static_cast<int32_t>(BigEndian(c + 3, 4));
                } else if (c[0] == 2 || c[0] == 3) {
                    info.colorSpaceCode = GJPXImageInfo::kICC;
                    info.iccProfile.Assign(c + 3, static_cast<int>(sub - 11));
                }
                return;
            }
            at += sub;
        }
        return;
    }
}

}  // namespace

// The codec objects of one open, released together whatever path leaves.
struct GJPXDecode::Codec {
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;

    Codec() = default;
    // Throws 2452 with whatever was made left to the destructor.
    void Open(GInStream& source, int64_t length, bool jp2) {
        source.Reset();
        stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        if (!stream) Fail();
        opj_stream_set_user_data(stream, &source, nullptr);
        opj_stream_set_user_data_length(stream, static_cast<OPJ_UINT64>(length));
        opj_stream_set_read_function(stream, ReadSource);
        opj_stream_set_skip_function(stream, SkipSource);
        opj_stream_set_seek_function(stream, SeekSource);
        codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (!codec) Fail();
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // The consumer reads palettes and channel definitions itself.
        parameters.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
        if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &image) || !image) {
            Fail();
        }
    }
    ~Codec() {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
};

GJPXDecode::GJPXDecode(GInStream& borrowed) : source(borrowed) { Open(); }

GJPXDecode::GJPXDecode(std::unique_ptr<GInStream> adopted)
    : source(GMaybeOwned<GInStream>(std::move(adopted))) {
    if (!source) Fail();
    Open();
}

GJPXDecode::~GJPXDecode() = default;

void GJPXDecode::Open() {
    source->Reset();
    GBuffer head;
    source->Read(head, 12);
    if (StartsWith(head, "\x00\x00\x00\x0cjP  \r\n\x87\n", 12)) {
        jp2 = true;
    } else if (StartsWith(head, "\xff\x4f\xff\x51", 4)) {
        jp2 = false;
    } else {
        Fail();
    }
    source->Reset();
    sourceLength = GStreamUtils::GetLength(*source);

    Codec open;
    open.Open(*source, sourceLength, jp2);
    const opj_image_t& image = *open.image;
    if (image.numcomps == 0 || image.x1 <= image.x0 || image.y1 <= image.y0) Fail();
    uint32_t width = image.x1 - image.x0;
    uint32_t height = image.y1 - image.y0;
    uint32_t precision = image.comps[0].prec;
    if (precision == 0 || precision > 32 || width > INT32_MAX || height > INT32_MAX ||
        image.numcomps > 16384) {
        Fail();
    }
    for (uint32_t i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& c = image.comps[i];
        if (c.dx != 1 || c.dy != 1 || c.sgnd || c.w != width || c.h != height || c.prec != precision) Fail();
    }

    GJPXImageInfoRef made(new GJPXImageInfo);
    made->width = static_cast<int32_t>(width);
    made->height = static_cast<int32_t>(height);
    made->components = static_cast<int32_t>(image.numcomps);
    made->bitDepth = static_cast<int32_t>(precision);
    if (jp2) ReadColourBox(*source, *made);
    info = made;
    originX = static_cast<int32_t>(image.x0);
    originY = static_cast<int32_t>(image.y0);

    opj_codestream_info_v2_t* cstr = opj_get_cstr_info(open.codec);
    if (!cstr) Fail();
    uint32_t tdy = cstr->tdy;
    uint32_t tdx = cstr->tdx;
    opj_destroy_cstr_info(&cstr);
    // The codec keeps bookkeeping for every code block of a tile it decodes:
    // a tile of too many blocks is refused before it is allocated.
    const int64_t blocksAcross = (std::clamp<uint32_t>(tdx, 1, width) + int64_t{63}) / 64;
    const int64_t blocksDown = (std::clamp<uint32_t>(tdy, 1, height) + int64_t{63}) / 64;
    if (blocksAcross * blocksDown * image.numcomps > kMaxTileBlocks) Fail();
    const int64_t rowSamples = static_cast<int64_t>(width) * image.numcomps;
    if (rowSamples > kMaxBandSamples) Fail();
    const int64_t rowsPerBand = std::max<int64_t>(1, kMaxBandSamples / rowSamples);
    // A band is as many whole tile rows as fit the budget, so an image of
    // short tiles does not reopen the codestream once per tile row.
    const int64_t tileRows = std::clamp<uint32_t>(tdy, 1, height);
    const int64_t bandRows = tileRows >= rowsPerBand ? rowsPerBand : rowsPerBand / tileRows * tileRows;
    tileHeight = static_cast<int32_t>(std::min<int64_t>(bandRows, height));
    bands = static_cast<int32_t>((height + static_cast<uint32_t>(tileHeight) - 1) /
                                 static_cast<uint32_t>(tileHeight));
    nextBand = 0;
    pending.SetLength(0);
    pendingStart = 0;
}

void GJPXDecode::DecodeBand() {
    const GJPXImageInfo& d = *info;
    int32_t band = nextBand++;
    int32_t top = band * tileHeight;
    int32_t rows = std::min(d.height - top, tileHeight);
    int64_t rowBytes = d.GetRowBytes();
    // Every band starts over with a fresh decompressor that skips to it.
    Codec open;
    open.Open(*source, sourceLength, jp2);
    opj_image_t& image = *open.image;
    if (image.numcomps != static_cast<uint32_t>(d.components)) Fail();
    if (!opj_set_decode_area(open.codec, &image, originX, originY + top, originX + d.width,
                             originY + top + rows) ||
        !opj_decode(open.codec, open.stream, &image) || !opj_end_decompress(open.codec, open.stream)) {
        Fail();
    }
    for (uint32_t i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& c = image.comps[i];
        if (!c.data || c.w != static_cast<uint32_t>(d.width) || c.h != static_cast<uint32_t>(rows) ||
            c.prec != static_cast<uint32_t>(d.bitDepth)) {
            Fail();
        }
    }
    pending.SetLength(0);
    pendingStart = 0;
    pending.SetLength(static_cast<int>(rowBytes * rows));
    auto* out = reinterpret_cast<unsigned char*>(pending.GetWritableData());
    std::memset(out, 0, static_cast<size_t>(rowBytes * rows));
    uint32_t mask = d.bitDepth == 32 ? 0xFFFFFFFFu : ((1u << d.bitDepth) - 1);
    for (int32_t y = 0; y < rows; ++y) {
        unsigned char* row = out + rowBytes * y;
        int64_t bit = 0;
        for (int32_t x = 0; x < d.width; ++x) {
            int64_t at = static_cast<int64_t>(y) * d.width + x;
            for (int32_t k = 0; k < d.components; ++k, bit += d.bitDepth) {
                PutSample(row, bit, d.bitDepth, static_cast<uint32_t>(image.comps[k].data[at]) & mask);
            }
        }
    }
}

int32_t GJPXDecode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max < 1) return 0;
    while (out.GetLength() < max) {
        if (pendingStart >= pending.GetLength()) {
            if (nextBand >= bands) break;
            DecodeBand();
            continue;
        }
        int32_t take = std::min(max - out.GetLength(), pending.GetLength() - pendingStart);
        out.Append(pending.GetData() + pendingStart, take);
        pendingStart += take;
    }
    return out.GetLength() > 0 ? out.GetLength() : -1;
}

void GJPXDecode::Reset() { Open(); }

std::unique_ptr<GInStream> GJPXDecode::Clone() const {
    auto copy = std::make_unique<GJPXDecode>(CloneOrThrow(*source));
    if (nextBand > 0) {
        copy->nextBand = nextBand;
        copy->pending.Assign(pending.GetData() + pendingStart, pending.GetLength() - pendingStart);
    }
    return copy;
}
