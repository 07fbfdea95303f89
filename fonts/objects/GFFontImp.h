#pragma once

#include <memory>

#include "fonts/encodings/GFParsedStream.h"

struct FT_FaceRec_;
struct FT_StreamRec_;
class GFFreeTypeFace;

// The implementation behind a font handle: one FreeType face, owned.
class GFFontImp : public GFParsedStreamImp {
public:
    explicit GFFontImp(std::unique_ptr<GFFreeTypeFace> face);
    ~GFFontImp() override;

    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;

    FT_FaceRec_* GetFace() const;
    // The stream record the face reads: the font program's bytes.
    FT_StreamRec_* GetFaceStream() const;

private:
    std::unique_ptr<GFFreeTypeFace> face;
};
