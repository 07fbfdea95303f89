#include "pdf/filters/GDCTDecode.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <exception>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "pdf/filters/GFilterSupport.h"

namespace {

// The library's error record with the jump taken on a fatal error.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
extern "C" void EmitMessage(j_common_ptr, int) {}
extern "C" void OutputMessage(j_common_ptr) {}

void InitErrors(ErrorManager& errors) {
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.emit_message = EmitMessage;
    errors.pub.output_message = OutputMessage;
}

// Runs one step of library calls; false when the library failed. The step
// must hold no object with a destructor: a failure jumps over its frame.
bool Guarded(ErrorManager& errors, void (*step)(void*), void* argument) {
    if (setjmp(errors.jump)) return false;
    step(argument);
    return true;
}

[[noreturn]] void ThrowLibrary() { throw GSimpleException(GExceptionCode::kJPEGLibrary); }

const JOCTET kFakeEnd[2] = {0xFF, 0xD9};

}  // namespace

// Everything the library points into, kept at one address.
struct GDCTDecode::Codec {
    jpeg_decompress_struct info{};
    jpeg_source_mgr manager{};
    ErrorManager errors{};
    GInStream* source = nullptr;
    GBuffer chunk;
    bool* complete = nullptr;
    std::exception_ptr failure;
    bool created = false;
};

namespace {

GDCTDecode::Codec& CodecOf(j_decompress_ptr info) {
    return *reinterpret_cast<GDCTDecode::Codec*>(reinterpret_cast<char*>(info->src) -
                                                 offsetof(GDCTDecode::Codec, manager));
}

extern "C" void InitSource(j_decompress_ptr) {}
extern "C" void TermSource(j_decompress_ptr) {}

extern "C" boolean FillInput(j_decompress_ptr info) {
    GDCTDecode::Codec& codec = CodecOf(info);
    int32_t got = -1;
    try {
        got = codec.source->Read(codec.chunk, GDCTDecode::kChunk);
    } catch (...) {
        codec.failure = std::current_exception();
    }
    if (codec.failure) ErrorExit(reinterpret_cast<j_common_ptr>(info));
    if (got < 1) {
        *codec.complete = false;
        codec.manager.next_input_byte = kFakeEnd;
        codec.manager.bytes_in_buffer = 2;
    } else {
        codec.manager.next_input_byte = reinterpret_cast<const JOCTET*>(codec.chunk.GetData());
        codec.manager.bytes_in_buffer = static_cast<size_t>(got);
    }
    return TRUE;
}

extern "C" void SkipInput(j_decompress_ptr info, long n) {
    if (n <= 0) return;
    jpeg_source_mgr& manager = *info->src;
    while (static_cast<size_t>(n) > manager.bytes_in_buffer) {
        n -= static_cast<long>(manager.bytes_in_buffer);
        manager.bytes_in_buffer = 0;
        FillInput(info);
    }
    manager.next_input_byte += n;
    manager.bytes_in_buffer -= static_cast<size_t>(n);
}

struct ReadRows {
    GDCTDecode::Codec* codec;
    JSAMPROW row;
    JDIMENSION got;
};

}  // namespace

GDCTDecode::GDCTDecode(GInStream& src, int32_t transform)
    : source(GMaybeOwned<GInStream>(src)), colorTransform(transform) {}

GDCTDecode::GDCTDecode(std::unique_ptr<GInStream> src, int32_t transform)
    : source(GMaybeOwned<GInStream>(std::move(src))), colorTransform(transform) {}

GDCTDecode::~GDCTDecode() { Release(); }

bool GDCTDecode::IsSourceComplete() const { return complete; }

int32_t GDCTDecode::GetWidth() const { return codec ? static_cast<int32_t>(codec->info.output_width) : 0; }
int32_t GDCTDecode::GetHeight() const { return codec ? static_cast<int32_t>(codec->info.output_height) : 0; }
int32_t GDCTDecode::GetComponents() const {
    return codec ? static_cast<int32_t>(codec->info.output_components) : 0;
}

void GDCTDecode::Release() {
    if (!codec) return;
    if (codec->created) {
        Codec* c = codec.get();
        if (c->info.global_state != 0 && c->info.output_height > 0 &&
            c->info.output_scanline == c->info.output_height) {
            Guarded(
                c->errors, [](void* a) { jpeg_finish_decompress(&static_cast<Codec*>(a)->info); }, c);
        }
        jpeg_destroy_decompress(&c->info);
    }
    codec.reset();
}

void GDCTDecode::Start() {
    codec = std::make_unique<Codec>();
    Codec* c = codec.get();
    c->source = source.Get();
    c->complete = &complete;
    InitErrors(c->errors);
    c->info.err = &c->errors.pub;
    c->manager.init_source = InitSource;
    c->manager.fill_input_buffer = FillInput;
    c->manager.skip_input_data = SkipInput;
    c->manager.resync_to_restart = jpeg_resync_to_restart;
    c->manager.term_source = TermSource;
    struct Header {
        Codec* codec;
        int32_t transform;
    } header{c, colorTransform};
    const bool ok = Guarded(
        c->errors,
        [](void* a) {
            auto* h = static_cast<Header*>(a);
            jpeg_decompress_struct& info = h->codec->info;
            jpeg_create_decompress(&info);
            h->codec->created = true;
            info.mem->max_memory_to_use = kMaxMemory;
            info.src = &h->codec->manager;
            jpeg_read_header(&info, TRUE);
            if (!info.saw_Adobe_marker) {
                const int n = info.num_components;
                const bool convert3 = n == 3 && (h->transform == 1 || h->transform == -1);
                const bool convert4 = n == 4 && h->transform == 1;
                if (convert3) {
                    info.jpeg_color_space = JCS_YCbCr;
                    info.out_color_space = JCS_RGB;
                } else if (convert4) {
                    info.jpeg_color_space = JCS_YCCK;
                    info.out_color_space = JCS_CMYK;
                } else if (h->transform == 0 || h->transform == 1 || h->transform == -1) {
                    info.jpeg_color_space = JCS_UNKNOWN;
                    info.out_color_space = JCS_UNKNOWN;
                }
            }
            jpeg_start_decompress(&info);
        },
        &header);
    if (!ok) {
        std::exception_ptr failure = c->failure;
        Release();
        if (failure) std::rethrow_exception(failure);
        ThrowLibrary();
    }
    // At most 65,500 x 10 bytes: the library bounds both.
    const int64_t rowBytes = int64_t{c->info.output_width} * c->info.output_components;
    row.SetLength(static_cast<int>(rowBytes));
    rowStart = static_cast<int32_t>(rowBytes);
}

int32_t GDCTDecode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (!codec) Start();
    if (max <= 0) return 0;
    Codec* c = codec.get();
    const int32_t rowBytes = row.GetLength();
    int32_t got = std::min(max, rowBytes - rowStart);
    char* data = GFilterSupport::Grow(out, got, max);
    std::memcpy(data, row.GetData() + rowStart, static_cast<size_t>(got));
    rowStart += got;
    while (got < max && c->info.output_scanline < c->info.output_height) {
        // A whole row goes straight into out; a part passes through the row.
        const bool direct = max - got >= rowBytes;
        data = GFilterSupport::Grow(out, got + (direct ? rowBytes : 0), max);
        ReadRows step{c, reinterpret_cast<JSAMPROW>(direct ? data + got : row.GetWritableData()), 0};
        const bool ok = Guarded(
            c->errors,
            [](void* a) {
                auto* s = static_cast<ReadRows*>(a);
                s->got = jpeg_read_scanlines(&s->codec->info, &s->row, 1);
            },
            &step);
        if (!ok) {
            std::exception_ptr failure = c->failure;
            Release();
            if (failure) std::rethrow_exception(failure);
            ThrowLibrary();
        }
        if (step.got == 0) break;
        if (direct) {
            got += rowBytes;
            continue;
        }
        const int32_t n = max - got;
        data = GFilterSupport::Grow(out, got + n, max);
        std::memcpy(data + got, row.GetData(), static_cast<size_t>(n));
        rowStart = n;
        got += n;
    }
    out.SetLength(got);
    if (got > 0) {
        delivered += got;
        return got;
    }
    return c->info.output_scanline < c->info.output_height ? 0 : -1;
}

void GDCTDecode::Reset() {
    Release();
    source->Reset();
    row.SetLength(0);
    rowStart = 0;
    delivered = 0;
    complete = true;
}

std::unique_ptr<GInStream> GDCTDecode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    auto clone = std::make_unique<GDCTDecode>(std::move(sourceClone), colorTransform);
    clone->source->Reset();
    if (codec) {
        GFilterSupport::SkipDelivered(*clone, delivered);
        clone->delivered = delivered;
    }
    return clone;
}

// The encoder's library records.
struct GDCTEncode::Codec {
    jpeg_compress_struct info{};
    jpeg_destination_mgr manager{};
    ErrorManager errors{};
    GBuffer chunk;
    GBuffer* pending = nullptr;
    bool created = false;
    bool finished = false;
};

namespace {

GDCTEncode::Codec& CodecOf(j_compress_ptr info) {
    return *reinterpret_cast<GDCTEncode::Codec*>(reinterpret_cast<char*>(info->dest) -
                                                 offsetof(GDCTEncode::Codec, manager));
}

extern "C" void InitDestination(j_compress_ptr info) {
    GDCTEncode::Codec& codec = CodecOf(info);
    codec.chunk.SetLength(GDCTEncode::kChunk);
    codec.manager.next_output_byte = reinterpret_cast<JOCTET*>(codec.chunk.GetWritableData());
    codec.manager.free_in_buffer = GDCTEncode::kChunk;
}

extern "C" boolean EmptyOutput(j_compress_ptr info) {
    GDCTEncode::Codec& codec = CodecOf(info);
    codec.pending->Append(codec.chunk.GetData(), GDCTEncode::kChunk);
    codec.manager.next_output_byte = reinterpret_cast<JOCTET*>(codec.chunk.GetWritableData());
    codec.manager.free_in_buffer = GDCTEncode::kChunk;
    return TRUE;
}

extern "C" void TermDestination(j_compress_ptr info) {
    GDCTEncode::Codec& codec = CodecOf(info);
    codec.pending->Append(codec.chunk.GetData(),
                          GDCTEncode::kChunk - static_cast<int>(codec.manager.free_in_buffer));
}

struct WriteRow {
    GDCTEncode::Codec* codec;
    JSAMPROW row;
};

}  // namespace

GDCTEncode::GDCTEncode(GInStream& src, int32_t w, int32_t h, int32_t n, int32_t transform, int32_t q,
                       bool prog)
    : source(GMaybeOwned<GInStream>(src)),
      width(w),
      height(h),
      components(n),
      colorTransform(transform),
      quality(std::clamp(q, 0, 95)),
      progressive(prog) {}

GDCTEncode::GDCTEncode(std::unique_ptr<GInStream> src, int32_t w, int32_t h, int32_t n, int32_t transform,
                       int32_t q, bool prog)
    : source(GMaybeOwned<GInStream>(std::move(src))),
      width(w),
      height(h),
      components(n),
      colorTransform(transform),
      quality(std::clamp(q, 0, 95)),
      progressive(prog) {}

GDCTEncode::~GDCTEncode() { Release(); }

void GDCTEncode::ConfigureCompressor(jpeg_compress_struct& info) {
    info.write_Adobe_marker = TRUE;
    info.write_JFIF_header = FALSE;
}

void GDCTEncode::AfterStartCompress(jpeg_compress_struct&) {}

void GDCTEncode::Release() {
    if (codec && codec->created) jpeg_destroy_compress(&codec->info);
    codec.reset();
}

void GDCTEncode::Start() {
    codec = std::make_unique<Codec>();
    Codec* c = codec.get();
    c->pending = &pending;
    InitErrors(c->errors);
    c->info.err = &c->errors.pub;
    c->manager.init_destination = InitDestination;
    c->manager.empty_output_buffer = EmptyOutput;
    c->manager.term_destination = TermDestination;
    // The library takes at most 65,500 pixels a side and ten components.
    if (width < 1 || width > 65500 || height < 1 || height > 65500 || components < 1 || components > 10)
        ThrowLibrary();
    struct Setup {
        GDCTEncode* self;
        Codec* codec;
    } setup{this, c};
    bool ok = Guarded(
        c->errors,
        [](void* a) {
            auto* s = static_cast<Setup*>(a);
            jpeg_compress_struct& info = s->codec->info;
            jpeg_create_compress(&info);
            s->codec->created = true;
            info.dest = &s->codec->manager;
            info.image_width = static_cast<JDIMENSION>(s->self->width);
            info.image_height = static_cast<JDIMENSION>(s->self->height);
            info.input_components = s->self->components;
            const int32_t t = s->self->colorTransform;
            const int32_t n = s->self->components;
            J_COLOR_SPACE input = JCS_UNKNOWN;
            J_COLOR_SPACE stored = JCS_UNKNOWN;
            if (t == 1 && n == 4) {
                input = JCS_CMYK;
                stored = JCS_YCCK;
            } else if ((t == 1 || t == -1) && n == 3) {
                input = JCS_RGB;
                stored = JCS_YCbCr;
            }
            info.in_color_space = input;
            if (t == 1 || t == 0 || t == -1) {
                jpeg_set_defaults(&info);
                if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, stored);
            }
        },
        &setup);
    if (ok) {
        ConfigureCompressor(c->info);
        ok = Guarded(
            c->errors,
            [](void* a) {
                auto* s = static_cast<Setup*>(a);
                jpeg_compress_struct& info = s->codec->info;
                jpeg_set_quality(&info, std::max(s->self->quality, 1), TRUE);
                if (s->self->progressive) jpeg_simple_progression(&info);
                jpeg_start_compress(&info, TRUE);
            },
            &setup);
    }
    if (!ok) {
        Release();
        ThrowLibrary();
    }
    AfterStartCompress(c->info);
    rowBuffer.SetLength(0);
}

int32_t GDCTEncode::Read(GBuffer& out, int32_t max) {
    if (!codec) Start();
    GFilterSupport::TakePending(pending, out);
    Codec* c = codec.get();
    const int32_t rowBytes = width * components;  // at most 655,000
    while (out.GetLength() < max) {
        if (c->info.next_scanline < c->info.image_height) {
            rowBuffer.SetLength(0);
            if (GFilterSupport::AppendFull(*source, rowBuffer, rowBytes) != rowBytes)
                throw GSimpleException(GExceptionCode::kUnexpectedEnd);
            WriteRow step{c, reinterpret_cast<JSAMPROW>(rowBuffer.GetWritableData())};
            if (!Guarded(
                    c->errors,
                    [](void* a) {
                        auto* s = static_cast<WriteRow*>(a);
                        jpeg_write_scanlines(&s->codec->info, &s->row, 1);
                    },
                    &step)) {
                Release();
                ThrowLibrary();
            }
        } else if (!c->finished) {
            if (!Guarded(
                    c->errors, [](void* a) { jpeg_finish_compress(&static_cast<Codec*>(a)->info); }, c)) {
                Release();
                ThrowLibrary();
            }
            c->finished = true;
        } else {
            break;
        }
        out.Append(pending.GetData(), pending.GetLength());
        pending.SetLength(0);
    }
    const int32_t got = GFilterSupport::HoldBack(out, max, pending);
    if (got > 0) delivered += got;
    return got;
}

void GDCTEncode::Reset() {
    Release();
    source->Reset();
    pending.SetLength(0);
    delivered = 0;
}

std::unique_ptr<GInStream> GDCTEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    auto clone = std::make_unique<GDCTEncode>(std::move(sourceClone), width, height, components,
                                              colorTransform, quality, progressive);
    clone->source->Reset();
    GFilterSupport::SkipDelivered(*clone, delivered);
    return clone;
}
