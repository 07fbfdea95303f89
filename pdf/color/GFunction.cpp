#include "pdf/color/GFunction.h"

GFunction::~GFunction() = default;

bool GFunction::CanSetOutputCount(int32_t) { return false; }

bool GFunction::SetOutputCount(int32_t) { return false; }
