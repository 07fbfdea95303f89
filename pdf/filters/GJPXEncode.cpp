#include "pdf/filters/GJPXEncode.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "pdf/filters/GBitExpander.h"
#include "pdf/filters/GFilterSupport.h"

namespace {

[[noreturn]] void Fail() { throw GSimpleException(GExceptionCode::kInvalidEncodeData); }

void Put32(GBuffer& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.Append(b, 4);
}

void Put16(GBuffer& out, uint32_t v) {
    const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
    out.Append(b, 2);
}

void Put8(GBuffer& out, uint32_t v) { out += static_cast<char>(v); }

void Box(GBuffer& out, const char* type, const GBuffer& content) {
    Put32(out, static_cast<uint32_t>(content.GetLength() + 8));
    out.Append(type, 4);
    out.Append(content.GetData(), content.GetLength());
}

OPJ_SIZE_T WriteOutput(void* data, OPJ_SIZE_T n, void* user) {
    static_cast<GBuffer*>(user)->Append(data, static_cast<int>(n));
    return n;
}

}  // namespace

struct GJPXEncode::Codec {
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;
    bool ended = false;

    Codec() = default;
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
    ~Codec() {
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
        if (image) opj_image_destroy(image);
    }
};

GBuffer GJPXEncode::HeaderBoxes(const GJPXImageInfo& info) {
    GBuffer out;
    GBuffer c;
    Put32(c, 0x0D0A870A);
    Box(out, "jP  ", c);
    c = GBuffer();
    c.Append("jp2 ", 4);
    Put32(c, 0);
    c.Append("jp2 jpxbjpx ", 12);
    Box(out, "ftyp", c);
    c = GBuffer();
    static const unsigned char kRreq[] = {0x01, 0xF8, 0xF8, 0x00, 0x05, 0x00, 0x01, 0x80, 0x00, 0x05, 0x40,
                                          0x00, 0x0C, 0x20, 0x00, 0x12, 0x10, 0x00, 0x2C, 0x08, 0x00, 0x00};
    c.Append(kRreq, sizeof kRreq);
    Box(out, "rreq", c);
    GBuffer header;
    c = GBuffer();
    Put32(c, static_cast<uint32_t>(info.height));
    Put32(c, static_cast<uint32_t>(info.width));
    Put16(c, static_cast<uint32_t>(info.components));
    Put8(c, static_cast<uint32_t>(info.bitDepth - 1));
    Put8(c, 7);
    Put8(c, 0);
    Put8(c, 0);
    Box(header, "ihdr", c);
    if (!info.colorSpecs) {
        // The list was dropped: the usual space of the component count, or
        // a vendor specification naming the count.
        const bool usual = info.components == 1 || info.components == 3 || info.components == 4;
        c = GBuffer();
        Put8(c, usual ? 1 : 4);
        Put8(c, 0);
        Put8(c, 1);
        if (usual) {
            Put32(c, info.components == 1 ? 17u : info.components == 3 ? 16u : 12u);
        } else {
            c.Append(std::string(16, '\0').data(), 16);
            Put32(c, static_cast<uint32_t>(info.components));
        }
        Box(header, "colr", c);
    } else {
        for (const GJPXColorSpec& spec : info.colorSpecs->specs) {
            c = GBuffer();
            Put8(c, spec.method);
            Put8(c, static_cast<uint8_t>(spec.precedence));
            Put8(c, spec.approximation);
            if (spec.method == 1 && spec.enumerated == GJPXImageInfo::kCIELab && info.bitDepth <= 2) {
                Put32(c, spec.enumerated);
                for (uint32_t v : {100u, 0u, 170u, 1u, 200u, 1u, 0x00443530u}) Put32(c, v);
            } else if (spec.method == 1) {
                Put32(c, spec.enumerated);
            } else {
                c.Append(spec.profile.GetData(), spec.profile.GetLength());
            }
            Box(header, "colr", c);
        }
    }
    if (info.paletteEntries > 0) {
        c = GBuffer();
        Put16(c, info.paletteEntries);
        Put8(c, info.paletteColumns);
        for (int32_t i = 0; i < info.paletteColumns; ++i) Put8(c, static_cast<uint32_t>(info.bitDepth - 1));
        c.Append(info.palette.GetData(), info.palette.GetLength());
        Box(header, "pclr", c);
    }
    if (!info.componentMappings.empty()) {
        c = GBuffer();
        for (const int32_t mapping : info.componentMappings) {
            const auto packed = static_cast<uint32_t>(mapping);
            Put16(c, packed & 0xFFFF);
            Put8(c, packed >> 16 & 0xFF);
            Put8(c, packed >> 24);
        }
        Box(header, "cmap", c);
    }
    if (!info.channels.empty()) {
        c = GBuffer();
        Put16(c, static_cast<uint32_t>(info.channels.size()));
        for (const auto& channel : info.channels)
            for (const uint16_t v : channel) Put16(c, v);
        Box(header, "cdef", c);
    }
    Box(out, "jp2h", header);
    // The codestream box runs to the end of the file.
    Put32(out, 0);
    out.Append("jp2c", 4);
    return out;
}

GJPXEncode::GJPXEncode(GInStream& src, GJPXImageInfoRef info, const GJPXEncodeParams& p)
    : source(GMaybeOwned<GInStream>(src)), image(std::move(info)), params(p) {
    Setup();
}

GJPXEncode::GJPXEncode(std::unique_ptr<GInStream> src, GJPXImageInfoRef info, const GJPXEncodeParams& p)
    : source(GMaybeOwned<GInStream>(std::move(src))), image(std::move(info)), params(p) {
    Setup();
}

GJPXEncode::~GJPXEncode() = default;

void GJPXEncode::Setup() {
    if (!image) Fail();
    const GJPXImageInfo& info = *image;
    const int32_t depth = info.bitDepth;
    if (info.width < 1 || info.height < 1 || info.components < 1 || info.components > 16384 || depth < 1 ||
        depth > 16)
        Fail();
    const int64_t sampleBytes = depth > 8 ? 2 : 1;
    if (int64_t{info.width} * info.components * sampleBytes * kBandRows > kMaxBandBytes) Fail();
    if (!samples) {
        if (depth < 8) {
            samples = GMaybeOwned<GInStream>(std::make_unique<GImageBitExpander>(
                *source, info.width, info.height, info.components, depth));
        } else {
            samples = GMaybeOwned<GInStream>(*source);
        }
    }

    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tile_size_on = OPJ_TRUE;
    p.cp_tdx = kTileSide;
    p.cp_tdy = kTileSide;
    p.cblockw_init = 8;
    p.cblockh_init = 8;
    p.res_spec = 1;
    p.prcw_init[0] = 32768;
    p.prch_init[0] = 32768;
    p.csty |= 0x01;
    p.cp_disto_alloc = 1;
    p.tcp_numlayers = 1;
    p.tcp_mct = info.components == 3 && info.GetColorSpaceCode() == GJPXImageInfo::kSRGB ? 1 : 0;
    if (params.lossy == 1) {
        p.irreversible = 1;
        p.tcp_rates[0] = 100.0f / (17.5f * static_cast<float>(params.quality) + 2.5f);
    } else {
        p.tcp_rates[0] = 1;
    }
    // A tile side of at least 2^(resolutions - 1): fewer for small images.
    const int32_t side = std::min({info.width, info.height, kTileSide});
    int32_t resolutions = 1;
    while (resolutions < p.numresolution && (1 << resolutions) <= side) ++resolutions;
    p.numresolution = resolutions;

    auto c = std::make_unique<Codec>();
    c->codec = opj_create_compress(OPJ_CODEC_J2K);
    if (!c->codec) Fail();
    std::vector<opj_image_cmptparm_t> parts(static_cast<size_t>(info.components));
    for (opj_image_cmptparm_t& part : parts) {
        std::memset(&part, 0, sizeof part);
        part.dx = 1;
        part.dy = 1;
        part.w = static_cast<OPJ_UINT32>(info.width);
        part.h = static_cast<OPJ_UINT32>(info.height);
        part.prec = static_cast<OPJ_UINT32>(depth);
        part.sgnd = 0;
    }
    c->image =
        opj_image_tile_create(static_cast<OPJ_UINT32>(info.components), parts.data(), OPJ_CLRSPC_UNSPECIFIED);
    if (!c->image) Fail();
    c->image->x0 = 0;
    c->image->y0 = 0;
    c->image->x1 = static_cast<OPJ_UINT32>(info.width);
    c->image->y1 = static_cast<OPJ_UINT32>(info.height);
    if (!opj_setup_encoder(c->codec, &p, c->image)) Fail();
    output = HeaderBoxes(info);
    c->stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    if (!c->stream) throw GSimpleException(GExceptionCode::kInvalidDecodeData);
    opj_stream_set_user_data(c->stream, &output, nullptr);
    opj_stream_set_write_function(c->stream, WriteOutput);
    if (!opj_start_compress(c->codec, c->image, c->stream)) Fail();
    codec = std::move(c);
    nextBand = 0;
    bands = (info.height + kBandRows - 1) / kBandRows;
}

void GJPXEncode::EncodeBand() {
    const GJPXImageInfo& info = *image;
    const int32_t rows = std::min(kBandRows, info.height - nextBand * kBandRows);
    const int32_t sampleBytes = info.bitDepth > 8 ? 2 : 1;
    const int32_t pixelBytes = info.components * sampleBytes;
    // Below kMaxBandBytes: checked at setup.
    const int32_t rowBytes = info.width * pixelBytes;
    const int32_t want = rowBytes * rows;
    band.SetLength(0);
    if (GFilterSupport::AppendFull(*samples, band, want) != want) Fail();
    const auto* data = reinterpret_cast<const unsigned char*>(band.GetData());
    const int32_t across = (info.width + kTileSide - 1) / kTileSide;
    std::vector<unsigned char> tile;
    for (int32_t t = 0; t < across; ++t) {
        const int32_t x0 = t * kTileSide;
        const int32_t tileWidth = std::min(kTileSide, info.width - x0);
        tile.resize(static_cast<size_t>(tileWidth) * rows * pixelBytes);
        unsigned char* to = tile.data();
        for (int32_t c = 0; c < info.components; ++c) {
            for (int32_t y = 0; y < rows; ++y) {
                const unsigned char* from = data + static_cast<size_t>(y) * rowBytes +
                                            (size_t(x0) * info.components + c) * sampleBytes;
                if (sampleBytes == 1) {
                    for (int32_t x = 0; x < tileWidth; ++x)
                        *to++ = from[static_cast<size_t>(x) * info.components];
                } else {
                    for (int32_t x = 0; x < tileWidth; ++x) {
                        const unsigned char* s = from + static_cast<size_t>(x) * pixelBytes;
                        const uint16_t v = static_cast<uint16_t>(s[0] << 8 | s[1]);
                        std::memcpy(to, &v, 2);
                        to += 2;
                    }
                }
            }
        }
        if (!opj_write_tile(codec->codec, static_cast<OPJ_UINT32>(nextBand * across + t), tile.data(),
                            static_cast<OPJ_UINT32>(tile.size()), codec->stream))
            Fail();
    }
    ++nextBand;
    if (nextBand == bands) {
        if (!opj_end_compress(codec->codec, codec->stream)) Fail();
        codec->ended = true;
    }
}

int32_t GJPXEncode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max <= 0) return 0;
    while (output.GetLength() - outputStart < max && nextBand < bands) EncodeBand();
    const int32_t n = std::min(max, output.GetLength() - outputStart);
    if (n <= 0) return -1;
    out.Assign(output.GetData() + outputStart, n);
    outputStart += n;
    // Handed-out bytes go once they are half the buffer: linear in all.
    if (outputStart * 2 >= output.GetLength()) {
        output.Remove(0, outputStart);
        outputStart = 0;
    }
    delivered += n;
    return n;
}

void GJPXEncode::Reset() {
    codec.reset();
    samples->Reset();
    output.SetLength(0);
    outputStart = 0;
    delivered = 0;
    Setup();
}

std::unique_ptr<GInStream> GJPXEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    sourceClone->Reset();
    auto clone = std::make_unique<GJPXEncode>(std::move(sourceClone), image, params);
    GFilterSupport::SkipDelivered(*clone, delivered);
    return clone;
}
