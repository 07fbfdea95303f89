#include "fonts/encodings/GFStreamKind.h"

namespace {

struct Names {
    GName unknown{"Unknown"};
    GName font{"Font"};
    GName fontCFF{"FontCFF"};
    GName fontOTFCFF{"FontOTFCFF"};
    GName fontTrueType{"FontTrueType"};
    GName fontType1{"FontType1"};
    GName fontMMType1{"FontMMType1"};
    GName fontCollection{"FontCollection"};
    GName cmap{"CMap"};
    GName cmapCID{"CMapCID"};
    GName cmapUnicode{"CMapUnicode"};
};

const Names& N() {
    static const Names names;
    return names;
}

}  // namespace

const GName& GFStreamKind::Unknown() { return N().unknown; }
const GName& GFStreamKind::Font() { return N().font; }
const GName& GFStreamKind::FontCFF() { return N().fontCFF; }
const GName& GFStreamKind::FontOTFCFF() { return N().fontOTFCFF; }
const GName& GFStreamKind::FontTrueType() { return N().fontTrueType; }
const GName& GFStreamKind::FontType1() { return N().fontType1; }
const GName& GFStreamKind::FontMMType1() { return N().fontMMType1; }
const GName& GFStreamKind::FontCollection() { return N().fontCollection; }
const GName& GFStreamKind::CMap() { return N().cmap; }
const GName& GFStreamKind::CMapCID() { return N().cmapCID; }
const GName& GFStreamKind::CMapUnicode() { return N().cmapUnicode; }

GName GFStreamKind::GetParent(const GName& kind) {
    const Names& n = N();
    if (kind == n.font || kind == n.fontMMType1 || kind == n.fontCollection || kind == n.cmap)
        return n.unknown;
    if (kind == n.fontCFF || kind == n.fontTrueType || kind == n.fontType1) return n.font;
    if (kind == n.fontOTFCFF) return n.fontCFF;
    if (kind == n.cmapCID || kind == n.cmapUnicode) return n.cmap;
    return GName();
}

bool GFStreamKind::Includes(const GName& kind, const GName& sub) {
    for (GName k = sub; !k.IsNull(); k = GetParent(k)) {
        if (k == kind) return true;
    }
    return false;
}
