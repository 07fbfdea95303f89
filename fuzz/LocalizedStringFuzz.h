#pragma once

// The body of the fuzz target of the messages' one-line form, shared with
// the seed replay test. Needs the base library started.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"

namespace vandrelfuzz {

// Any text reads as a message (empty when malformed). Its form, read back,
// is stable from then on: lengths keep only nine decimals, so the first
// form may round them.
inline bool FuzzLocalizedString(const uint8_t* data, size_t size) {
    GString text = GString::FromUTF8(data, static_cast<int>(size));
    std::unique_ptr<GLocalizedString> message = GLocalizedString::Deserialize(text);
    if (!message) return false;
    GString form;
    message->Serialize(form);
    std::unique_ptr<GLocalizedString> again = GLocalizedString::Deserialize(form);
    if (!again) return false;
    if (message->GetArgumentCount() == 0 && !(*again == *message)) return false;
    GString second;
    again->Serialize(second);
    std::unique_ptr<GLocalizedString> third = GLocalizedString::Deserialize(second);
    if (!third || !(*third == *again) || third->Hash() != again->Hash()) return false;
    GString last;
    third->Serialize(last);
    return last == second;
}

}  // namespace vandrelfuzz
