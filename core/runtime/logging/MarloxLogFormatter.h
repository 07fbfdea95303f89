#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/runtime/VandrelExport.h"

// The log-message formatter. Message templates address their arguments as
// "%1" (the one argument) or "%1n" with n from 1 to 9 (the n-th element of
// an argument list), and the message's places as "%2" (folder), "%3"
// (output folder), "%4" (output file) and "%5" (user). Every other percent
// sign stands for itself.
namespace MarloxLogFormatter {

// True when the UTF-8 template holds a "%1n" placeholder, that is, when it
// takes its arguments as a list.
VANDREL_EXPORT bool ContainsArgumentListPlaceholders(std::string_view utf8Template);

// The template with its placeholders filled, all texts UTF-8. "%1" is the
// first argument; "%1n" the n-th.
VANDREL_EXPORT std::string FormatMessage(std::string_view utf8Template,
                                         const std::array<std::string_view, 9>& arguments,
                                         std::string_view folder, std::string_view outFolder,
                                         std::string_view outFile, std::string_view user);

}  // namespace MarloxLogFormatter
