#include "fonts/encodings/GFStripperOTFTable.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFFreeTypeException.h"
#include "fonts/objects/GFMessages.h"

GFStripperOTFTable::GFStripperOTFTable(FT_FaceRec_* face, uint32_t tag)
    : GFStripperOTFTable(Assemble(face, tag)) {}

GFStripperOTFTable::GFStripperOTFTable(std::vector<std::unique_ptr<GInStream>> members)
    : GInStreamConnector(members) {}

GFStripperOTFTable::~GFStripperOTFTable() = default;

std::vector<std::unique_ptr<GInStream>> GFStripperOTFTable::Assemble(FT_FaceRec_* face, uint32_t tag) {
    if (!face || !FT_IS_SFNT(face)) throw GFException(GFMessage::kNotOpenType);
    FT_ULong length = 0;
    if (FT_Error error = FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length)) throw GFFreeTypeException(error);
    if (length > static_cast<FT_ULong>(GBuffer::kMaxLength))
        throw GFFreeTypeException(FT_Err_Array_Too_Large);
    auto bytes = std::make_unique<GBuffer>();
    bytes->SetLength(static_cast<int>(length));
    if (length > 0) {
        if (FT_Error error = FT_Load_Sfnt_Table(
                face, tag, 0, reinterpret_cast<FT_Byte*>(bytes->GetWritableData()), &length))
            throw GFFreeTypeException(error);
    }
    std::vector<std::unique_ptr<GInStream>> members;
    members.push_back(std::make_unique<GMemoryInStream>(bytes.release()));
    return members;
}
