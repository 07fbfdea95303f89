#include "fonts/encodings/GFConvertToCFF.h"

#include <memory>

#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/cff/GFType1ToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFontType1.h"
#include "fonts/objects/GFMessages.h"

GFFontCFF ConvertToCFFFont(const GFFont& font) {
    if (GFFontType1::IsTypeOf(font)) {
        // An empty handle counts as Type 1 and fails when its face is asked.
        const GFFontImp& imp = font.GetFontImp();
        GFReportException report;
        std::unique_ptr<GFCFFFontData> data = GFType1ToCFF(imp.GetFace()).Convert(&report, true, false);
        if (!data) throw GFException(GFMessage::kFormatNotSupported);
        GFCFFToCFF writer(data.get());
        std::unique_ptr<GFMemoryInStream> out;
        if (!writer.Write(out, &report)) throw GFException(GFMessage::kFormatNotSupported);
        GFFontCFF cff(*out);
        if (cff.IsEmpty()) throw GFException(GFMessage::kConvertToCFF);
        return cff;
    }
    if (GFFontCFF::IsTypeOf(font)) return GFFontCFF(font);
    throw GFException(GFMessage::kConvertToCFF);
}
