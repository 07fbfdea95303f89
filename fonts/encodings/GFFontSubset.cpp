#include "fonts/encodings/GFFontSubset.h"

#include "base/core/GMD4.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFType1ToCFF.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/encodings/GFSubsetterCFF.h"
#include "fonts/encodings/GFSubsetterTT.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr int32_t kSubsetUse = 3;

}  // namespace

GFFontSubset::GFFontSubset(const GFFont& f, GSet<GString>* tags) : GFFontSubset(f, GBuffer(), 0, tags) {}

GFFontSubset::GFFontSubset(const GFFont& f, const GBuffer& name, int32_t option, GSet<GString>* tags)
    : font(f), baseName(name), finished(false), usedTags(tags) {
    ChooseSubsetter(option);
    if (report.HasErrors()) {
        subsetter.reset();
    } else if (!subsetter) {
        report.AddErrorCode(GFMessage::kUnsupportedFontType);
    }
    if (subsetter) {
        subsetter->SetUsedTags(usedTags);
        subsetter->SetOption(option);
    }
    if (baseName.GetLength() == 0) baseName = font.GetPostScriptName().ToBuffer(GEncoding::GetUTF8());
    StripSubsetTag(baseName);
    if (baseName.GetLength() == 0) report.AddWarningCode(GFMessage::kEmptyFontName);
}

GFFontSubset::~GFFontSubset() = default;

void GFFontSubset::ChooseSubsetter(int32_t option) {
    if (font.IsEmpty()) {
        report.AddErrorCode(GFMessage::kInvalidFont);
        return;
    }
    if (!font.IsEmbeddingAllowed(kSubsetUse)) {
        report.AddErrorCode(GFMessage::kNoSubsetLicence);
        return;
    }
    const GFParsedStreamImp& imp = *font.GetImplementation();
    if (imp.IsKindOf(GFStreamKind::FontCFF())) {
        subsetter = std::make_unique<GFSubsetterCFF>(GFFontCFF(font), report);
    } else if (imp.IsKindOf(GFStreamKind::FontTrueType())) {
        subsetter = std::make_unique<GFSubsetterTT>(GFFontTrueType(font), report);
    } else if (imp.IsKindOf(GFStreamKind::FontType1())) {
        std::unique_ptr<GFCFFFontData> data;
        {
            const GFFontImp& fontImp = font.GetFontImp();
            GFFontImp::Lock lock(fontImp);
            // Charstrings stay Type 1 here: the subset converts the glyphs
            // it keeps.
            data = GFType1ToCFF(fontImp.GetFace()).Convert(&report, false, option != 0);
        }
        if (data) subsetter = std::make_unique<GFSubsetterCFF>(font, std::move(data), report);
    }
}

void GFFontSubset::StripSubsetTag(GBuffer& name) {
    while (name.GetLength() >= 7 && name.GetData()[6] == '+') {
        const char* p = name.GetData();
        bool tag = true;
        for (int32_t i = 0; i < 6 && tag; ++i) tag = p[i] >= 'A' && p[i] <= 'Z';
        if (!tag) return;
        name.Remove(0, 7);
    }
}

bool GFFontSubset::AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding) {
    GFReport own;
    return AddGlyphs(text, encoding, own);
}

bool GFFontSubset::AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding, GFReport& out) {
    out.Clear();
    if (finished) {
        out.AddErrorCode(GFMessage::kSubsetCompleted);
        return false;
    }
    out.AddReport(report);
    if (out.HasErrors()) return false;
    const GFFont* encodingFont = encoding.GetFont();
    if (!encodingFont || encodingFont->IsEmpty()) {
        out.AddErrorCode(GFMessage::kSubsetFontNotFound);
    } else if (encodingFont->GetImplementation() != font.GetImplementation()) {
        out.AddErrorCode(GFMessage::kTextRunFontMismatch);
    } else {
        subsetter->AddGlyphs(text, encoding, out);
    }
    return !out.HasErrors();
}

bool GFFontSubset::ContainsGlyph(int32_t glyph) const { return subsetter && subsetter->ContainsGlyph(glyph); }

GBuffer GFFontSubset::TagFromDigest(const uint8_t d[16]) {
    char letters[6];
    for (int32_t i = 0; i < 6; ++i) {
        uint32_t x = static_cast<uint32_t>(d[i] ^ d[i + 6]);
        if (i < 4) x ^= d[i + 12];
        letters[i] = static_cast<char>('A' + x % 26);
    }
    return GBuffer(letters, 6);
}

void GFFontSubset::AdvanceTag(GBuffer& letters) {
    char* p = letters.GetWritableData();
    for (int32_t i = 0; i < letters.GetLength(); ++i) {
        if (p[i] < 'Z') {
            ++p[i];
            return;
        }
        p[i] = 'A';
    }
}

GBuffer GFFontSubset::MakeSubsetTag() {
    GMD4 digest;
    subsetter->AddFingerprint(digest);
    uint8_t d[16];
    digest.Final(d);
    GBuffer letters = TagFromDigest(d);
    if (usedTags) {
        // At most every tag once: the odometer comes round after 26^6 steps.
        for (int64_t step = 0; usedTags->Find(GString(letters.GetCString())) && step < 308915776; ++step)
            AdvanceTag(letters);
        usedTags->Insert(GString(letters.GetCString()));
    }
    letters += '+';
    return letters;
}

void GFFontSubset::Finish() {
    if (finished) return;
    finished = true;
    if (report.HasErrors() || !subsetter) return;
    subsetName = MakeSubsetTag();
    subsetName += baseName;
    program = subsetter->WriteSubset(subsetName, kind, report);
}

std::unique_ptr<GInStream> GFFontSubset::GetSubsetStream(GBuffer& name, GName& outKind) {
    Finish();
    name = subsetName;
    outKind = kind;
    return program ? program->Clone() : nullptr;
}

std::unique_ptr<GInStream> GFFontSubset::GetSubsetStream(GBuffer& name, GName& outKind, GFReport& out) {
    std::unique_ptr<GInStream> stream = GetSubsetStream(name, outKind);
    out.Clear();
    out.AddReport(report);
    return stream;
}

void GFFontSubset::FinishWithReport(GFReport& out) {
    Finish();
    out.Clear();
    out.AddReport(report);
}
