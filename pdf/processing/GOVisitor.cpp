#include "pdf/processing/GOVisitor.h"

#include "pdf/resources/GOImage.h"

GOVisitor::~GOVisitor() = default;

void GOVisitor::Visit(GOClippingGroup&) {}
void GOVisitor::EndVisit(GOClippingGroup&) {}
void GOVisitor::Visit(GOTextClippingGroup&) {}
void GOVisitor::EndVisit(GOTextClippingGroup&) {}
void GOVisitor::Visit(GOClipPath&) {}
void GOVisitor::Visit(GOClipText&) {}
void GOVisitor::Visit(GOContent&) {}
void GOVisitor::EndVisit(GOContent&) {}
void GOVisitor::Visit(GOXObject&) {}
void GOVisitor::Visit(GOForm&) {}
void GOVisitor::EndVisit(GOForm&) {}
void GOVisitor::Visit(GOFormContent&) {}
void GOVisitor::EndVisit(GOFormContent&) {}
void GOVisitor::Visit(GOObject&) {}
void GOVisitor::Visit(GODocument&) {}
void GOVisitor::EndVisit(GODocument&) {}
void GOVisitor::Visit(GOPage&) {}
void GOVisitor::EndVisit(GOPage&) {}
void GOVisitor::Visit(GOPageContent&) {}
void GOVisitor::EndVisit(GOPageContent&) {}
void GOVisitor::Visit(GOPath&) {}
void GOVisitor::Visit(GOPSXObject&) {}
void GOVisitor::Visit(GOSubPath&) {}
void GOVisitor::Visit(GOText&) {}
// A placed image is written and walked as its XObject unless overridden.
void GOVisitor::Visit(GOImage& object) { Visit(static_cast<GOXObject&>(object)); }
void GOVisitor::Visit(GOInlineImage&) {}
void GOVisitor::Visit(GOInlinePS&) {}
void GOVisitor::Visit(GOMark&) {}
void GOVisitor::Visit(GOShading&) {}
void GOVisitor::Visit(GOType3GlyphContent&) {}
void GOVisitor::EndVisit(GOType3GlyphContent&) {}
void GOVisitor::Visit(GOResource&) {}
void GOVisitor::Visit(GOColorSpaceResource&) {}
void GOVisitor::Visit(GOFontResource&) {}
void GOVisitor::Visit(GOMMFontResource&) {}
void GOVisitor::Visit(GOTrueTypeFontResource&) {}
void GOVisitor::Visit(GOType0FontResource&) {}
void GOVisitor::Visit(GOType1FontResource&) {}
void GOVisitor::Visit(GOType3FontResource&) {}
void GOVisitor::EndVisit(GOType3FontResource&) {}
void GOVisitor::Visit(GOPropertiesResource&) {}
void GOVisitor::Visit(GOShadingResource&) {}
void GOVisitor::Visit(GOXObjectResource&) {}
void GOVisitor::Visit(GOFormResource&) {}
void GOVisitor::Visit(GOImageResource&) {}
void GOVisitor::Visit(GOTilingPatternContent&) {}
void GOVisitor::EndVisit(GOTilingPatternContent&) {}
void GOVisitor::Visit(GOAnnotation&) {}
void GOVisitor::Visit(GOBookmark&) {}
void GOVisitor::Visit(GOOCGroup&) {}
void GOVisitor::Visit(GOInteractiveFormField&) {}
void GOVisitor::Visit(GOUnknownObject&) {}
