#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "pdf/file/PdfObjectParser.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectID.h"

class GANativeDocument;
class GAObjectNativeImp;

// Makes the parser's objects as file-backed objects, direct and without
// document or key: the object factory gives them both after the parse.
// A stream is answered as its dictionary; where its data starts is kept.
// Bound to an indirect object, the builder gives every object it makes the
// document and that object's key as it makes it, as the factory's walk
// over the result would.
//
// File-backed containers walk their contents by recursion: containers nested
// deeper than kMaxNesting fail the parse (1000110), so that every walk fits
// a small thread stack.
class GANativeObjectBuilder : public PdfObjectBuilder<GAObject> {
public:
    static constexpr int32_t kMaxNesting = 400;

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
    void EmptyObject() override { empty = true; }
    void SkipStray(GAObject& dict, GAObject& stray) override;
    bool IsNull(const GAObject& value) const override;

    // Of the last parse. The identity is that of an object other than null;
    // a null one ("n g obj null", or an empty object) has its own, with
    // the same number and generation.
    bool IsStream() const { return stream; }
    int64_t GetStreamStart() const { return streamStart; }
    bool HasIdentity() const { return identified; }
    bool HasNullIdentity() const { return nullIdentified; }
    uint32_t GetNumber() const { return number; }
    uint16_t GetGeneration() const { return generation; }
    // Whether the object was "n g obj endobj"; how many values stood where
    // a dictionary key was due (each skipped).
    bool IsEmptyObject() const { return empty; }
    int32_t GetStrayCount() const { return strays; }
    // The objects the last parse made.
    int32_t GetCreatedCount() const { return created; }

    // Parses one object from input (not owned).
    GAObject Parse(GInStream* input);

    // The document (not owned) and the indirect object's key that every
    // object of the following parses is bound to: the result then needs
    // only its own key. A null document binds nothing.
    void BindTo(GANativeDocument* document, const GAObjectID& indirectKey);
    bool IsBound() const { return boundDocument != nullptr; }

private:
    // The made object, bound when the builder is.
    GAObject Made(GAObjectNativeImp* object, bool reference = false);
    // Raises the container's nesting to hold value.
    void Nest(const GAObject& container, const GAObject& value);

    // The open containers of the current parse, outermost first, and how
    // deep each one nests.
    std::vector<std::pair<const GAObjectImp*, int32_t>> nesting;
    bool stream = false;
    bool identified = false;
    bool nullIdentified = false;
    bool empty = false;
    int32_t strays = 0;
    int64_t streamStart = 0;
    uint32_t number = 0;
    uint16_t generation = 0;
    int32_t created = 0;
    GANativeDocument* boundDocument = nullptr;
    GAObjectID boundKey;
};
