#pragma once

// Registers the display names of the annotation kinds (filled by the
// interactive features).
void GORegisterAnnotationKindNames();
