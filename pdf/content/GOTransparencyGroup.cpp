#include "pdf/content/GOTransparencyGroup.h"

GOTransparencyGroup::~GOTransparencyGroup() = default;
