#pragma once

#include "fonts/objects/GFFontCFF.h"

class GFFont;

// A CFF font for a Type 1 font (converted, its charstrings as Type 2) or a
// CFF font (the same font). Errors the converter or the writer report are
// thrown with their codes under 2450; no data is 700022, a font of another
// kind or a result that is no CFF font 700624, an empty handle 700010.
GFFontCFF ConvertToCFFFont(const GFFont& font);
