#pragma once

#include "certification/sessions/GpwContactInfo.h"

// Who operates the certification workflow, as a session records it.
using GpwOperatorRecord = GpwContactInfo;
