#include "fonts/encodings/GFFreeTypeStream.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include <cstdlib>
#include <cstring>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/encodings/GFFreeTypeException.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/objects/GFMessages.h"

namespace {

GFFreeTypeStream NewRecord() {
    auto* record = static_cast<FT_StreamRec*>(std::calloc(1, sizeof(FT_StreamRec)));
    if (!record) throw GFFreeTypeException(FT_Err_Out_Of_Memory);
    return GFFreeTypeStream(record);
}

void CloseBuffer(FT_Stream stream) {
    delete static_cast<GBuffer*>(stream->descriptor.pointer);
    std::memset(stream, 0, sizeof(FT_StreamRec));
}

void CloseMemoryClone(FT_Stream stream) {
    delete static_cast<GFMemoryInStream*>(stream->descriptor.pointer);
    std::memset(stream, 0, sizeof(FT_StreamRec));
}

// The source of a callback record: a clone and where it stands.
struct CallbackSource {
    std::unique_ptr<GInStream> stream;
    int64_t position = 0;
    GBuffer chunk;
};

unsigned long ReadCallback(FT_Stream record, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
    // FreeType calls this from C: nothing may pass through.
    try {
        auto* source = static_cast<CallbackSource*>(record->descriptor.pointer);
        const int64_t target = static_cast<int64_t>(offset);
        if (target < source->position) {
            source->stream->Reset();
            source->position = 0;
        }
        if (target > source->position) source->position += source->stream->Skip(target - source->position);
        if (source->position != target) return 0;
        unsigned long copied = 0;
        while (copied < count) {
            const unsigned long want = count - copied;
            const int32_t ask = want > 1048576 ? 1048576 : static_cast<int32_t>(want);
            const int32_t got = source->stream->Read(source->chunk, ask);
            if (got <= 0) break;
            std::memcpy(buffer + copied, source->chunk.GetData(), static_cast<size_t>(got));
            copied += static_cast<unsigned long>(got);
            source->position += got;
        }
        return copied;
    } catch (...) {
        return 0;
    }
}

void CloseCallback(FT_Stream stream) {
    delete static_cast<CallbackSource*>(stream->descriptor.pointer);
    std::memset(stream, 0, sizeof(FT_StreamRec));
}

}  // namespace

void GFFreeTypeStreamDeleter::operator()(FT_StreamRec_* record) const {
    if (!record) return;
    if (record->close) record->close(record);
    std::free(record);
}

GFFreeTypeStream GFFreeTypeStreams::MakeMemoryStream(const GInStream& stream) {
    GFFreeTypeStream record = NewRecord();
    auto bytes = std::make_unique<GBuffer>();
    {
        std::unique_ptr<GInStream> clone = stream.Clone();
        if (!clone) throw GFException(GFMessage::kNoData);
        GStreamUtils::ReadAll(*clone, *bytes);
    }
    record->base = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes->GetData()));
    record->size = static_cast<unsigned long>(bytes->GetLength());
    record->descriptor.pointer = bytes.release();
    record->close = CloseBuffer;
    return record;
}

GFFreeTypeStream GFFreeTypeStreams::MakeStreamOverMemory(const GFMemoryInStream& stream) {
    GFFreeTypeStream record = NewRecord();
    auto clone = std::make_unique<GFMemoryInStream>(stream);
    record->base = reinterpret_cast<unsigned char*>(const_cast<char*>(clone->GetData()));
    record->size = static_cast<unsigned long>(clone->GetLength());
    record->descriptor.pointer = clone.release();
    record->close = CloseMemoryClone;
    return record;
}

GFFreeTypeStream GFFreeTypeStreams::MakeCallbackStream(const GInStream& stream) {
    GFFreeTypeStream record = NewRecord();
    auto source = std::make_unique<CallbackSource>();
    source->stream = stream.Clone();
    if (!source->stream) throw GFException(GFMessage::kNoData);
    source->stream->Reset();
    record->size = static_cast<unsigned long>(GStreamUtils::GetLength(*source->stream));
    record->descriptor.pointer = source.release();
    record->read = ReadCallback;
    record->close = CloseCallback;
    return record;
}

bool GFFreeTypeStreams::MakeStreamInMemory(FT_StreamRec_* record) {
    if (!record) return false;
    if (!record->read) return record->base != nullptr && record->size > 0;
    if (record->size == 0 || record->size > static_cast<unsigned long>(GBuffer::kMaxLength)) return false;
    auto bytes = std::make_unique<GBuffer>();
    bytes->SetLength(static_cast<int>(record->size));
    unsigned char* target = reinterpret_cast<unsigned char*>(bytes->GetWritableData());
    if (record->read(record, 0, target, record->size) != record->size) return false;
    const unsigned long position = record->pos;
    if (record->close) record->close(record);
    record->base = target;
    record->size = static_cast<unsigned long>(bytes->GetLength());
    record->pos = position;
    record->descriptor.pointer = bytes.release();
    record->read = nullptr;
    record->close = CloseBuffer;
    return true;
}
