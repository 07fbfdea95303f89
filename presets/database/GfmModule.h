#pragma once

// The preset file database module's start and stop, called by the PDF
// library's and the PDF object layer's; each starts or stops the base library
// once (which counts by itself).
bool GfmModuleInit();
void GfmModuleTerm();
