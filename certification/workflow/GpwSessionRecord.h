#pragma once

#include "certification/sessions/GpwSessionRecord.h"
