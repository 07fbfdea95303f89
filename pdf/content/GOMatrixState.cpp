#include "pdf/content/GOMatrixState.h"

GOMatrixState::~GOMatrixState() = default;

GOMatrixState* GOMatrixState::Clone(GOCloneStrategy*) const { return new GOMatrixState(*this); }
