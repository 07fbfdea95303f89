#include "pdf/filters/GJPXDecode.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GStreamUtils.h"
#include "pdf/filters/GJPXBoxes.h"

namespace {

[[noreturn]] void Fail() { throw GSimpleException(GExceptionCode::kInvalidDecodeData); }

// OpenJPEG reads the codestream held in memory through these.
struct Cursor {
    const GBuffer* data;
    int64_t at;
};

OPJ_SIZE_T ReadCodestream(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* c = static_cast<Cursor*>(user);
    const int64_t left = c->data->GetLength() - c->at;
    if (left <= 0) return static_cast<OPJ_SIZE_T>(-1);
    const int64_t got = std::min<int64_t>(left, static_cast<int64_t>(std::min<OPJ_SIZE_T>(count, INT32_MAX)));
    std::memcpy(buffer, c->data->GetData() + c->at, static_cast<size_t>(got));
    c->at += got;
    return static_cast<OPJ_SIZE_T>(got);
}

OPJ_OFF_T SkipCodestream(OPJ_OFF_T count, void* user) {
    auto* c = static_cast<Cursor*>(user);
    const int64_t left = c->data->GetLength() - c->at;
    if (count <= 0 || left <= 0) return count == 0 ? 0 : -1;
    const int64_t skipped = std::min<int64_t>(count, left);
    c->at += skipped;
    return skipped;
}

OPJ_BOOL SeekCodestream(OPJ_OFF_T offset, void* user) {
    auto* c = static_cast<Cursor*>(user);
    if (offset < 0 || offset > c->data->GetLength()) return OPJ_FALSE;
    c->at = offset;
    return OPJ_TRUE;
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

}  // namespace

// The codec objects of one open, released together whatever path leaves.
struct GJPXDecode::Codec {
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;
    Cursor cursor{nullptr, 0};

    Codec() = default;
    // Reads the header of the codestream, which must outlive the codec.
    // Throws 2452 with whatever was made left to the destructor.
    void Open(const GBuffer& codestream) {
        cursor = {&codestream, 0};
        stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        if (!stream) Fail();
        opj_stream_set_user_data(stream, &cursor, nullptr);
        opj_stream_set_user_data_length(stream, static_cast<OPJ_UINT64>(codestream.GetLength()));
        opj_stream_set_read_function(stream, ReadCodestream);
        opj_stream_set_skip_function(stream, SkipCodestream);
        opj_stream_set_seek_function(stream, SeekCodestream);
        codec = opj_create_decompress(OPJ_CODEC_J2K);
        if (!codec) Fail();
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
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
    // The boxes first: a JP2 file gives its colour specification and its
    // codestream box; anything else is taken as a bare codestream.
    source->Reset();
    codestream.SetLength(0);
    bool boxes = false;
    bool found = false;
    GJPXImageInfoRef made = GMakeRef<GJPXImageInfo>();
    try {
        GJPXParser parser(*source);
        boxes = parser.IsOk();
        if (boxes) made = GMakeRef<GJPXImageInfo>(parser.GetImage());
        found = parser.HasCodestream();
        if (found) codestream = parser.GetCodestream();
    } catch (const GException&) {
        found = false;
    }
    if (!found) {
        codestream.SetLength(0);
        GStreamUtils::ReadAll(*source, codestream);
    }
    if (codestream.GetLength() < 2 || std::memcmp(codestream.GetData(), "\xff\x4f", 2) != 0) Fail();

    Codec open;
    open.Open(codestream);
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

    // Size and depth are the codestream's, whatever the image header box
    // says, so rows always fit the samples; the rest comes from the boxes.
    made->width = static_cast<int32_t>(width);
    made->height = static_cast<int32_t>(height);
    made->components = static_cast<int32_t>(image.numcomps);
    made->bitDepth = static_cast<int32_t>(precision);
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
    open.Open(codestream);
    opj_image_t& image = *open.image;
    if (image.numcomps != static_cast<uint32_t>(d.components)) Fail();
    // A band of the whole image needs no decode area: OpenJPEG then takes
    // its plain path over every tile.
    const bool whole = rows == d.height;
    if ((!whole && !opj_set_decode_area(open.codec, &image, originX, originY + top, originX + d.width,
                                        originY + top + rows)) ||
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
    const int64_t pixels = int64_t{d.width} * rows;
    if (d.bitDepth == 8) {
        // Whole bytes: rows follow each other without fill, so the band is
        // one run of pixels, each its components in turn.
        const int32_t n = d.components;
        if (n == 3) {
            const int32_t* c0 = image.comps[0].data;
            const int32_t* c1 = image.comps[1].data;
            const int32_t* c2 = image.comps[2].data;
            for (int64_t i = 0; i < pixels; ++i, out += 3) {
                out[0] = static_cast<unsigned char>(c0[i]);
                out[1] = static_cast<unsigned char>(c1[i]);
                out[2] = static_cast<unsigned char>(c2[i]);
            }
        } else {
            for (int32_t k = 0; k < n; ++k) {
                const int32_t* from = image.comps[k].data;
                unsigned char* to = out + k;
                for (int64_t i = 0; i < pixels; ++i, to += n) *to = static_cast<unsigned char>(from[i]);
            }
        }
        return;
    }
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
