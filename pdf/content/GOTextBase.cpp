#include "pdf/content/GOTextBase.h"

GOTextBase::~GOTextBase() = default;

void GOTextBase::GetTextBounds(GRect& out, int32_t) const { out = GRect(); }

bool GOTextBase::HitTestText(const GQuad&, bool) const { return false; }
