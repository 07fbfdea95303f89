#pragma once

class GAObject;
class GOClippingObject;
class GOContent;
class GOResource;

// What a copied model object does with what it refers to but does not own:
// its resources, clipping objects, nested contents and PDF objects. A
// strategy lives for one copying operation.
class GOCloneStrategy {
public:
    GOCloneStrategy() = default;
    virtual ~GOCloneStrategy();
    GOCloneStrategy(const GOCloneStrategy&) = delete;
    GOCloneStrategy& operator=(const GOCloneStrategy&) = delete;

    // The resource the copy is to use (resource may be null).
    virtual GOResource* MapResource(GOResource* resource) = 0;
    // The clipping object the copy is to hold (may be null).
    virtual GOClippingObject* MapClippingObject(GOClippingObject* clip) = 0;
    // A copy of content, or null.
    virtual GOContent* CloneContent(GOContent* content) = 0;
    // Whether object now refers to an object of the copy's own.
    virtual bool CloneObject(GAObject& object, bool force) = 0;
};
