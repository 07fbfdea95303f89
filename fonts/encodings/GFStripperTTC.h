#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GRef.h"
#include "base/io/GInStreamConnector.h"

struct FT_FaceRec_;
class GFParsedStreamImp;

// The font program of a TrueType face: a face of a collection rebuilt as a
// stand-alone font (its own header and table directory, the tables in their
// directory order, each padded to 4 bytes behind it, checksums computed anew
// and head.checkSumAdjustment set so that the whole font sums to 0xB1B0AFBA);
// any other face's file unchanged. The tables are read from the face's
// stream when the stripper is read; only the header and 'head' are kept.
class GFStripperTTC : public GInStreamConnector {
public:
    // The owner keeps the face (and its stream) alive while the stripper
    // lives. GFException 700025 when the face is not a TrueType face, 700500
    // when a table of the directory lies outside the file or the tables add
    // up to more than the file.
    GFStripperTTC(FT_FaceRec_* face, GRef<const GFParsedStreamImp> owner);
    ~GFStripperTTC() override;

private:
    explicit GFStripperTTC(std::vector<std::unique_ptr<GInStream>> members);
    static std::vector<std::unique_ptr<GInStream>> Assemble(FT_FaceRec_* face,
                                                            GRef<const GFParsedStreamImp> owner);
};
