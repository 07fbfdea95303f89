#include "pdf/processing/GOVDefault.h"

#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextBase.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOMMFontResource.h"
#include "pdf/fontresources/GOTrueTypeFontResource.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/fontresources/GOType3FontResource.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOResource.h"

GOVDefault::~GOVDefault() = default;

void GOVDefault::Visit(GOClippingGroup& object) { Visit(static_cast<GOClippingObject&>(object)); }

void GOVDefault::EndVisit(GOClippingGroup&) {}

void GOVDefault::Visit(GOTextClippingGroup& object) { Visit(static_cast<GOClippingGroup&>(object)); }

void GOVDefault::EndVisit(GOTextClippingGroup& object) { EndVisit(static_cast<GOClippingGroup&>(object)); }

void GOVDefault::Visit(GOClipPath& object) {
    Visit(static_cast<GOPathBase&>(object));
    Visit(static_cast<GOClippingObject&>(object));
}

void GOVDefault::Visit(GOClipText& object) {
    Visit(static_cast<GOTextBase&>(object));
    Visit(static_cast<GOClippingObject&>(object));
}

void GOVDefault::Visit(GOContent& object) { Visit(static_cast<GOObject&>(object)); }

void GOVDefault::EndVisit(GOContent&) {}

void GOVDefault::Visit(GOForm& object) { Visit(static_cast<GOElement&>(object)); }

void GOVDefault::EndVisit(GOForm&) {}

void GOVDefault::Visit(GOFormContent& object) { Visit(static_cast<GOContent&>(object)); }

void GOVDefault::EndVisit(GOFormContent& object) { EndVisit(static_cast<GOContent&>(object)); }

void GOVDefault::Visit(GOObject&) {}

void GOVDefault::Visit(GODocument& object) { Visit(static_cast<GOObject&>(object)); }

void GOVDefault::EndVisit(GODocument&) {}

void GOVDefault::Visit(GOPage& object) { Visit(static_cast<GOObject&>(object)); }

void GOVDefault::EndVisit(GOPage&) {}

void GOVDefault::Visit(GOPageContent& object) { Visit(static_cast<GOContent&>(object)); }

void GOVDefault::EndVisit(GOPageContent& object) { EndVisit(static_cast<GOContent&>(object)); }

void GOVDefault::Visit(GOType3GlyphContent& object) { Visit(static_cast<GOContent&>(object)); }

void GOVDefault::EndVisit(GOType3GlyphContent& object) { EndVisit(static_cast<GOContent&>(object)); }

void GOVDefault::Visit(GOPath& object) {
    Visit(static_cast<GOPathBase&>(object));
    Visit(static_cast<GOElement&>(object));
}

void GOVDefault::Visit(GOSubPath& object) { Visit(static_cast<GOContentObject&>(object)); }

void GOVDefault::Visit(GOMark& object) { Visit(static_cast<GOContentObject&>(object)); }

void GOVDefault::Visit(GOResource& object) { Visit(static_cast<GOObject&>(object)); }

void GOVDefault::Visit(GOColorSpaceResource& object) { Visit(static_cast<GOResource&>(object)); }

void GOVDefault::Visit(GOFontResource& object) { Visit(static_cast<GOResource&>(object)); }

void GOVDefault::Visit(GOTrueTypeFontResource& object) { Visit(static_cast<GOFontResource&>(object)); }

void GOVDefault::Visit(GOType1FontResource& object) { Visit(static_cast<GOFontResource&>(object)); }

void GOVDefault::Visit(GOType0FontResource& object) { Visit(static_cast<GOFontResource&>(object)); }

void GOVDefault::Visit(GOMMFontResource& object) { Visit(static_cast<GOFontResource&>(object)); }

void GOVDefault::Visit(GOType3FontResource& object) { Visit(static_cast<GOFontResource&>(object)); }

void GOVDefault::EndVisit(GOType3FontResource&) {}

void GOVDefault::Visit(GOPropertiesResource& object) { Visit(static_cast<GOResource&>(object)); }

void GOVDefault::Visit(GOFormResource& object) { Visit(static_cast<GOResource&>(object)); }

void GOVDefault::Visit(GOImageResource& object) { Visit(static_cast<GOXObjectResource&>(object)); }

void GOVDefault::Visit(GOUnknownObject& object) { Visit(static_cast<GOContentObject&>(object)); }

void GOVDefault::Visit(GOClippingObject& object) { Visit(static_cast<GOContentObject&>(object)); }

void GOVDefault::Visit(GOContentObject& object) {
    Visit(static_cast<GOObject&>(object));
    Visit(static_cast<GOMarkable&>(object));
}

void GOVDefault::Visit(GOPathBase&) {}

void GOVDefault::Visit(GOTextBase&) {}

void GOVDefault::Visit(GOElement& object) { Visit(static_cast<GOContentObject&>(object)); }

void GOVDefault::Visit(GOMarkable&) {}

void GOVDefault::Visit(GOText& object) {
    Visit(static_cast<GOTextBase&>(object));
    Visit(static_cast<GOElement&>(object));
}
