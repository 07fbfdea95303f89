#pragma once

#include <cstdint>

#include "base/io/GStringFileManager.h"

// The base library's English message table, registered under "enUS" by
// GException::RegisterMessages.
constexpr int32_t kGExceptionMessageCount = 149;
extern const GStringFileManager::StringRow GExceptionMessages[kGExceptionMessageCount];

// The address of the support portal named by message 40091; a build setting.
#ifndef VANDREL_SUPPORT_PORTAL_URL
#define VANDREL_SUPPORT_PORTAL_URL "https://support.example.com"
#endif
