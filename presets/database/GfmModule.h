#pragma once

#include <cstdint>

// The preset file database module's start and stop, called by the PDF
// library's and the PDF object layer's; each starts or stops the base library
// once (which counts by itself).
bool GfmModuleInit();
void GfmModuleTerm();

// The count of starts of the preset-file layer, raised and lowered in pairs
// by the start-up of the layers above it. Nothing else depends on it; a stop
// without a start is ignored.
void GfmLibInitialize();
void GfmLibTerminate();
int32_t GfmLibGetStartCount();
