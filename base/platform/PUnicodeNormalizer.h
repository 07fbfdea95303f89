#pragma once

class GBuffer;

// Unicode normalisation of UTF-16 text in host byte order: the platform's
// string normalisation, kept here so nothing above the platform layer calls
// the Unicode library itself.
class PUnicodeNormalizer {
public:
    enum Form { kNFC, kNFD, kNFKC, kNFKD };

    // Normalises the units of text in place. An empty text stays as it is; an
    // odd trailing byte is kept behind the result. False, with text
    // unchanged, when the normaliser reports an error.
    static bool Normalize(GBuffer& text, Form form);
};
