#include "pdf/content/GOStatePart.h"

GOStatePart::~GOStatePart() = default;
