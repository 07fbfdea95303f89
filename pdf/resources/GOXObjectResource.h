#pragma once

#include <cstdint>
#include <memory>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOResource.h"

class GInStream;

// An XObject named in the XObject category, over its stream: the base of
// forms and images, and the resource of other kinds (PostScript XObjects).
class GOXObjectResource : public GOResource {
public:
    // A new stream of doc, its dictionary holding Type XObject, no data.
    explicit GOXObjectResource(const GADoc& doc);
    // GAExWrongObjectType when the object is not a stream.
    explicit GOXObjectResource(const GAObject& stream) : GOResource(GAStream(stream)) {}
    ~GOXObjectResource() override;

    // {object, resource, XObject resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the stream as the strategy maps it.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's XObject-resource operation.
    void Accept(GOVisitor* visitor) override;

    GAStream GetStream() const { return GAStream(GetObject()); }
    // The Length entry; GAException when it is no number.
    int64_t GetLength() const;
    // A new stream of the decoded data.
    std::unique_ptr<GInStream> GetDataStream() const;

    // Questions about the dictionary asked before the resource's class is
    // known; false when the dictionary cannot be read. Subtype Image:
    bool IsImage() const;
    // ImageMask true:
    bool IsImageMask() const;
    // An SMask, SMaskInData or Mask entry:
    bool HasOwnMask() const;

protected:
    // The copy of a clone: the stream as the strategy maps it. EnterClone
    // hands the copy back, kept by the factory when the stream is its own.
    GOXObjectResource(const GOXObjectResource& other, GOCloneStrategy* strategy);
    static GOObject* EnterClone(GOXObjectResource* copy);

private:
    // A copy's stream is its own (not the original's).
    bool ownCopy = false;
};
