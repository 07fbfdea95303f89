#include "pdf/interactive/GOAnnotationKindNames.h"

void GORegisterAnnotationKindNames() {}
