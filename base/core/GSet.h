#pragma once

// GSet shares its table with GHashMap and is declared there.
#include "base/core/GHashMap.h"
