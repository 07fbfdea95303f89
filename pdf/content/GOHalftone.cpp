#include "pdf/content/GOHalftone.h"

GOHalftone::~GOHalftone() = default;
