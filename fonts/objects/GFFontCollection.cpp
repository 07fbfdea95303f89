#include "fonts/objects/GFFontCollection.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFParsedStreamFactory.h"

namespace {

GFFont Member(const GFMemoryInStream& bytes, int32_t index) {
    GFParsedStream stream;
    stream.SetImplementation(GFParsedStreamFactory::ParseCollectionFace(bytes, index));
    return GFFont(stream);
}

}  // namespace

GFFontCollection::GFFontCollection(const GPathName& path)
    : bytes(GFParsedStreamFactory::ReadFile(path)), faceCount(0) {
    const GFFont first = Member(*bytes, 0);
    if (!first.IsEmpty()) faceCount = static_cast<int32_t>(first.GetFontImp().GetFace()->num_faces);
}

GFFont GFFontCollection::GetMember(int32_t index) const { return Member(*bytes, index); }
