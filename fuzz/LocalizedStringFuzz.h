#pragma once

// The body of the fuzz target of the messages' one-line form, shared with
// the seed replay test. Needs the base library started.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"

namespace vandrelfuzz {

// Any text reads as a message (empty when malformed), and its form read
// back settles: lengths keep only nine decimals, and path texts are
// normalised again on every read, so the first rounds may still change it.
// Once a form writes out as itself, the message read from it is equal to the
// one before, with the same hash.
inline bool FuzzLocalizedString(const uint8_t* data, size_t size) {
    GString text = GString::FromUTF8(data, static_cast<int>(size));
    std::unique_ptr<GLocalizedString> message = GLocalizedString::Deserialize(text);
    if (!message) return false;
    GString form;
    message->Serialize(form);
    for (size_t round = 0; round <= size + 2; ++round) {
        std::unique_ptr<GLocalizedString> again = GLocalizedString::Deserialize(form);
        if (!again) return false;
        GString next;
        again->Serialize(next);
        if (next == form) {
            std::unique_ptr<GLocalizedString> last = GLocalizedString::Deserialize(next);
            return last && *last == *again && last->Hash() == again->Hash();
        }
        form = next;
    }
    return false;
}

}  // namespace vandrelfuzz
