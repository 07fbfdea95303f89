#pragma once

// PDF objects of their PDF text, made in a document, for tables of cases.

#include <gtest/gtest.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectUtils.h"

namespace pdftext {

// The array whose elements the text gives ("1 [500 600] /x"), made in doc.
inline GAArray ArrayOf(const GADoc& doc, const std::string& elements) {
    const std::string text = "[" + elements + "]";
    const GBuffer bytes(text.data(), static_cast<int>(text.size()));
    GMemoryInStream stream(bytes);
    GAInlineObjectBuilder builder;
    try {
        GAObject object = GAParseInlineObject(&stream, builder);
        GAImportInto(object, doc, false);
        return GAArray(object);
    } catch (const GException& e) {
        ADD_FAILURE() << "error " << e.GetCode() << " parsing " << text;
        return GAArray(doc, kGADirect);
    }
}

}  // namespace pdftext
