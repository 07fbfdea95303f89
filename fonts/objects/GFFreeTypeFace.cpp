#include "fonts/objects/GFFreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "fonts/encodings/GFFreeTypeException.h"

struct GFFreeTypeLibrary::Lock {
    std::mutex mutex;
};

GFFreeTypeLibrary::GFFreeTypeLibrary() : library(nullptr), lock(std::make_unique<Lock>()) {
    if (FT_Error error = FT_Init_FreeType(&library)) throw GFFreeTypeException(error);
}

GFFreeTypeLibrary::~GFFreeTypeLibrary() { FT_Done_FreeType(library); }

GRef<GFFreeTypeLibrary> GFFreeTypeLibrary::Get() {
    // Held by the slot until the process ends, and by every face.
    static std::mutex made;
    static GRef<GFFreeTypeLibrary> instance;
    std::lock_guard<std::mutex> guard(made);
    if (!instance) instance = GRef<GFFreeTypeLibrary>(new GFFreeTypeLibrary());
    return instance;
}

GFFreeTypeFace::GFFreeTypeFace(GRef<GFFreeTypeLibrary> l, GFFreeTypeStream s)
    : library(std::move(l)), stream(std::move(s)) {}

std::unique_ptr<GFFreeTypeFace> GFFreeTypeFace::Open(GFFreeTypeStream record, int32_t faceIndex) {
    std::unique_ptr<GFFreeTypeFace> opened(new GFFreeTypeFace(GFFreeTypeLibrary::Get(), std::move(record)));
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = opened->stream.get();
    FT_Error error;
    {
        std::lock_guard<std::mutex> guard(opened->library->lock->mutex);
        error = FT_Open_Face(opened->library->GetHandle(), &args, faceIndex, &opened->face);
    }
    if (error) {
        opened->face = nullptr;
        throw GFFreeTypeException(error);
    }
    return opened;
}

GFFreeTypeFace::~GFFreeTypeFace() {
    if (face) {
        std::lock_guard<std::mutex> guard(library->lock->mutex);
        FT_Done_Face(face);
    }
}

void GFFreeTypeFace::Attach(GFFreeTypeStream metrics) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = metrics.get();
    if (FT_Error error = FT_Attach_Stream(face, &args)) throw GFFreeTypeException(error);
}
