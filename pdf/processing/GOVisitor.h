#pragma once

class GExceptionHandler;
class GOClipPath;
class GOClipText;
class GOClippingGroup;
class GODocument;
class GOForm;
class GOMark;
class GOPage;
class GOPath;
class GOProcessingStrategy;
class GOSoftMaskContent;
class GOSubPath;
class GOUnknownObject;

// A walk over the graphics model: each model object's Accept calls the
// operation for its kind. The operations other than the document's do
// nothing unless a visitor wants them.
class GOVisitor {
public:
    GOVisitor() = default;
    virtual ~GOVisitor();
    GOVisitor(const GOVisitor&) = delete;
    GOVisitor& operator=(const GOVisitor&) = delete;

    virtual void VisitDocument(GODocument* document) = 0;
    // Decides on the exceptions the operations throw; null lets them pass.
    virtual GExceptionHandler* GetExceptionHandler() = 0;

    virtual void VisitPageBegin(GOPage* page);
    virtual void VisitPageEnd(GOPage* page);
    virtual void VisitMark(GOMark* mark);
    virtual void VisitUnknownObject(GOUnknownObject* object);
    virtual void VisitSubPath(GOSubPath* subpath);
    virtual void VisitPath(GOPath* path);
    virtual void VisitClipPath(GOClipPath* clip);
    virtual void VisitClipText(GOClipText* clip);
    virtual void VisitClippingGroupBegin(GOClippingGroup* group);
    virtual void VisitClippingGroupEnd(GOClippingGroup* group);
    virtual void VisitSoftMaskContentBegin(GOSoftMaskContent* content);
    virtual void VisitSoftMaskContentEnd(GOSoftMaskContent* content);
    virtual void VisitForm(GOForm* form);
    // What the walk processes and replaces; null: nothing beyond the visits.
    virtual GOProcessingStrategy* GetProcessingStrategy();
};
