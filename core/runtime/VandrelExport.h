#pragma once

// The mark of the host interface, also below the runtime: the framework's
// file handler and logger are the bases of exported classes.
#include "base/core/VandrelExport.h"
