#pragma once

class GBuffer;

// Simple case mapping of UTF-16 text, one 16-bit unit at a time: the
// Unicode data's one-to-one mappings, the same in every locale. Surrogate
// halves, units without a simple mapping and units whose mapping would leave
// the Basic Multilingual Plane stay as they are; the length never changes.
class PUnicodeCase {
public:
    // Maps the host-order units of text in place; an odd trailing byte stays.
    static void ToLower(GBuffer& text);
    static void ToUpper(GBuffer& text);
};
