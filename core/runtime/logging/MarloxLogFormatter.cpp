#include "core/runtime/logging/MarloxLogFormatter.h"

namespace MarloxLogFormatter {

namespace {

bool IsListDigit(char c) { return c >= '1' && c <= '9'; }

}  // namespace

bool ContainsArgumentListPlaceholders(std::string_view utf8Template) {
    for (std::size_t at = utf8Template.find("%1"); at != std::string_view::npos;
         at = utf8Template.find("%1", at + 1)) {
        if (at + 2 < utf8Template.size() && IsListDigit(utf8Template[at + 2])) return true;
    }
    return false;
}

std::string FormatMessage(std::string_view utf8Template, const std::array<std::string_view, 9>& arguments,
                          std::string_view folder, std::string_view outFolder, std::string_view outFile,
                          std::string_view user) {
    const std::array<std::string_view, 4> places = {folder, outFolder, outFile, user};
    std::string out;
    out.reserve(utf8Template.size() + 64);
    std::size_t done = 0;
    for (std::size_t at = utf8Template.find('%'); at != std::string_view::npos;
         at = utf8Template.find('%', done)) {
        if (at + 1 >= utf8Template.size()) break;
        const char next = utf8Template[at + 1];
        std::string_view value;
        std::size_t length = 2;
        if (next == '1') {
            if (at + 2 < utf8Template.size() && IsListDigit(utf8Template[at + 2])) {
                value = arguments[static_cast<std::size_t>(utf8Template[at + 2] - '1')];
                length = 3;
            } else {
                value = arguments[0];
            }
        } else if (next >= '2' && next <= '5') {
            value = places[static_cast<std::size_t>(next - '2')];
        } else {
            // A percent sign that starts no placeholder stays, and so does
            // what follows it.
            out.append(utf8Template.substr(done, at + 1 - done));
            done = at + 1;
            continue;
        }
        out.append(utf8Template.substr(done, at - done));
        out.append(value);
        done = at + length;
    }
    out.append(utf8Template.substr(done));
    return out;
}

}  // namespace MarloxLogFormatter
