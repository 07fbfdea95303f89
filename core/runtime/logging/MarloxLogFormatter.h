#pragma once

#include <string_view>

#include "core/runtime/VandrelExport.h"

// The log-message formatter. Message templates address their arguments as
// "%1" (the one argument) or "%1n" with n from 1 to 9 (the n-th element of
// an argument list).
namespace MarloxLogFormatter {

// True when the UTF-8 template holds a "%1n" placeholder, that is, when it
// takes its arguments as a list.
VANDREL_EXPORT bool ContainsArgumentListPlaceholders(std::string_view utf8Template);

}  // namespace MarloxLogFormatter
