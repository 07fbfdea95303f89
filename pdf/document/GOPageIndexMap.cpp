#include "pdf/document/GOPageIndexMap.h"

GOPageIndexMap::~GOPageIndexMap() = default;
