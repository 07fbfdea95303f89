#pragma once

// The form XObjects' fuzz entry: fuzzed bytes made into a stream (a
// dictionary, "stream", then the content), read as a form resource and
// placed twice; the placements parse their content, answer bounds and hit
// tests, and one is edited and regenerated into a new stream and in place.
// The engine must run, and an in-place regeneration must keep the edited
// content of the placement that wrote it.

#include <cstddef>
#include <cstdint>

#include "FunctionFuzzEntries.h"
#include "base/core/GDateValue.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GQuad.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"

namespace vandrelfuzz {

// The resource's entries; each GException is an answer.
inline void AskFormResource(GOFormResource& form) {
    FunctionAnswer([&] {
        GRect box;
        form.GetTransformedBBox(box);
    });
    FunctionAnswer([&] { (void)form.GetMatrix(); });
    FunctionAnswer([&] {
        (void)form.IsTransparencyGroup();
        (void)form.IsKnockoutGroup();
        (void)form.IsIsolatedGroup();
        (void)form.GetGroupColorSpace();
    });
    FunctionAnswer([&] {
        GDateValue date;
        (void)form.GetLastModified(date);
        GArray<GBuffer> keys;
        form.GetPieceInfoKeys(keys);
        for (int32_t i = 0; i < keys.GetCount(); ++i) (void)form.GetPieceInfo(keys[i]);
    });
}

// Bounds in the three spaces and hit tests of quads around, inside and
// across the box.
inline void AskPlacement(GOForm& form) {
    GRect bounds;
    for (int32_t space = 0; space < 3; ++space) FunctionAnswer([&] { form.GetBounds(bounds, space); });
    const GRect quads[] = {
        {-1e6, -1e6, 1e6, 1e6}, {0, 0, 1, 1}, {5, -5, 15, 5}, {1e300, 1e300, 1e301, 1e301}};
    for (const GRect& quad : quads) FunctionAnswer([&] { (void)form.HitTest(GQuad(quad)); });
    GOGraphicState state;
    FunctionAnswer([&] { form.GetInitialGraphicState(state, true); });
}

inline bool FuzzForm(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    const GAObject object = FunctionObject(scratch.doc, data, size);
    if (!object.IsValid() || object.GetType() != kGAStreamType) return true;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return false;
    GRef<GOFormResource> resource = factory->GetFormResource(GAStream(object));
    AskFormResource(*resource);
    GOGraphicState placed;
    placed.SetMatrix({2, 0, 0, 2, 5, 5});
    GOForm first(resource.Get(), placed);
    GOForm second(resource.Get());
    bool ok = true;
    for (GOForm* form : {&first, &second}) {
        FunctionAnswer([&] { (void)form->GetContent(); });
        AskPlacement(*form);
    }
    GOContent* content = first.GetBuiltContent();
    if (content == nullptr || content->IsIncomplete()) return true;
    if (content->GetCount() > 0) content->DeleteAt(0);
    content->SetModified();
    const int32_t count = content->GetCount();
    FunctionAnswer([&] { first.RegenerateContentStream(true, false); });
    AskFormResource(*first.GetResource());
    content->SetModified();
    FunctionAnswer([&] {
        first.RegenerateContentStream(false, true);
        // The writer keeps its content; the other placement parses again.
        if (first.GetBuiltContent() != content || content->GetCount() != count) ok = false;
    });
    FunctionAnswer([&] { (void)second.GetContent(); });
    AskPlacement(first);
    AskPlacement(second);
    return ok;
}

}  // namespace vandrelfuzz
