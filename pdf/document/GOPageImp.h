#pragma once

#include <cstdint>

#include "base/core/GRect.h"

class GOAnnotation;
class GOPage;

// How a page writes the entries that belong to the page-tree structure: its
// boxes, Annots and Rotate.
class GOPageImp {
public:
    explicit GOPageImp(GOPage* page) : page(page) {}
    virtual ~GOPageImp();
    GOPageImp(const GOPageImp&) = delete;
    GOPageImp& operator=(const GOPageImp&) = delete;

    // The box's key := a direct array of x0 y0 x1 y1.
    virtual void SetPageBox(int32_t type, const GRect& box) = 0;
    // Art, Trim and Bleed boxes always; the CropBox when the page has one
    // (the tree normalised first, so an inherited one leaves this page
    // only); never the MediaBox.
    virtual void RemovePageBox(int32_t type) = 0;
    // Appends the annotation's dictionary to Annots (made when missing).
    virtual void AddAnnotation(GOAnnotation* annotation) = 0;
    // Removes the first entry that is the annotation's dictionary; an empty
    // Annots goes. Whether the array got shorter.
    virtual bool RemoveAnnotation(GOAnnotation* annotation) = 0;
    // Rotate := degrees reduced into 0..359, unless the page rotates so.
    virtual void SetRotate(int32_t degrees) = 0;

    GOPage* GetPage() const { return page; }

private:
    GOPage* page;
};

class GONativePageImp : public GOPageImp {
public:
    using GOPageImp::GOPageImp;
    ~GONativePageImp() override;

    void SetPageBox(int32_t type, const GRect& box) override;
    void RemovePageBox(int32_t type) override;
    void AddAnnotation(GOAnnotation* annotation) override;
    bool RemoveAnnotation(GOAnnotation* annotation) override;
    void SetRotate(int32_t degrees) override;
};
