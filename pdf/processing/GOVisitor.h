#pragma once

class GExceptionHandler;
class GOProcessingStrategy;
class GOAnnotation;
class GOBookmark;
class GOClipPath;
class GOClipText;
class GOClippingGroup;
class GOClippingObject;
class GOColorSpaceResource;
class GOContent;
class GOContentObject;
class GODocument;
class GOElement;
class GOFontResource;
class GOForm;
class GOFormContent;
class GOFormResource;
class GOImage;
class GOImageResource;
class GOInlineImage;
class GOInlinePS;
class GOInteractiveFormField;
class GOMMFontResource;
class GOMark;
class GOMarkable;
class GOOCGroup;
class GOObject;
class GOPSXObject;
class GOPage;
class GOPageContent;
class GOPath;
class GOPathBase;
class GOPropertiesResource;
class GOResource;
class GOShading;
class GOShadingResource;
class GOSubPath;
class GOText;
class GOTextBase;
class GOTextClippingGroup;
class GOTilingPatternContent;
class GOTrueTypeFontResource;
class GOType0FontResource;
class GOType1FontResource;
class GOType3FontResource;
class GOType3GlyphContent;
class GOUnknownObject;
class GOXObject;
class GOXObjectResource;

// A walk over the graphics model. Each model object's Accept calls the
// operation of its own class (objects with children a Visit before and an
// EndVisit after them), asks the visitor's processing strategy which of its
// sub-objects to enter, and keeps the traversal context in step. A
// GException thrown by an operation goes to the visitor's exception
// handler, and the walk goes on. The operations do nothing here; visitors
// derive from GOVDefault, which hands each object on to the operation of its
// base class. A visitor serves one traversal at a time, on one thread.
class GOVisitor {
public:
    GOVisitor() = default;
    virtual ~GOVisitor();
    GOVisitor(const GOVisitor&) = delete;
    GOVisitor& operator=(const GOVisitor&) = delete;

    virtual void Visit(GOClippingGroup& object);
    virtual void EndVisit(GOClippingGroup& object);
    virtual void Visit(GOTextClippingGroup& object);
    virtual void EndVisit(GOTextClippingGroup& object);
    virtual void Visit(GOClipPath& object);
    virtual void Visit(GOClipText& object);
    virtual void Visit(GOContent& object);
    virtual void EndVisit(GOContent& object);
    virtual void Visit(GOXObject& object);
    virtual void Visit(GOForm& object);
    virtual void EndVisit(GOForm& object);
    virtual void Visit(GOFormContent& object);
    virtual void EndVisit(GOFormContent& object);
    virtual void Visit(GOObject& object);
    virtual void Visit(GODocument& object);
    virtual void EndVisit(GODocument& object);
    virtual void Visit(GOPage& object);
    virtual void EndVisit(GOPage& object);
    virtual void Visit(GOPageContent& object);
    virtual void EndVisit(GOPageContent& object);
    virtual void Visit(GOPath& object);
    virtual void Visit(GOPSXObject& object);
    virtual void Visit(GOSubPath& object);
    virtual void Visit(GOText& object);
    virtual void Visit(GOImage& object);
    virtual void Visit(GOInlineImage& object);
    virtual void Visit(GOInlinePS& object);
    virtual void Visit(GOMark& object);
    virtual void Visit(GOShading& object);
    virtual void Visit(GOType3GlyphContent& object);
    virtual void EndVisit(GOType3GlyphContent& object);
    virtual void Visit(GOResource& object);
    virtual void Visit(GOColorSpaceResource& object);
    virtual void Visit(GOFontResource& object);
    virtual void Visit(GOMMFontResource& object);
    virtual void Visit(GOTrueTypeFontResource& object);
    virtual void Visit(GOType0FontResource& object);
    virtual void Visit(GOType1FontResource& object);
    virtual void Visit(GOType3FontResource& object);
    virtual void EndVisit(GOType3FontResource& object);
    virtual void Visit(GOPropertiesResource& object);
    virtual void Visit(GOShadingResource& object);
    virtual void Visit(GOXObjectResource& object);
    virtual void Visit(GOFormResource& object);
    virtual void Visit(GOImageResource& object);
    virtual void Visit(GOTilingPatternContent& object);
    virtual void EndVisit(GOTilingPatternContent& object);
    virtual void Visit(GOAnnotation& object);
    virtual void Visit(GOBookmark& object);
    virtual void Visit(GOOCGroup& object);
    virtual void Visit(GOUnknownObject& object);
    // Form fields, text and signature fields included.
    virtual void Visit(GOInteractiveFormField& object);

    // Never null; it lives as long as the visitor.
    virtual GOProcessingStrategy* GetProcessingStrategy() = 0;
    // Decides on the GExceptions the operations throw; null lets them pass.
    virtual GExceptionHandler* GetExceptionHandler() = 0;
};
