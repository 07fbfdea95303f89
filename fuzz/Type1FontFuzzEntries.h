#pragma once

// The body of the fuzz target over Type 1 and CIDFont programs, shared with
// the test that replays its seeds.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/cff/GFType1ToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/objects/GFCIDFontProgram.h"
#include "fonts/objects/GFFontType1.h"

namespace vandrelfuzz {

// Reads the bytes as a CIDFont program, measures them as a Type 1 program,
// and opens them with FreeType: a Type 1 or CID-keyed face converts to CFF
// with Type 2 charstrings and the check on, or fails with a report; what
// converts is written and reads back.
inline bool FuzzType1Font(const uint8_t* data, size_t size) {
    try {
        const GBuffer bytes(data, static_cast<int>(size));
        GFCIDFontProgram program;
        if (program.Read(bytes) && (program.dataStart < 0 || program.dataStart > bytes.GetLength()))
            return false;
        GFMemoryInStream stream(std::make_unique<GBuffer>(bytes));
        int64_t clear = 0, encrypted = 0, trailer = 0;
        if (GFFontType1::GetSegmentLengths(stream, clear, encrypted, trailer) &&
            (clear < 0 || encrypted < 0 || trailer < 0 ||
             clear + encrypted + trailer > static_cast<int64_t>(size)))
            return false;
        static FT_Library library = [] {
            FT_Library made = nullptr;
            FT_Init_FreeType(&made);
            return made;
        }();
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) != 0) return true;
        struct Done {
            FT_Face face;
            ~Done() { FT_Done_Face(face); }
        } done{face};
        GFReport report;
        GFType1ToCFF converter(face);
        std::unique_ptr<GFCFFFontData> font = converter.Convert(&report, true, true);
        if (!font) return report.HasErrors();
        GFCFFToCFF writer(font.get());
        std::unique_ptr<GFMemoryInStream> out;
        if (!writer.Write(out, &report)) return report.HasErrors();
        const auto* p = reinterpret_cast<const uint8_t*>(out->GetData());
        GFReport again;
        GFCFFReader reader(p, p + out->GetLength(), true, -1);
        return reader.ReadFont(&again) != nullptr;
    } catch (const GException&) {
        return false;
    }
}

}  // namespace vandrelfuzz
