#include "pdf/content/GOCloneStrategy.h"

GOCloneStrategy::~GOCloneStrategy() = default;
