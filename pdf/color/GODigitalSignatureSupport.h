#pragma once

#include <array>
#include <cstdint>

class GADoc;
class GAObject;
class GODocument;
class GString;

// The entry points of the digital-signature support that other layers call:
// each hands its arguments unchanged to the document layer's support and
// lets every exception pass.
class GODigitalSignatureSupport {
public:
    GODigitalSignatureSupport() = delete;

    // Whether the document carries signature data.
    static bool HasSignatures(GODocument& document);
    // A signature field with one widget of rect (x0, y0, x1, y1) and
    // appearance (may be empty) on the page of pageIndex; nothing at all
    // when the document has no such page.
    static void AddSignatureField(const GADoc& doc, const GString& name, uint32_t pageIndex,
                                  const std::array<int32_t, 4>& rect, const GAObject& appearance);
    // The last top-level field of that name with its widgets; nothing
    // without one.
    static void RemoveSignatureField(const GADoc& doc, const GString& name);
};
