/*
 * Parses the glyph procedures of a Type 3 font into content objects, measures them, and writes
 * edited glyphs and new width tables back. A code becomes a glyph name through the encoding, and
 * the name finds a stream in CharProcs that GetGlyphContentForGlyphName interprets once and keeps
 * in glyphs. Bounds, widths and walks go through that table, so raw glyph pointers last only until
 * an entry is removed or the table cleared. Parsing also depends on the initial graphics state and
 * on the resource manager chosen for the glyph. Edits reach a cloned font dictionary through
 * WriteBackGlyphs, which Accept calls after visiting the glyphs.
 */
#include "pdf/fontresources/GOType3FontResource.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/core/GCharCode.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOException.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPage.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOContentBounds.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

const GName kCharProcs("CharProcs");
const GName kResources("Resources");
const GName kFontBBox("FontBBox");
const GName kFirstChar("FirstChar");
const GName kLastChar("LastChar");
const GName kWidths("Widths");

// A glyph box narrower and lower than this says nothing of the glyph.
constexpr double kSmallestBox = 1.5;
// Glyphs measured inside the measure of a glyph (text in a Type 3 font
// drawn by a glyph) nest at most this deep.
constexpr int32_t kMaxMeasureDepth = 8;
// Shared by all Type 3 fonts of the thread, so it also bounds a chain through different fonts. The
// measuring set belongs to one font and stops only a name repeated there.
thread_local int32_t measureDepth = 0;

bool HasInfiniteEdge(const GRect& box) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return box.x0 == -inf || box.y0 == -inf || box.x1 == inf || box.y1 == inf;
}

// Both sides must be below the limit: a box of 1 by 1 is small, one of 1 by 700 is not. An empty
// box is small too.
bool IsSmall(const GRect& box) { return box.x1 - box.x0 < kSmallestBox && box.y1 - box.y0 < kSmallestBox; }

}  // namespace

GOType3FontResource::GOType3FontResource(const GADict& dict) : GOSimpleFontResource(dict) {
    UpdateDefaultColorSpaces();
}

GOType3FontResource::GOType3FontResource(const GOType3FontResource& source, GOCloneStrategy* strategy)
    : GOSimpleFontResource(source, strategy), GOContainer(source, strategy) {
    // Only edited glyphs are copied; the others are parsed again from the
    // copy's own procedures.
    source.glyphs.ForEach([&](const GBuffer& name, const std::unique_ptr<GOType3GlyphContent>& glyph) {
        // A null entry records a name without a procedure, which the copy can find out for itself.
        if (!glyph) return;
        GOContent* copy = strategy->CloneContent(glyph.get());
        if (copy == nullptr) return;
        std::unique_ptr<GOType3GlyphContent> owned(static_cast<GOType3GlyphContent*>(copy));
        // The cloned content must belong to the new font, not to the source it was copied from.
        owned->SetContainer(this);
        glyphs.Set(name, std::move(owned));
    });
}

GOType3FontResource::~GOType3FontResource() {
    // A glyph's own resource manager borrows the font's manager as its parent, so the glyphs go
    // while that manager still exists.
    glyphs.RemoveAll();
    if (resources) {
        // An exception that left the destructor would end the program.
        try {
            FlushResources();
        } catch (const GException&) {
            // A font going with its document stores nothing.
        }
    }
}

const GOObjectKindSet& GOType3FontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOSimpleFontResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kType3FontResource);
    return kinds;
}

GOObject* GOType3FontResource::Clone(GOCloneStrategy* strategy) {
    auto* copy = new GOType3FontResource(*this, strategy);
    copy->FinishClone(*this);
    return copy;
}

void GOType3FontResource::ClearCachedState() {
    GOSimpleFontResource::ClearCachedState();
    initialState = GOGraphicState();
    // Edits not yet written back are lost here along with the parsed glyphs.
    glyphs.RemoveAll();
}

// Metrics.

void GOType3FontResource::GetFontMatrix(GMatrix& matrix) const {
    GAGetMatrix(GetFontDict().GetArray(GName("FontMatrix")), matrix);
}

bool GOType3FontResource::GetFontBBox(GRect& box) const {
    box = GRect{};
    GAGetRectangle(GetFontDict().GetArray(kFontBBox), box);
    return true;
}

int32_t GOType3FontResource::GetFontSource(GString& name) const {
    GetFontName(name, false);
    // The glyphs are streams inside the font dictionary, so there is no outside program to look
    // for.
    return kSourceEmbedded;
}

void GOType3FontResource::GetStrippedFontName(GString& name) const { name = GString(); }

bool GOType3FontResource::GlyphNameOf(const GFEncodingSimple& encoding, uint8_t code, GBuffer& name) {
    // An empty name counts as no name, so callers that test the result never look one up in
    // CharProcs.
    return encoding.CodeToGlyphName(GCharCode(code), name) && name.GetLength() > 0;
}

bool GOType3FontResource::GlyphNameOf(uint8_t code, GBuffer& name) const {
    const GRef<GFEncodingSimple> encoding = GetEncoding();
    return encoding && GlyphNameOf(*encoding, code, name);
}

bool GOType3FontResource::GetGlyphBoundsForGlyphName(const GBuffer& glyphName, GRect& box) const {
    // Measuring parses the glyph: the glyph table is the font's cache.
    auto* self = const_cast<GOType3FontResource*>(this);
    // Three sources are tried in turn: the glyph's declared box, the font's box, then the bounds
    // of what the glyph draws. A glyph box of 0 0 0 0 with a font box of 0 0 1000 1000 gives the
    // font's box; if that were 0 0 1 1, the content would be measured.
    GOType3GlyphContent* glyph = self->GetGlyphContentForGlyphName(glyphName);
    if (glyph == nullptr) return GetFontBBox(box);
    box = glyph->GetBBox();
    if (HasInfiniteEdge(box) || !IsSmall(box)) return true;
    GetFontBBox(box);
    if (HasInfiniteEdge(box) || !IsSmall(box)) return true;
    // What the glyph draws; a glyph met again inside its own measure (it
    // shows text in this font) keeps the font's box.
    if (measureDepth >= kMaxMeasureDepth || !measuring.Insert(glyphName)) return true;
    // Undoes both marks on every way out, an exception from the measuring included; otherwise the
    // name would keep its font box for good and the depth would never come back down.
    struct Leave {
        const GOType3FontResource& font;
        const GBuffer& name;
        ~Leave() {
            font.measuring.Remove(name);
            --measureDepth;
        }
    } leave{*this, glyphName};
    ++measureDepth;
    GOGetContentBounds(box, *glyph);
    return true;
}

void GOType3FontResource::GetGlyphBounds(uint8_t code, GRect& box) const {
    GBuffer name;
    GlyphNameOf(code, name);
    GetGlyphBoundsForGlyphName(name, box);
}

int32_t GOType3FontResource::GetCodeState(const GCharCode& code) const {
    GBuffer name;
    // A longer code counts by its low byte, as its width does.
    if (code.GetLength() == 0 || !GlyphNameOf(static_cast<uint8_t>(code.ToUInt32() & 0xff), name))
        return kNoGlyph;
    // Looks only for a stream under the name and does not parse it, so a procedure with broken
    // content still counts as found.
    const GAObject procs = GetFontDict().Get(kCharProcs);
    if (!procs.IsOfType(kGADictType)) return kNoGlyph;
    GName key;
    key.Assign(name);
    return GADict(procs).Get(key).GetType() == kGAStreamType ? kGlyphFound : kNoGlyph;
}

bool GOType3FontResource::HasMissingCodes(const GBuffer& text) const {
    // Each byte is a code of its own. An empty text has nothing missing.
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (GetCodeState(GCharCode(static_cast<uint8_t>(text.GetData()[i]))) != kGlyphFound) return true;
    }
    return false;
}

// Glyphs.

GAObject GOType3FontResource::FindGlyphProcedure(const GBuffer& glyphName) {
    GName key;
    key.Assign(glyphName);
    return GetFontDict().GetDict(kCharProcs).Get(key);
}

void GOType3FontResource::InterpretGlyph(const GAStream& procedure, GOResourceManager* manager,
                                         GOType3GlyphContent& glyph) {
    GArray<GAStream> streams;
    streams.Append(procedure);
    GOContentInterpreter interpreter;
    interpreter.Interpret(streams, manager, &glyph);
}

GOType3GlyphContent* GOType3FontResource::GetGlyphContentForGlyphName(const GBuffer& glyphName) {
    // A stored null is an answer as well: the name was looked up before and has no procedure.
    if (const std::unique_ptr<GOType3GlyphContent>* known = glyphs.Find(glyphName)) return known->get();
    const GAObject procedure = FindGlyphProcedure(glyphName);
    if (procedure.GetType() != kGAStreamType) {
        glyphs.Set(glyphName, nullptr);
        return nullptr;
    }
    // In the table before the parse: the glyph's manager goes to it.
    GOType3GlyphContent* glyph =
        glyphs.Set(glyphName, std::make_unique<GOType3GlyphContent>(static_cast<GOContainer*>(this))).get();
    // ManagerForProcedure gives a glyph its own manager only if it finds the glyph in the table.
    // The early entry also means that a lookup of the same name during the parse gets the
    // unfinished glyph instead of starting a second parse.
    GOResourceManager* manager = ManagerForProcedure(glyphName, GAStream(procedure));
    try {
        InterpretGlyph(GAStream(procedure), manager, *glyph);
    } catch (...) {
        // The partly filled glyph stays in the table, and later lookups return it without raising
        // again. The mark keeps WriteBackGlyphs from replacing the procedure with the part that
        // was read.
        glyph->MarkIncomplete();
        throw;
    }
    return glyph;
}

GOType3GlyphContent* GOType3FontResource::GetGlyphContent(uint8_t code) {
    GBuffer name;
    if (!GlyphNameOf(code, name)) return nullptr;
    return GetGlyphContentForGlyphName(name);
}

// Parses the glyph afresh under the given state, since content kept from an earlier parse was made
// under another one. A pointer obtained earlier for an unedited glyph of this name is no longer
// valid after the call.
GOType3GlyphContent* GOType3FontResource::ParseGlyphContent(uint8_t code, const GOGraphicState& state) {
    GBuffer name;
    if (!GlyphNameOf(code, name)) return nullptr;
    if (const std::unique_ptr<GOType3GlyphContent>* known = glyphs.Find(name)) {
        if (!*known) return nullptr;
        // An edited glyph is returned as it stands, whatever the state, because a new parse would
        // discard the edits.
        if ((*known)->IsModified()) return known->get();
        glyphs.Remove(name);
    }
    // Has to be a copy: SetInitialGraphicState overwrites the member. The guard puts the old state
    // back even when the parse throws.
    const GOGraphicState kept = initialState;
    struct Restore {
        GOType3FontResource& font;
        const GOGraphicState& kept;
        ~Restore() { font.SetInitialGraphicState(kept); }
    } restore{*this, kept};
    SetInitialGraphicState(state);
    return GetGlyphContentForGlyphName(name);
}

GOResourceManager* GOType3FontResource::GetGlyphResourceManager(const GBuffer& glyphName) {
    const GAObject procedure = FindGlyphProcedure(glyphName);
    if (procedure.GetType() != kGAStreamType) return nullptr;
    return ManagerForProcedure(glyphName, GAStream(procedure));
}

GOResourceManager* GOType3FontResource::ManagerForProcedure(const GBuffer& glyphName,
                                                            const GAStream& procedure) {
    const GAObject own = procedure.GetDict().Get(kResources);
    GOResourceManager* font = GetResourceManager();
    // Without a Resources dictionary of its own the procedure uses the font's manager. The same
    // holds for a glyph not in the table, as there would be no object to own a new manager.
    if (own.GetType() != kGADictType) return font;
    const std::unique_ptr<GOType3GlyphContent>* glyph = glyphs.Find(glyphName);
    if (glyph == nullptr || !*glyph) return font;
    auto manager = std::make_unique<GOResourceManager>(GADict(own));
    manager->SetBorrowedParent(font);
    // Taken before the move, which leaves the unique_ptr empty.
    GOResourceManager* made = manager.get();
    (*glyph)->SetResourceManager(std::move(manager));
    return made;
}

GOResourceManager* GOType3FontResource::GetResourceManager() {
    if (!resources) {
        // A font without Resources gets an empty manager of its document, so that callers always
        // have one to work with; FlushResources enters its dictionary in the font only once it
        // holds something.
        const GAObject own = GetFontDict().Get(kResources);
        resources = own.GetType() == kGADictType ? std::make_unique<GOResourceManager>(GADict(own))
                                                 : std::make_unique<GOResourceManager>(GetObject().GetDoc());
    }
    // Set again on every call, because the manager outlives a page and the same font may be used
    // on the next one. Outside a walk there is no parent.
    GOPage* page = GOTraversalContext::IsInitialized() ? GOTraversalContext::GetCurrentPage() : nullptr;
    resources->SetBorrowedParent(page != nullptr ? page->GetResourceManager() : nullptr);
    return resources.get();
}

void GOType3FontResource::GetInitialGraphicState(GOGraphicState& state) const { state = initialState; }

// Reduces the state of the text to what a glyph starts with: strokes take the fill colour, the
// matrix is the identity, and neither clip nor soft mask carries over.
void GOType3FontResource::SetInitialGraphicState(const GOGraphicState& state) {
    initialState = state;
    initialState.SetStrokeColor(initialState.GetFillColor());
    initialState.SetMatrix(GMatrix());
    initialState.SetClip(nullptr);
    initialState.SetSoftMask(nullptr);
}

// Widths.

bool GOType3FontResource::GetGlyphWidthForGlyphName(const GBuffer& glyphName, double& width) {
    const GOType3GlyphContent* glyph = GetGlyphContentForGlyphName(glyphName);
    // Leaves width as the caller set it when the name has no procedure.
    if (glyph == nullptr) return false;
    width = glyph->GetWidth();
    return true;
}

bool GOType3FontResource::GetGlyphWidth(uint8_t code, double& width) {
    GBuffer name;
    return GlyphNameOf(code, name) && GetGlyphWidthForGlyphName(name, width);
}

void GOType3FontResource::GetContentBoundsForGlyphName(const GBuffer& glyphName, GRect& box) {
    // Without a glyph the box keeps the caller's values, so it should be initialised before the
    // call.
    if (const GOType3GlyphContent* glyph = GetGlyphContentForGlyphName(glyphName))
        GOGetContentBounds(box, *glyph);
}

void GOType3FontResource::GetContentBounds(uint8_t code, GRect& box) {
    GBuffer name;
    if (GlyphNameOf(code, name)) GetContentBoundsForGlyphName(name, box);
}

bool GOType3FontResource::HasWidthMismatch(const GBuffer& codes, double tolerance) {
    for (int32_t i = 0; i < codes.GetLength(); ++i) {
        const auto code = static_cast<uint8_t>(codes.GetData()[i]);
        double width = 0;
        // Compares the width the glyph itself declares with the font's entry for the code. Codes
        // without a glyph are passed over, and a difference equal to the tolerance is accepted:
        // with tolerance 1, widths 500 and 501 agree and 500 and 502 do not.
        if (GetGlyphWidth(code, width) && std::fabs(width - GetWidth(code)) > tolerance) return true;
    }
    return false;
}

// May parse the procedure of every glyph the encoding names, as it stops only at the first
// mismatch.
bool GOType3FontResource::HasAnyWidthMismatch(double tolerance) {
    char codes[256];
    for (int32_t c = 0; c < 256; ++c) codes[c] = static_cast<char>(c);
    return HasWidthMismatch(GBuffer(codes, 256), tolerance);
}

// Collects widths from the first to the last code that differs from the default, with gaps filled
// in. With default 0, no .notdef, code 65 at 500 and code 67 at 600, first is 65, last is 67 and
// widths are 500, 0, 600: at 67 the gap is 67 - 65 - 1 = 1 entry. If no code differs, first and
// last stay -1.
void GOType3FontResource::BuildWidths(GFEncodingSimple& encoding, int32_t& first, int32_t& last,
                                      double defaultWidth, std::vector<double>& widths) {
    first = -1;
    last = -1;
    widths.clear();
    double fallback = defaultWidth;
    // The width of .notdef serves for every code without a name or without a procedure. If it is
    // 250 and the default 0, even unused codes differ from the default and the table can grow to
    // all 256 codes.
    if (const GOType3GlyphContent* notdef = GetGlyphContentForGlyphName(GBuffer(".notdef")))
        fallback = notdef->GetWidth();
    for (int32_t c = 0; c < 256; ++c) {
        GBuffer name;
        double width = fallback;
        if (GlyphNameOf(encoding, static_cast<uint8_t>(c), name)) {
            if (const GOType3GlyphContent* glyph = GetGlyphContentForGlyphName(name))
                width = glyph->GetWidth();
        }
        // Exact: a NaN width counts as another.
        if (width == defaultWidth) continue;
        if (first < 0)
            first = c;
        else
            widths.insert(widths.end(), static_cast<size_t>(c - last - 1), defaultWidth);
        widths.push_back(width);
        last = c;
    }
}

GAArray GOType3FontResource::MakeWidthsArray(const std::vector<double>& widths) const {
    const GADoc doc = GetObject().GetDoc();
    GAArray array(doc, kGAIndirect);
    for (const double width : widths) array.Append(GANumber(doc, kGADirect, width));
    return array;
}

void GOType3FontResource::SetEncoding(GFEncodingSimple* encoding, bool force) {
    if (encoding == nullptr) return;
    if (!force && encoding == GetEncoding().Get()) return;
    CheckWritePermission();
    // A Type 3 font has no program: the encoding is left as it comes.
    int32_t first = -1;
    int32_t last = -1;
    std::vector<double> widths;
    // Done before anything is written, so a glyph that fails to parse or an empty table leaves the
    // dictionary untouched.
    BuildWidths(*encoding, first, last, 0, widths);
    // Also reached when every glyph has width 0, as such codes count as default and are left out.
    if (first < 0 || last < first) throw GOException(GOExceptionCode::kFontWidthsTable);
    const GAArray array = MakeWidthsArray(widths);
    GADict font = GetFontDict();
    GOFontDictBuilder::SetSimpleEncoding(font, *encoding);
    const GADoc doc = font.GetDoc();
    font.Put(kFirstChar, GANumber(doc, kGADirect, first));
    font.Put(kLastChar, GANumber(doc, kGADirect, last));
    font.Put(kWidths, array);
    // Encoding and widths read earlier no longer match the dictionary and have to be dropped.
    ReleaseFont();
}

void GOType3FontResource::RebuildWidths() {
    CheckWritePermission();
    const GRef<GFEncodingSimple> encoding = GetEncoding();
    int32_t first = -1;
    int32_t last = -1;
    std::vector<double> widths;
    // Without an encoding first stays -1, and the test below raises the same error as for an empty
    // table.
    if (encoding) BuildWidths(*encoding, first, last, 0, widths);
    // No width to write leaves the dictionary as it is.
    if (first < 0 || last < first) throw GOException(GOExceptionCode::kFontWidthsTable);
    const GAArray array = MakeWidthsArray(widths);
    GADict font = GetFontDict();
    const GADoc doc = font.GetDoc();
    font.Put(kFirstChar, GANumber(doc, kGADirect, first));
    font.Put(kLastChar, GANumber(doc, kGADirect, last));
    font.Put(kWidths, array);
    ReleaseFont();
}

void GOType3FontResource::SetFontBBox(const GRect& box) {
    GADict font = GetFontDict();
    GAArray array(font.GetDoc(), kGADirect);
    GASetRectangle(box, array);
    font.Put(kFontBBox, array);
}

// Walks and write-back.

void GOType3FontResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    // Several codes may name one glyph: if 65 and 97 both give "A", the table returns the same
    // pointer twice and the glyph is walked once. Glyphs that no code reaches are not walked.
    GSet<const GOType3GlyphContent*> visited;
    for (int32_t c = 0; c < 256; ++c) {
        GOType3GlyphContent* glyph = nullptr;
        GOVisitGuarded(visitor, [&] { glyph = GetGlyphContent(static_cast<uint8_t>(c)); });
        if (glyph != nullptr && visited.Insert(glyph)) glyph->Accept(visitor);
    }
    // Runs after all glyphs were visited, so one replacement font carries every edit of the walk.
    // This font's own dictionary keeps its old procedures.
    if (const GRef<GOType3FontResource> copy = WriteBackGlyphs(true))
        visitor->GetProcessingStrategy()->ResourceReplaced(this, copy.Get(), false);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

void GOType3FontResource::CheckWritePermission() const {
    // During a walk the document being walked decides; without one the font's own check applies.
    if (GOTraversalContext::IsInitialized()) {
        if (const GODocument* walked = GOTraversalContext::GetCurrentDocument()) {
            walked->CheckPermissions(4);
            return;
        }
    }
    CheckModifyPermission();
}

GRef<GOType3FontResource> GOType3FontResource::WriteBackGlyphs(bool compress) {
    // The names first, in slot order: writing removes entries.
    std::vector<GBuffer> edited;
    glyphs.ForEach([&](const GBuffer& name, const std::unique_ptr<GOType3GlyphContent>& glyph) {
        if (glyph && glyph->IsModified() && glyph->IsWriteBackEnabled() && !glyph->IsIncomplete())
            edited.push_back(name);
    });
    // Made at the first edited glyph and shared by the rest; it stays null, and nothing is
    // written, when no glyph qualifies.
    GRef<GOType3FontResource> copy;
    for (const GBuffer& name : edited) {
        CheckWritePermission();
        GOType3GlyphContent& glyph = **glyphs.Find(name);
        if (!copy) {
            GAObject dict = GetObject();
            GADeepCloneStrategy deep;
            // Needs to be deep: with a shared CharProcs dictionary, the Put below would change
            // this font as well.
            dict.Clone(deep, dict.GetDoc());
            // The factory keeps the copy's font; a dictionary it would not
            // make a Type 3 font of gets one of its own.
            GOObjectFactory* factory = GOObjectFactory::GetInstance();
            const GRef<GOFontResource> kept = factory ? factory->GetFontResource(GADict(dict)) : nullptr;
            if (kept && kept->GetKindSet().Contains(GOObjectKind::kType3FontResource)) {
                copy = GRef<GOType3FontResource>(static_cast<GOType3FontResource*>(kept.Get()));
            } else {
                copy = GMakeRef<GOType3FontResource>(GADict(dict));
                if (factory) factory->RegisterResource(copy.Get());
            }
        }
        GOResourceManager* target = copy->GetResourceManager();
        // GetResourceManager has just attached the current page's manager again, so the parent is
        // cut for each glyph. The written procedure must not depend on the resources of one page.
        target->SetBorrowedParent(nullptr);
        GBuffer bytes;
        {
            GOContentGenerator generator(target);
            glyph.Accept(&generator);
            bytes = generator.GetResult();
        }
        const GADoc doc = copy->GetObject().GetDoc();
        GArray<GAFilter> filters;
        if (compress) filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
        GName key;
        key.Assign(name);
        copy->GetFontDict()
            .GetDict(kCharProcs)
            .Put(key, GAStream(doc, GADict(doc, kGADirect), bytes, filters, false));
        glyph.ClearModified();
        // Destroys the glyph, so the reference is dead from here on. The next lookup of the name
        // parses this font's unedited procedure.
        glyphs.Remove(name);
    }
    // Once after the loop, since generating any of the glyphs may have added resources to the
    // copy's manager.
    if (copy) copy->FlushResources();
    return copy;
}

void GOType3FontResource::FlushResources() {
    if (!resources || !resources->IsModified()) return;
    try {
        const GADict dict = resources->GetResourcesDict();
        // An empty dictionary is not entered in the font.
        if (dict.GetCount() == 0) return;
        GetFontDict().Put(kResources, dict);
        // Only after the Put succeeded, so that a failed write is tried again at the next flush.
        resources->ResetModified();
    } catch (const GAException&) {
        // The Resources stay as they were.
    }
}
