#pragma once

// Encodes small JPEG 2000 images with OpenJPEG's own encoder, so the decoder
// is tested against data it did not make; builds JP2 boxes by hand around
// them.

#include <openjpeg.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace jpxtest {

struct Sink {
    std::string bytes;
    size_t at = 0;
};

inline OPJ_SIZE_T Write(void* data, OPJ_SIZE_T n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->bytes.size() < sink->at + n) sink->bytes.resize(sink->at + n);
    std::memcpy(&sink->bytes[sink->at], data, n);
    sink->at += n;
    return n;
}
inline OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    sink->at += static_cast<size_t>(n);
    if (sink->bytes.size() < sink->at) sink->bytes.resize(sink->at);
    return n;
}
inline OPJ_BOOL Seek(OPJ_OFF_T n, void* user) {
    static_cast<Sink*>(user)->at = static_cast<size_t>(n);
    return OPJ_TRUE;
}

struct Image {
    int width = 4;
    int height = 4;
    int components = 1;
    int precision = 8;
    int tileHeight = 0;  // 0: one tile
    bool jp2 = false;
    int subsampleSecond = 1;
    // Sample value of component c at (x, y).
    std::function<int(int c, int x, int y)> sample = [](int c, int x, int y) {
        return (x * 7 + y * 13 + c * 29) & 255;
    };
};

// Lossless encoding of the image; empty on failure.
inline std::string Encode(const Image& spec) {
    std::vector<opj_image_cmptparm_t> parms(static_cast<size_t>(spec.components));
    for (int c = 0; c < spec.components; ++c) {
        opj_image_cmptparm_t& p = parms[static_cast<size_t>(c)];
        std::memset(&p, 0, sizeof p);
        int sub = c == 1 ? spec.subsampleSecond : 1;
        p.dx = static_cast<OPJ_UINT32>(sub);
        p.dy = static_cast<OPJ_UINT32>(sub);
        p.w = static_cast<OPJ_UINT32>((spec.width + sub - 1) / sub);
        p.h = static_cast<OPJ_UINT32>((spec.height + sub - 1) / sub);
        p.prec = static_cast<OPJ_UINT32>(spec.precision);
        p.sgnd = 0;
    }
    OPJ_COLOR_SPACE space = spec.components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(spec.components), parms.data(), space);
    if (!image) return {};
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(spec.width);
    image->y1 = static_cast<OPJ_UINT32>(spec.height);
    for (int c = 0; c < spec.components; ++c) {
        opj_image_comp_t& comp = image->comps[c];
        for (OPJ_UINT32 y = 0; y < comp.h; ++y) {
            for (OPJ_UINT32 x = 0; x < comp.w; ++x) {
                int v = spec.sample(c, static_cast<int>(x), static_cast<int>(y));
                comp.data[y * comp.w + x] =
                    v & ((spec.precision >= 31) ? 0x7FFFFFFF : ((1 << spec.precision) - 1));
            }
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = 1;
    if (spec.tileHeight > 0) {
        parameters.tile_size_on = OPJ_TRUE;
        parameters.cp_tdx = spec.width;
        parameters.cp_tdy = spec.tileHeight;
    }
    opj_codec_t* codec = opj_create_compress(spec.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    Sink sink;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, Write);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
              opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : std::string();
}

inline std::string U32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string Box(const std::string& type, const std::string& content) {
    return U32(uint32_t(content.size() + 8)) + type + content;
}

inline const std::string kSignature = Box("jP  ", "\x0D\x0A\x87\x0A");
inline const std::string kFtyp = Box("ftyp", "jp2 " + U32(0) + "jp2 ");

inline std::string Ihdr(uint32_t w, uint32_t h, uint16_t n, uint8_t bpc) {
    return Box("ihdr", U32(h) + U32(w) + std::string{char(n >> 8), char(n), char(bpc), 7, 0, 0});
}

inline std::string Colr(int method, int precedence, int approximation, uint32_t space) {
    return Box("colr", std::string{char(method), char(precedence), char(approximation)} + U32(space));
}

}  // namespace jpxtest
