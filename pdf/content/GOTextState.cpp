#include "pdf/content/GOTextState.h"

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"

GOTextState::GOTextState() = default;

GOTextState::GOTextState(const GOTextState& other, GOCloneStrategy* strategy)
    : GOStatePart(),
      GFastAllocatable(),
      charSpacing(other.charSpacing),
      wordSpacing(other.wordSpacing),
      horizontalScaling(other.horizontalScaling),
      leading(other.leading),
      fontSize(other.fontSize),
      textRise(other.textRise) {
    GOFontResource* mapped = other.font.Get();
    if (mapped != nullptr && strategy != nullptr)
        mapped = static_cast<GOFontResource*>(strategy->MapResource(mapped));
    font.Reset(mapped);
}

GOTextState::~GOTextState() = default;

GOTextState* GOTextState::Clone(GOCloneStrategy* strategy) const { return new GOTextState(*this, strategy); }

void GOTextState::SetFont(GOFontResource* value) { font.Reset(value); }

bool GOTextState::ProcessFont(GOVisitor* visitor) {
    return visitor->GetProcessingStrategy()->ProcessResource(font.Get(), visitor);
}
