#include "fonts/objects/GFParsedStreamFactory.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GFileInStream.h"
#include "base/io/GPathName.h"
#include "base/io/GStreamUtils.h"
#include "fonts/encodings/GFFreeTypeException.h"
#include "fonts/encodings/GFFreeTypeStream.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFCMapParser.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFFontType1.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFMessages.h"

namespace {

// FreeType calls both bare CFF and OpenType CFF fonts "CFF".
GRef<GFParsedStreamImp> MakeCFF(std::unique_ptr<GFFreeTypeFace> face) {
    const bool openType = FT_IS_SFNT(face->Get());
    return GRef<GFParsedStreamImp>(new GFFontCFFImp(std::move(face), openType));
}

GRef<GFParsedStreamImp> MakeType1(std::unique_ptr<GFFreeTypeFace> face) {
    return GRef<GFParsedStreamImp>(new GFFontType1Imp(std::move(face)));
}

GRef<GFParsedStreamImp> MakeTrueType(std::unique_ptr<GFFreeTypeFace> face) {
    return GRef<GFParsedStreamImp>(new GFFontTrueTypeImp(std::move(face)));
}

struct Makers {
    std::mutex lock;
    std::map<std::string, GFParsedStreamFactory::FontMaker> byFormat{
        {"TrueType", MakeTrueType}, {"Type 1", MakeType1}, {"CID Type 1", MakeType1}, {"CFF", MakeCFF}};
};

Makers& GetMakers() {
    static Makers makers;
    return makers;
}

std::atomic<int64_t> openCount{0};

std::unique_ptr<GFFreeTypeFace> OpenFace(GFFreeTypeStream record, int32_t faceIndex) {
    ++openCount;
    return GFFreeTypeFace::Open(std::move(record), faceIndex);
}

GRef<GFParsedStreamImp> Make(std::unique_ptr<GFFreeTypeFace> face) {
    const char* format = FT_Get_Font_Format(face->Get());
    GFParsedStreamFactory::FontMaker maker = GFParsedStreamFactory::GetFontMaker(format ? format : "");
    return maker ? maker(std::move(face)) : GRef<GFParsedStreamImp>();
}

// The file's bytes, read into a buffer of the file's size.
GFFreeTypeStream FileRecord(GFileInStream& file) {
    const int64_t size = file.GetSize();
    if (size <= 0 || size >= GBuffer::kMaxLength) return GFFreeTypeStreams::MakeMemoryStream(file);
    auto bytes = std::make_unique<GBuffer>();
    bytes->Reserve(static_cast<int>(size));
    GStreamUtils::ReadAll(file, *bytes);
    GFMemoryInStream stream(std::move(bytes));
    return GFFreeTypeStreams::MakeStreamOverMemory(stream);
}

GFFreeTypeStream FileRecord(const GPathName& path) {
    GFileInStream file(path);
    return FileRecord(file);
}

GRef<GFParsedStreamImp> CollectionFace(GFFreeTypeStream record, int32_t faceIndex) {
    if (record->size < 4 || std::memcmp(record->base, "ttcf", 4) != 0)
        throw GFException(GFMessage::kNotCollection);
    return Make(OpenFace(std::move(record), faceIndex));
}

// What FreeType cannot open may be a CMap resource.
GRef<GFParsedStreamImp> FontOrCMap(GFFreeTypeStream record, const GInStream& source, int32_t faceIndex = 0) {
    std::unique_ptr<GFFreeTypeFace> face;
    try {
        face = OpenFace(std::move(record), faceIndex);
    } catch (const GFFreeTypeException&) {
        if (GRef<GFParsedStreamImp> cmap = GFCMapParser::Parse(source)) return cmap;
        throw;
    }
    return Make(std::move(face));
}

// The face of record at the design coordinates of its axes by name, the
// others at the integer part of their defaults.
GRef<GFParsedStreamImp> Instance(GFFreeTypeStream record, const GHashMap<GBuffer, double>& design) {
    std::unique_ptr<GFFreeTypeFace> face = OpenFace(std::move(record), 0);
    FT_Face f = face->Get();
    FT_MM_Var* var = nullptr;
    if (FT_Error error = FT_Get_MM_Var(f, &var)) throw GFFreeTypeException(error);
    std::vector<FT_Long> coordinates;
    for (FT_UInt i = 0; i < var->num_axis; ++i) {
        const FT_Var_Axis& axis = var->axis[i];
        double value = 0;
        if (!design.Find(GBuffer(axis.name ? axis.name : ""), value))
            value = static_cast<double>(axis.def >> 16);
        // Within the axis, where FreeType takes it.
        value = std::clamp(value, static_cast<double>(axis.minimum >> 16),
                           static_cast<double>(axis.maximum >> 16));
        coordinates.push_back(static_cast<FT_Long>(value));
    }
    FT_Done_MM_Var(GFFreeTypeLibrary::Get()->GetHandle(), var);
    // -1 is the Type 1 driver's word for coordinates the face already has.
    const FT_Error error =
        FT_Set_MM_Design_Coordinates(f, static_cast<FT_UInt>(coordinates.size()), coordinates.data());
    if (error != 0 && error != -1) throw GFFreeTypeException(error);
    return Make(std::move(face));
}

}  // namespace

GRef<GFParsedStreamImp> GFParsedStreamFactory::Parse(const GPathName& path) {
    GFileInStream file(path);
    return FontOrCMap(FileRecord(file), file);
}

GRef<GFParsedStreamImp> GFParsedStreamFactory::Parse(const GArray<GPathName>& paths) {
    if (paths.IsEmpty()) return {};
    std::unique_ptr<GFFreeTypeFace> face = OpenFace(FileRecord(paths[0]), 0);
    for (int32_t i = 1; i < paths.GetCount(); ++i) face->Attach(FileRecord(paths[i]));
    return Make(std::move(face));
}

GRef<GFParsedStreamImp> GFParsedStreamFactory::Parse(const GInStream& stream) {
    return FontOrCMap(GFFreeTypeStreams::MakeMemoryStream(stream), stream);
}

GRef<GFParsedStreamImp> GFParsedStreamFactory::Parse(std::unique_ptr<GBuffer> bytes, int32_t faceIndex) {
    GFMemoryInStream stream(std::move(bytes));
    return FontOrCMap(GFFreeTypeStreams::MakeStreamOverMemory(stream), stream, faceIndex);
}

GRef<GFParsedStreamImp> GFParsedStreamFactory::ParseInstance(const GPathName& path,
                                                             const GHashMap<GBuffer, double>& design) {
    return Instance(FileRecord(path), design);
}

GRef<GFParsedStreamImp> GFParsedStreamFactory::ParseInstance(std::unique_ptr<GBuffer> bytes,
                                                             const GHashMap<GBuffer, double>& design) {
    GFMemoryInStream stream(std::move(bytes));
    return Instance(GFFreeTypeStreams::MakeStreamOverMemory(stream), design);
}

GRef<GFParsedStreamImp> GFParsedStreamFactory::ParseCollectionFace(const GPathName& path, int32_t faceIndex) {
    return CollectionFace(FileRecord(path), faceIndex);
}

GRef<GFParsedStreamImp> GFParsedStreamFactory::ParseCollectionFace(const GFMemoryInStream& bytes,
                                                                   int32_t faceIndex) {
    return CollectionFace(GFFreeTypeStreams::MakeStreamOverMemory(bytes), faceIndex);
}

std::unique_ptr<GFMemoryInStream> GFParsedStreamFactory::ReadFile(const GPathName& path) {
    GFileInStream file(path);
    const int64_t size = file.GetSize();
    auto bytes = std::make_unique<GBuffer>();
    if (size > 0 && size < GBuffer::kMaxLength) bytes->Reserve(static_cast<int>(size));
    GStreamUtils::ReadAll(file, *bytes);
    return std::make_unique<GFMemoryInStream>(std::move(bytes));
}

void GFParsedStreamFactory::SetFontMaker(const char* format, FontMaker maker) {
    Makers& makers = GetMakers();
    std::lock_guard<std::mutex> guard(makers.lock);
    if (maker) {
        makers.byFormat[format] = maker;
    } else {
        makers.byFormat.erase(format);
    }
}

GFParsedStreamFactory::FontMaker GFParsedStreamFactory::GetFontMaker(const char* format) {
    Makers& makers = GetMakers();
    std::lock_guard<std::mutex> guard(makers.lock);
    auto found = makers.byFormat.find(format);
    return found == makers.byFormat.end() ? nullptr : found->second;
}

int64_t GFParsedStreamFactory::GetOpenCount() { return openCount.load(); }
