#pragma once

#include <cstdint>

#include "pdf/file/PdfObjectParser.h"
#include "pdf/objects/GAObject.h"

// Makes the parser's objects as in-memory objects without a document, with
// references as GANativeIndirectReference: what the cross-reference readers
// need of a trailer or a stream dictionary. A stream is answered as its
// dictionary; where its data starts is kept here.
class GAInlineObjectBuilder : public PdfObjectBuilder<GAObject> {
public:
    GAObject MakeInteger(int64_t value) override;
    GAObject MakeReal(double value) override;
    GAObject MakeString(GBuffer& bytes, bool hex) override;
    GAObject MakeName(GBuffer& bytes) override;
    GAObject MakeBool(bool value) override;
    GAObject MakeNull() override;
    GAObject MakeReference(uint32_t number, uint16_t generation) override;
    GAObject MakeArray() override;
    void Append(GAObject& array, GAObject& element) override;
    GAObject MakeDict() override;
    void Set(GAObject& dict, GBuffer& key, GAObject& value) override;
    GAObject MakeStream(GAObject& dict, int64_t dataStart) override;
    void SetIdentity(GAObject& object, uint32_t number, uint16_t generation) override;
    void SetNullIdentity(uint32_t number, uint16_t generation) override;
    bool IsNull(const GAObject& value) const override;

    // Of the last parse: whether the object was a stream, where its data
    // starts, and the identity of its definition (0 0 when it had none).
    bool IsStream() const { return stream; }
    int64_t GetStreamStart() const { return streamStart; }
    uint32_t GetNumber() const { return number; }
    uint16_t GetGeneration() const { return generation; }
    // Forgets the last parse's facts.
    void Clear();

private:
    bool stream = false;
    int64_t streamStart = 0;
    uint32_t number = 0;
    uint16_t generation = 0;
};

// Parses one object at the stream into in-memory objects.
GAObject GAParseInlineObject(GInStream* input, GAInlineObjectBuilder& builder);
