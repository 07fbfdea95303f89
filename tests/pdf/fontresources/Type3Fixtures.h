#pragma once

// Hand-made files with Type 3 fonts: each font a list of glyph procedures
// (with or without Resources of their own), its encoding, widths and
// boxes, shown on one page.

#include <algorithm>
#include <string>
#include <vector>

#include "support/ClassicPdf.h"

namespace type3test {

struct Glyph {
    std::string name;
    std::string procedure;
    // Inline Resources of the procedure; empty for none.
    std::string resources;
};

struct Font {
    std::vector<Glyph> glyphs;
    // The Differences array's elements.
    std::string differences;
    int firstChar = 0;
    std::string widths;
    std::string bbox = "[0 0 1000 1000]";
    std::string matrix = "[0.001 0 0 0.001 0 0]";
    // Inline Resources of the font; empty for none. "SELF" stands for the
    // font's own reference.
    std::string resources;
    // Name is optional in a Type 3 font.
    bool named = true;
};

// Objects: 1 catalog, 2 pages, 3 page, 4 its content, then per font its
// dictionary, its CharProcs and its procedures. The page names font i F<i+1>.
inline std::string Type3Pdf(const std::vector<Font>& fonts, const std::string& content) {
    std::vector<std::string> objects(4);
    std::string fontEntries;
    std::vector<std::string> tail;
    int next = 5;
    for (size_t f = 0; f < fonts.size(); ++f) {
        const Font& font = fonts[f];
        const int self = next;
        const int procs = next + 1;
        next += 2;
        std::string entries;
        std::vector<std::string> streams;
        for (const Glyph& glyph : font.glyphs) {
            entries += "/" + glyph.name + " " + std::to_string(next++) + " 0 R ";
            const std::string extra = glyph.resources.empty() ? "" : " /Resources " + glyph.resources;
            streams.push_back("<< /Length " + std::to_string(glyph.procedure.size()) + extra +
                              " >>\nstream\n" + glyph.procedure + "\nendstream");
        }
        std::string resources = font.resources;
        for (size_t at = resources.find("SELF"); at != std::string::npos; at = resources.find("SELF"))
            resources.replace(at, 4, std::to_string(self) + " 0 R");
        const int count = static_cast<int>(std::count(font.widths.begin(), font.widths.end(), ' ')) + 1;
        tail.push_back(
            "<< /Type /Font /Subtype /Type3" + (font.named ? " /Name /T" + std::to_string(f + 1) : "") +
            " /FontMatrix " + font.matrix + " /FontBBox " + font.bbox + " /FirstChar " +
            std::to_string(font.firstChar) + " /LastChar " + std::to_string(font.firstChar + count - 1) +
            " /Widths [" + font.widths + "] /Encoding << /Type /Encoding /Differences [" + font.differences +
            "] >> /CharProcs " + std::to_string(procs) + " 0 R" +
            (resources.empty() ? "" : " /Resources " + resources) + " >>");
        tail.push_back("<< " + entries + ">>");
        for (std::string& s : streams) tail.push_back(std::move(s));
        fontEntries += "/F" + std::to_string(f + 1) + " " + std::to_string(self) + " 0 R ";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 200] /Resources << /Font << " +
                 fontEntries + ">> >> /Contents 4 0 R >>";
    objects[3] = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    for (std::string& s : tail) objects.push_back(std::move(s));
    return ClassicPdf(objects, "1.4");
}

// The font of the main fixture: codes 65 to 71 name a d0 glyph, a d1 glyph,
// a glyph with its own Resources, a name without procedure, a glyph without
// d0 or d1 and one glyph under two codes; ".notdef" has width 250.
inline Font MainFont() {
    Font font;
    font.glyphs = {
        {"square", "1000 0 d0\n1 0 0 rg\n100 100 800 800 re f", ""},
        {"tri", "800 0 0 0 750 750 d1\n0 0 m 750 0 l 375 750 l f", ""},
        {"own", "600 0 0 0 500 500 d1\n/G0 gs\n0 0 500 500 re f",
         "<< /ExtGState << /G0 << /Type /ExtGState /CA 0.5 >> >> >>"},
        {"shape", "0 0 m 300 300 l S", ""},
        {"dup", "900 0 d0\n0 0 900 900 re f", ""},
        {".notdef", "250 0 d0", ""},
    };
    font.differences = "65 /square /tri /own /missing /shape /dup /dup";
    font.firstChar = 65;
    font.widths = "1000 800 600 500 700 900 900";
    font.resources = "<< /ExtGState << /F0 << /Type /ExtGState /LW 2 >> >> >>";
    return font;
}

// Five glyphs side by side, each in its 100-unit cell.
inline std::string MainContent() { return "BT /F1 100 Tf 20 50 Td (ABC) Tj 300 0 Td (EF) Tj ET"; }

}  // namespace type3test
