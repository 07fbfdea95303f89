#pragma once

// The content interpreter's fuzz entry. The first bytes choose a chunk size
// and up to three cut points; the rest is content. It becomes the Contents
// of a page over a fixed resource dictionary (a font, an image, a form, an
// ExtGState with HTO, a shading and a pattern of each kind, a Properties
// entry, colour spaces), parsed through GOPage::GetContent. The same text
// cut into streams and read in small chunks must give the same objects and
// the same failure as the text joined. The engine must run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ContentResourcesFuzzSupport.h"
#include "FactoryDocFuzzEntries.h"
#include "base/core/GException.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOResourceManager.h"

namespace vandrelfuzz {

class InterpreterFixture {
public:
    InterpreterFixture() : document(doc.doc, 1) {
        GADoc& d = doc.doc;
        auto name = [&](const char* text) { return GAName(d, GBuffer(text), kGADirect); };
        auto number = [&](double v) { return GANumber(d, kGADirect, v); };
        auto numbers = [&](std::initializer_list<double> values) {
            GAArray array(d, kGADirect);
            for (double v : values) array.Append(number(v));
            return array;
        };
        resources = GADict(d, kGAIndirect);
        GADict ext(d, kGADirect);
        GADict gs(d, kGAIndirect);
        gs.Put(GName("LW"), number(3));
        gs.Put(GName("CA"), number(0.5));
        gs.Put(GName("HTO"), numbers({10, 20}));
        ext.Put(GName("GS0"), gs);
        resources.Put(GName("ExtGState"), ext);
        GADict fonts(d, kGADirect);
        fonts.Put(GName("F0"), SimpleType1Font(d, "Courier", 600));
        resources.Put(GName("Font"), fonts);
        GADict xobjects(d, kGADirect);
        xobjects.Put(GName("Im0"), GrayImageXObject(d, 2, 2, GBuffer("abcd")));
        xobjects.Put(GName("Fm0"), FormXObject(d, 10, "0 0 5 5 re f"));
        resources.Put(GName("XObject"), xobjects);
        GADict shading(d, kGAIndirect);
        shading.Put(GName("ShadingType"), number(2));
        shading.Put(GName("ColorSpace"), name("DeviceRGB"));
        shading.Put(GName("Coords"), numbers({0, 0, 1, 0}));
        GADict shadings(d, kGADirect);
        shadings.Put(GName("Sh0"), shading);
        resources.Put(GName("Shading"), shadings);
        GADict patterns(d, kGADirect);
        GADict shadingPattern(d, kGAIndirect);
        shadingPattern.Put(GName("PatternType"), number(2));
        shadingPattern.Put(GName("Shading"), shading);
        shadingPattern.Put(GName("ExtGState"), gs);
        patterns.Put(GName("P0"), shadingPattern);
        for (int paint : {1, 2}) {
            GADict tiling(d, kGADirect);
            tiling.Put(GName("PatternType"), number(1));
            tiling.Put(GName("PaintType"), number(paint));
            tiling.Put(GName("BBox"), numbers({0, 0, 1, 1}));
            patterns.Put(GName(paint == 1 ? "P1" : "P2"),
                         GAStream(d, tiling, GBuffer("0 0 1 1 re f"), GArray<GAFilter>(), false));
        }
        resources.Put(GName("Pattern"), patterns);
        GADict properties(d, kGADirect);
        GADict layer(d, kGAIndirect);
        layer.Put(GName("Type"), name("OCG"));
        properties.Put(GName("L0"), layer);
        resources.Put(GName("Properties"), properties);
        GADict spaces(d, kGADirect);
        GAArray uncolored(d, kGADirect);
        uncolored.Append(name("Pattern"));
        uncolored.Append(name("DeviceRGB"));
        spaces.Put(GName("CS0"), uncolored);
        GAArray indexed(d, kGADirect);
        indexed.Append(name("Indexed"));
        indexed.Append(name("DeviceRGB"));
        indexed.Append(number(1));
        indexed.Append(GAString(d, GBuffer("abcdef"), kGADirect));
        spaces.Put(GName("CS1"), indexed);
        resources.Put(GName("ColorSpace"), spaces);
    }

    GOResourceManager& Manager() {
        if (!manager) manager = std::make_unique<GOResourceManager>(resources);
        return *manager;
    }

    // Kinds of the objects, and the failure code.
    struct Result {
        std::vector<int32_t> kinds;
        int32_t failure = 0;
        bool operator==(const Result&) const = default;
    };
    static void Describe(const GOContent& content, Result& out) {
        for (int32_t i = 0; i < content.GetCount(); ++i) {
            const GOObjectKindSet& kinds = content.GetObject(i)->GetKindSet();
            int32_t kind = 0;
            for (int32_t k : {GOObjectKind::kPath, GOObjectKind::kText, GOObjectKind::kMark,
                              GOObjectKind::kInlineImage, GOObjectKind::kXObject, GOObjectKind::kShading,
                              GOObjectKind::kUnknownObject, GOObjectKind::kInlinePS})
                if (kinds.Contains(k)) kind = kind * 100 + k;
            out.kinds.push_back(kind);
        }
    }

    // Through a page of the document, as GetContent builds it.
    Result ThroughPage(const std::string& text) {
        GADoc& d = doc.doc;
        GADict pageDict(d, kGAIndirect);
        pageDict.Put(GName("Type"), GAName(d, GBuffer("Page"), kGADirect));
        pageDict.Put(GName("Resources"), resources);
        GADict streamDict(d, kGADirect);
        pageDict.Put(GName("Contents"),
                     GAStream(d, streamDict, GBuffer(text.data(), static_cast<int>(text.size())),
                              GArray<GAFilter>(), false));
        GRef<GOPage> page = GMakeRef<GOPage>(&document, pageDict, 0);
        Result result;
        try {
            page->GetContent();
        } catch (const GException& e) {
            result.failure = e.GetCode();
            if (!page->GetBuiltContent()->IsIncomplete()) result.failure = -1;
        }
        Describe(*page->GetBuiltContent(), result);
        return result;
    }

    // Through the interpreter over parts read in chunks.
    Result ThroughParts(const std::vector<std::string>& parts, int32_t chunk) {
        std::vector<GBuffer> bytes;
        for (const std::string& part : parts) bytes.emplace_back(part.data(), static_cast<int>(part.size()));
        Plain content;
        Result result;
        try {
            GOContentInterpreter interpreter;
            interpreter.Interpret(bytes, &Manager(), &content, chunk);
        } catch (const GException& e) {
            result.failure = e.GetCode();
        }
        Describe(content, result);
        return result;
    }

private:
    class Plain : public GOContent {
    public:
        GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
        void Accept(GOVisitor*) override {}
    };

    FactoryDoc doc;
    GODocument document;
    GADict resources;
    std::unique_ptr<GOResourceManager> manager;
};

inline bool FuzzContentInterpreter(const uint8_t* data, size_t size) {
    if (size < 4) return true;
    const int32_t chunk = 1 + data[0] % 16;
    std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    std::vector<size_t> cuts;
    for (int i = 1; i < 4; ++i)
        if (!text.empty() && data[i] != 0) cuts.push_back(data[i] * text.size() / 256);
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::string> parts;
    std::string joined;
    size_t from = 0;
    for (size_t cut : cuts) {
        parts.push_back(text.substr(from, cut - from));
        from = cut;
    }
    parts.push_back(text.substr(from));
    for (size_t i = 0; i < parts.size(); ++i) joined += (i > 0 ? " " : "") + parts[i];
    InterpreterFixture fixture;
    const InterpreterFixture::Result page = fixture.ThroughPage(joined);
    if (page.failure < 0) return false;
    const InterpreterFixture::Result whole = fixture.ThroughParts({joined}, 65536);
    const InterpreterFixture::Result split = fixture.ThroughParts(parts, chunk);
    return page == whole && whole == split;
}

}  // namespace vandrelfuzz
