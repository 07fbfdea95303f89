#pragma once

#include "pdf/content/GOContent.h"

// The content of a page until the content interpreter fills it.
class GOPageContent : public GOContent {
public:
    using GOContent::GOContent;
    ~GOPageContent() override;
    // {object, content, page content}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // On the traversal context: the visitor's page-content entry, the
    // objects through the strategy, the exit.
    void Accept(GOVisitor* visitor) override;

private:
    GOPageContent(const GOPageContent& source, GOCloneStrategy* strategy) : GOContent(source, strategy) {}
};
