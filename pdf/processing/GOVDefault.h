#pragma once

#include "pdf/processing/GOVisitor.h"

// The base of the concrete visitors: each operation hands the object on to
// the operation of its base class (and of its second base, before the
// first), so a visitor overrides only what it cares about and still sees
// every object at the most general level it handles. Through it a clip
// path reaches its path part, the clipping object, the content object, the
// object and the markable part, in that order. The classes of the model
// that are not built yet keep the empty operations of GOVisitor.
class GOVDefault : public GOVisitor {
public:
    GOVDefault() = default;
    ~GOVDefault() override;

    using GOVisitor::EndVisit;
    using GOVisitor::Visit;

    void Visit(GOClippingGroup& object) override;
    void EndVisit(GOClippingGroup& object) override;
    void Visit(GOTextClippingGroup& object) override;
    void EndVisit(GOTextClippingGroup& object) override;
    void Visit(GOClipPath& object) override;
    void Visit(GOClipText& object) override;
    void Visit(GOContent& object) override;
    void EndVisit(GOContent& object) override;
    void Visit(GOForm& object) override;
    void EndVisit(GOForm& object) override;
    void Visit(GOFormContent& object) override;
    void EndVisit(GOFormContent& object) override;
    void Visit(GOObject& object) override;
    void Visit(GODocument& object) override;
    void EndVisit(GODocument& object) override;
    void Visit(GOPage& object) override;
    void EndVisit(GOPage& object) override;
    void Visit(GOPageContent& object) override;
    void EndVisit(GOPageContent& object) override;
    void Visit(GOType3GlyphContent& object) override;
    void EndVisit(GOType3GlyphContent& object) override;
    void Visit(GOPath& object) override;
    void Visit(GOSubPath& object) override;
    void Visit(GOMark& object) override;
    void Visit(GOResource& object) override;
    void Visit(GOColorSpaceResource& object) override;
    void Visit(GOFontResource& object) override;
    // As font resources.
    void Visit(GOTrueTypeFontResource& object) override;
    void Visit(GOType1FontResource& object) override;
    void Visit(GOType0FontResource& object) override;
    void Visit(GOMMFontResource& object) override;
    void Visit(GOType3FontResource& object) override;
    void EndVisit(GOType3FontResource& object) override;
    void Visit(GOPropertiesResource& object) override;
    void Visit(GOFormResource& object) override;
    // As an XObject resource.
    void Visit(GOImageResource& object) override;
    void Visit(GOUnknownObject& object) override;
    void Visit(GOText& object) override;

    // Reached only through the forwarding.
    virtual void Visit(GOClippingObject& object);
    virtual void Visit(GOContentObject& object);
    virtual void Visit(GOPathBase& object);
    virtual void Visit(GOTextBase& object);
    virtual void Visit(GOElement& object);
    virtual void Visit(GOMarkable& object);
};
