#include "fonts/objects/GFFontImp.h"

#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFreeTypeFace.h"

GFFontImp::GFFontImp(std::unique_ptr<GFFreeTypeFace> f) : face(std::move(f)) {}

GFFontImp::~GFFontImp() = default;

const GName& GFFontImp::GetType() const { return GFStreamKind::Font(); }

bool GFFontImp::IsKindOf(const GName& kind) const {
    return kind == GFStreamKind::Font() || GFParsedStreamImp::IsKindOf(kind);
}

FT_FaceRec_* GFFontImp::GetFace() const { return face->Get(); }

FT_StreamRec_* GFFontImp::GetFaceStream() const { return face->GetStream(); }
