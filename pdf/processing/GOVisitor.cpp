#include "pdf/processing/GOVisitor.h"

GOVisitor::~GOVisitor() = default;
