#include "core/runtime/logging/MarloxLogFormatter.h"

namespace MarloxLogFormatter {

bool ContainsArgumentListPlaceholders(std::string_view utf8Template) {
    for (std::size_t at = utf8Template.find("%1"); at != std::string_view::npos;
         at = utf8Template.find("%1", at + 1)) {
        if (at + 2 < utf8Template.size() && utf8Template[at + 2] >= '1' && utf8Template[at + 2] <= '9')
            return true;
    }
    return false;
}

}  // namespace MarloxLogFormatter
