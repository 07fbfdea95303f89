#pragma once

// A document for colour-space tests, with objects written as PDF text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/SimpleExceptionCode.h"
#include "support/PdfDocumentTestSupport.h"

namespace colortest {

using resourcetest::CodeOf;

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline GBuffer Bytes(const std::string& text) {
    return GBuffer(text.data(), static_cast<int32_t>(text.size()));
}

class ColorSpaceTest : public PdfDocumentTest {
protected:
    ColorSpaceTest() : PdfDocumentTest("vandrel-cie") {}

    // A direct object of the document from its PDF text.
    GAObject Obj(const std::string& text) {
        const GBuffer bytes = Bytes(text);
        GMemoryInStream in(bytes);
        GAInlineObjectBuilder builder;
        GAObject object = GAParseInlineObject(&in, builder);
        EXPECT_TRUE(object.IsValid()) << text;
        GAImportInto(object, Doc(), false);
        return object;
    }
    // A stream of the dictionary text and data, stored as given.
    GAStream Stream(const std::string& dict, const std::string& data) {
        return GAStream(Doc(), GADict(Obj(dict)), Bytes(data), GArray<GAFilter>(), false);
    }
    // [/ICCBased stream], indirect.
    GAArray ICCArray(const std::string& dict, const std::string& profile) {
        GAArray array(Doc(), kGAIndirect);
        array.Append(GAName(Doc(), GBuffer("ICCBased"), kGADirect));
        array.Append(Stream(dict, profile));
        return array;
    }
    template <class Space>
    GRef<Space> Make(const GAObject& object) {
        GRef<GOColorSpaceResource> space = Factory().GetColorSpace(object);
        auto* typed = dynamic_cast<Space*>(space.Get());
        EXPECT_NE(typed, nullptr);
        return GRef<Space>(typed);
    }
    template <class Space>
    GRef<Space> Make(const std::string& text) {
        return Make<Space>(Obj(text));
    }
};

}  // namespace colortest
