#pragma once

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/core/GSubjectT.h"
#include "pdf/content/GOTransparencyGroup.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOXObjectResource.h"

class GDateValue;
class GOColorSpaceResource;

// A form XObject as a resource, over its stream: typed access to the
// entries of the stream dictionary, and the subject its placements watch.
// The setters write in place; a placement makes the stream its own first
// (GOForm's copy on write). Failures of the object layer become
// GOSimpleException with the codes kGetFormBBox ... kSetFormMatrix where
// an operation says so; the others pass unchanged.
class GOFormResource : public GOXObjectResource, public GOTransparencyGroup, public GSubjectT<> {
public:
    explicit GOFormResource(const GAStream& stream);
    // A new form XObject in doc: Type XObject, Subtype Form, FormType 1, an
    // empty Resources and the box as BBox.
    GOFormResource(const GADoc& doc, const GRect& box);
    ~GOFormResource() override;

    // {object, resource, XObject resource, form resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the stream as the strategy maps it; no group colour space
    // cached.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's form-resource operation.
    void Accept(GOVisitor* visitor) override;
    void ClearCachedState() override;

    GADict GetDict() const { return GetStream().GetDict(); }

    // BBox, normalised; kGetFormBBox when it is no array of four numbers.
    void GetBBox(GRect& box) const;
    // The same, false when it cannot be read.
    bool FindBBox(GRect& box) const;
    // The BBox's bounding box under Matrix.
    void GetTransformedBBox(GRect& box) const;
    // A new direct array; kSetFormBBox on failure.
    void SetBBox(const GRect& box);
    // The box mapped back by the inverse of Matrix, then SetBBox.
    void SetTransformedBBox(const GRect& box);
    // Matrix; the identity when it is absent or no array; kGetFormMatrix
    // when an array does not hold six numbers.
    GMatrix GetMatrix() const;
    // Refills an existing array, else stores a new direct one;
    // kSetFormMatrix on failure.
    void SetMatrix(const GMatrix& matrix);
    // FormType; 1 when absent or no number.
    int32_t GetFormType() const;
    // The Resources dictionary; an empty handle when there is none.
    GADict GetResources() const;
    // StructParents; false when it is absent or no integer.
    bool GetStructParents(int32_t& value) const;
    void RemoveStructParents();
    bool HasStructParents() const;

    // OPI; the null object when absent.
    GAObject GetOPI() const;
    // The null object removes OPI.
    void SetOPI(const GAObject& opi);
    void RemoveOPI();

    // LastModified as a date; false ("absent") when it is no string or no
    // PDF date. kGetFormLastModified when it cannot be read.
    bool GetLastModified(GDateValue& date) const;
    // LastModified gets the save time at the next save of the document.
    void TouchLastModified();

    bool HasPieceInfo() const;
    // The keys of PieceInfo in the dictionary's order; empty without one.
    void GetPieceInfoKeys(GArray<GBuffer>& keys) const;
    // The value under key; the null object when absent or unreadable.
    GAObject GetPieceInfo(const GBuffer& key) const;
    // Makes PieceInfo (indirect) when absent. The object layer's errors
    // pass on: a PieceInfo that is no dictionary raises its wrong-type
    // error.
    void SetPieceInfo(const GBuffer& key, const GAObject& value);
    void RemovePieceInfo(const GBuffer& key);
    void RemoveAllPieceInfo();

    // The transparency group. K is always written, I only when true.
    bool IsTransparencyGroup() const override;
    // Removes Group only when it is a transparency group.
    void RemoveTransparencyGroup() override;
    void MakeTransparencyGroup() override;
    // Group CS when it is a uniform space; cached once found.
    GOColorSpaceResource* GetGroupColorSpace() override;
    // Null removes CS; kSetFormGroupColorSpace on failure.
    void SetGroupColorSpace(GOColorSpaceResource* space) override;
    bool IsKnockoutGroup() const override;
    void SetKnockoutGroup(bool knockout) override;
    bool IsIsolatedGroup() const override;
    void SetIsolatedGroup(bool isolated) override;
    GOPage* GetPage() override { return nullptr; }
    GOForm* GetForm() override { return nullptr; }

    // The Group dictionary; an empty handle without one.
    GADict GetGroupAttributes() const;
    // An empty handle removes Group.
    void SetGroupAttributes(const GADict& group);

private:
    GOFormResource(const GOFormResource& other, GOCloneStrategy* strategy);
    // Group as a transparency group dictionary, made when missing.
    GADict MakeGroupDict();

    GRef<GOColorSpaceResource> groupSpace;
};
