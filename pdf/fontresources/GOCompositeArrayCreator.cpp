/*
 * Builds the W and W2 arrays by running the encoding's CIDs through an ArrayCreator whose item
 * type decides which array results. Each call makes a fresh pass over the CIDs with the defaults
 * read once at construction.
 */
#include "pdf/fontresources/GOCompositeArrayCreator.h"

#include "fonts/encodings/GFEncodingComposite.h"

namespace {

template <class Item>
GAArray Build(const GFEncodingComposite& encoding, const GOGlyphDefaults& defaults, const GADoc& doc) {
    ArrayCreator<Item> creator(encoding.GetFont(), defaults, doc);
    encoding.ProcessCIDs(creator);
    // Flush belongs after the last CID and before GetArray.
    creator.Flush();
    return creator.GetArray();
}

}  // namespace

GOCompositeArrayCreator::GOCompositeArrayCreator(const GFEncodingComposite& encoding, const GADoc& doc)
    : encoding(encoding), defaults(GOGlyphDefaults::Of(encoding.GetFont())), doc(doc) {}

GOCompositeArrayCreator::~GOCompositeArrayCreator() = default;

GAArray GOCompositeArrayCreator::GetW() const { return Build<GOGlyphWItem>(encoding, defaults, doc); }

GAArray GOCompositeArrayCreator::GetW2() const { return Build<GOGlyphW2Item>(encoding, defaults, doc); }
