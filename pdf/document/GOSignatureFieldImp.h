#pragma once

#include <cstdint>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GOInteractiveFormField;
class GTrustStore;

// What a check of a field's signature value found in the file the document
// was last opened from or saved to. Unsaved changes are not seen.
struct GOSignatureCheck {
    // V is a dictionary whose Contents is a string and whose ByteRange holds
    // four integers.
    bool readable = false;
    // The ByteRange starts at 0, its two ranges are ordered and lie inside
    // the file, and the gap between them is exactly the Contents string.
    bool shapeSound = false;
    // The signature verifies over the two ranges (integrity only).
    bool intact = false;
    // The signer chains to a trust anchor of the public-key layer or
    // matches its pin; false without a configured trust store.
    bool trusted = false;
    // ByteRange[2] + ByteRange[3], and the file's length.
    int64_t signedEnd = 0;
    int64_t fileSize = 0;
    // Revisions of the file (each closed by its cross-reference section)
    // that end after signedEnd: the updates appended after signing.
    int32_t laterSections = 0;

    // The signature holds and covers the whole file: no update follows.
    bool CoversWholeFile() const { return intact && signedEnd == fileSize && laterSections == 0; }
};

// The part of a signature field that checks its saved signature.
class GOSignatureFieldImp {
public:
    GOSignatureFieldImp() = default;
    virtual ~GOSignatureFieldImp();
    GOSignatureFieldImp(const GOSignatureFieldImp&) = delete;
    GOSignatureFieldImp& operator=(const GOSignatureFieldImp&) = delete;

    // True when the value is readable, its ByteRange sound and the
    // signature verifies over the ranges; details, when given, are filled
    // in any case, their trust answered against trust (nobody is trusted
    // without one). False for a missing or wrongly typed V, Contents or
    // ByteRange, and for Contents that hold no signature; an unreadable
    // file raises.
    virtual bool Verify(GOSignatureCheck* details = nullptr, const GTrustStore* trust = nullptr) = 0;
};

// The check behind the native implementation, over a field dictionary of
// doc; see GOSignatureFieldImp::Verify.
bool GOVerifySignatureField(const GADoc& doc, const GADict& fieldDict, GOSignatureCheck& check,
                            const GTrustStore* trust = nullptr);
