#pragma once

// A glyph as FreeType loads it unscaled and unhinted, as text: advance,
// contours, points with their on/off tags, contour ends.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>

namespace cfftest {

inline std::string FreeTypeOutline(FT_Face face, FT_UInt gid) {
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return "error";
    const FT_Outline& o = face->glyph->outline;
    std::string s = std::to_string(face->glyph->advance.x) + ":" + std::to_string(o.n_contours) + ":";
    for (int i = 0; i < o.n_points; ++i)
        s += std::to_string(o.points[i].x) + "," + std::to_string(o.points[i].y) + "," +
             std::to_string(o.tags[i] & 3) + " ";
    for (int i = 0; i < o.n_contours; ++i) s += std::to_string(o.contours[i]) + " ";
    return s;
}

}  // namespace cfftest
