#pragma once

#include <memory>

#include "pdf/content/GOContent.h"

class GOContainer;
class GOVisitor;

// A content that hands each object to a visitor the moment it is appended
// and then deletes it, so that a page or form is visited straight from its
// content streams without keeping its objects. It stays empty; an object has
// no parent content while it is visited.
class GOProcessOnceContent : public GOContent {
public:
    // Of the container (page or form), bound to visitor, which must outlive
    // it.
    GOProcessOnceContent(GOContainer* container, GOVisitor* visitor);
    ~GOProcessOnceContent() override;

    // Over a page: {object, content, page content, process-once content};
    // over a form: the same with form content; else empty.
    const GOObjectKindSet& GetKindSet() const override { return kinds; }
    GOObject* Clone(GOCloneStrategy* strategy) override;
    void Accept(GOVisitor*) override {}
    // Object accepts the visitor and is deleted, also when Accept throws.
    void Append(std::unique_ptr<GOContentObject> object) override;

private:
    GOProcessOnceContent(const GOProcessOnceContent& other, GOCloneStrategy* strategy);

    GOObjectKindSet kinds;
    GOVisitor* visitor;
};
