#include "pdf/interactive/GOAnnotWidget.h"

namespace {

const GName kMK("MK");

}  // namespace

GOAnnotWidget::GOAnnotWidget(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("Widget"), rect, doc) {
    GADict dict = GetDict();
    dict.Put(kMK, GADict(doc, kGADirect));
}

GOAnnotWidget::~GOAnnotWidget() = default;
