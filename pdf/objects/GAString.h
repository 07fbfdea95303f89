#pragma once

#include "pdf/objects/GAObject.h"

class GADoc;
class GBuffer;
class GString;

class GAStringImp {
public:
    virtual ~GAStringImp();
    virtual void GetBytes(GBuffer& out) const = 0;
    virtual void SetHex(bool hex) = 0;
    virtual bool IsHex() const = 0;
    virtual GAObjectImp* GetObject() = 0;
};

// The handle of a PDF string: raw bytes plus the written form.
class GAString : public GAObject {
public:
    GAString() noexcept = default;
    // The bytes as given.
    GAString(const GADoc& doc, const GBuffer& bytes, GAObjectStorage storage);
    // The text encoded as a PDF text string by the document's policy.
    GAString(const GADoc& doc, const GString& text, GAObjectStorage storage);
    explicit GAString(GAStringImp* imp);
    // GAExWrongObjectType when the object is not a string.
    GAString(const GAObject& other);

    void GetBytes(GBuffer& out) const { object->AsString()->GetBytes(out); }
    GBuffer GetBytes() const;
    // The bytes read as a PDF text string.
    void GetText(GString& out) const;
    void SetHex(bool hex) { object->AsString()->SetHex(hex); }
    bool IsHex() const { return object->AsString()->IsHex(); }
};

// The bytes of a PDF text string: mode 0 PDFDocEncoding, else FE FF and
// UTF-16 big-endian; mode 1 ASCII, else EF BB BF and UTF-8.
void GAEncodeTextString(const GString& text, int32_t mode, GBuffer& out);
// Decodes text-string bytes (byte-order marks, then PDFDocEncoding, Mac OS
// Roman and UTF-16); bytes no candidate takes read as PDFDocEncoding.
void GADecodeTextString(const GBuffer& bytes, GString& out);
