#pragma once

// Fixtures of the Separation and DeviceN tests: spaces made by the object
// factory from PDF syntax in a new document.

#include <cstdint>
#include <memory>
#include <string>

#include "../../../fuzz/FunctionFuzzEntries.h"
#include "../resources/SimpleExceptionCode.h"
#include "base/core/GRef.h"
#include "pdf/color/GODeviceNSpace.h"
#include "pdf/color/GOSeparationSpace.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GAArray.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocumentTestSupport.h"

namespace specialtest {

using resourcetest::CodeOf;

class SpecialSpaceTest : public PdfDocumentTest {
protected:
    explicit SpecialSpaceTest(const char* prefix = "vandrel-special") : PdfDocumentTest(prefix) {}

    // A direct object of the document from its syntax; with "stream", a
    // stream of the dictionary before it.
    GAObject Parse(const std::string& text) {
        GAObject object =
            vandrelfuzz::FunctionObject(Doc(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        EXPECT_TRUE(object.IsValid()) << text;
        return object;
    }
    // The array with element index replaced by object.
    GAArray With(const std::string& text, int32_t index, const GAObject& object) {
        GAArray array(Parse(text));
        array.Put(index, object);
        return array;
    }

    template <class T>
    GRef<T> SpaceOf(const GAObject& object) {
        GRef<GOColorSpaceResource> space = Factory().GetColorSpace(object);
        return GRef<T>(dynamic_cast<T*>(space.Get()));
    }
    template <class T>
    GRef<T> Space(const std::string& text) {
        return SpaceOf<T>(Parse(text));
    }
    // The space as the setters take it: answered by PrepareObjectForChange.
    template <class T>
    GRef<T> Editable(const GRef<T>& space) {
        GRef<GOResource> prepared = space->PrepareObjectForChange();
        return GRef<T>(dynamic_cast<T*>(prepared.Get()));
    }
    template <class T>
    GRef<T> Editable(const std::string& text) {
        return Editable(Space<T>(text));
    }

    // Structurally equal to the object of the syntax.
    bool Is(const GAObject& object, const std::string& text) { return object.IsEqual(Parse(text)); }
};

inline GOColorantRenameMap Renames(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    GOColorantRenameMap map;
    for (const auto& [from, to] : pairs) map.Set(GBuffer(from), GBuffer(to));
    return map;
}

}  // namespace specialtest
