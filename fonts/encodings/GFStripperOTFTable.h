#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/io/GInStreamConnector.h"

struct FT_FaceRec_;

// The bytes of one table of an sfnt face, loaded whole.
class GFStripperOTFTable : public GInStreamConnector {
public:
    // GFException 700030 when the face is not an sfnt face; FreeType's error
    // (a missing table, a read error) as GFFreeTypeException.
    GFStripperOTFTable(FT_FaceRec_* face, uint32_t tag);
    ~GFStripperOTFTable() override;

    // The tag of the CFF table, 'CFF '.
    static constexpr uint32_t kCFFTag = 0x43464620;

private:
    explicit GFStripperOTFTable(std::vector<std::unique_ptr<GInStream>> members);
    static std::vector<std::unique_ptr<GInStream>> Assemble(FT_FaceRec_* face, uint32_t tag);
};
