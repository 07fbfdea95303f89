/*
 * Keeps counted references to font resources in an array with the newest at index 0, so the last
 * element is the one to evict. Eviction, Remove and PurgeDocument call ReleaseFont on the fonts
 * they take out, while RemoveAll and the destructor just drop the references.
 */
#include "pdf/resources/GORecentFontList.h"

#include "pdf/fontresources/GOFontResource.h"
#include "pdf/processing/GOObjectKindSet.h"

namespace {

GOFontResource* AsFont(const GOObject* object) {
    if (object == nullptr || !object->GetKindSet().Contains(GOObjectKind::kFontResource)) return nullptr;
    return static_cast<GOFontResource*>(const_cast<GOObject*>(object));
}

}  // namespace

GORecentFontList::GORecentFontList() = default;

GORecentFontList::~GORecentFontList() { RemoveAll(); }

void GORecentFontList::RemoveAll() {
    while (!fonts.IsEmpty()) fonts.RemoveLast();
    fonts = GArray<GRef<GOFontResource>>();
}

void GORecentFontList::Add(GOFontResource* font) {
    if (font == nullptr) return;
    // Keeps the font alive while it is out of the array, whose reference may be the last one.
    const GRef<GOFontResource> held(font);
    fonts.Remove(held);
    // Measured after the removal: a font already among 50 leaves 49, so moving it to the front
    // evicts nothing. A new font makes 51, and the one at index 50 goes.
    const bool full = fonts.GetCount() >= kMaxFonts;
    fonts.InsertAt(0, held);
    if (!full) return;
    const GRef<GOFontResource> last = fonts[fonts.GetCount() - 1];
    fonts.RemoveLast();
    last->ReleaseFont();
}

bool GORecentFontList::Contains(const GOObject* object) const {
    GOFontResource* font = AsFont(object);
    return font != nullptr && fonts.Contains(GRef<GOFontResource>(font));
}

void GORecentFontList::Remove(GOObject* object) {
    GOFontResource* font = AsFont(object);
    if (font == nullptr) return;
    const GRef<GOFontResource> held(font);
    font->ReleaseFont();
    fonts.Remove(held);
}

void GORecentFontList::PurgeDocument(const GADoc& doc) {
    const void* of = doc.IsValid() ? doc.GetDocImp() : nullptr;
    GArrayIterator<GRef<GOFontResource>> it(fonts);
    while (it.Next()) {
        const GRef<GOFontResource> font = it.Get();
        const GADoc owner = font->GetObject().GetDoc();
        if ((owner.IsValid() ? owner.GetDocImp() : nullptr) != of) continue;
        font->ReleaseFont();
        fonts.RemoveAt(it.GetIndex());
    }
}
