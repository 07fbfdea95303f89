#pragma once

class GExceptionHandler;
class GODocument;

// A walk over the graphics model: each model object's Accept calls the
// operation for its kind. The operations for pages, contents and their
// objects join with those objects.
class GOVisitor {
public:
    GOVisitor() = default;
    virtual ~GOVisitor();
    GOVisitor(const GOVisitor&) = delete;
    GOVisitor& operator=(const GOVisitor&) = delete;

    virtual void VisitDocument(GODocument* document) = 0;
    // Decides on the exceptions the operations throw; null lets them pass.
    virtual GExceptionHandler* GetExceptionHandler() = 0;
};
