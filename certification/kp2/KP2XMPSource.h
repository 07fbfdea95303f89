#pragma once

#include <cstdint>
#include <string>

#include "base/core/GXmpToolkit.h"

namespace KP2 {

class PacketTree;

// The XMP that the typed fields read: a toolkit object, or the tree of a
// packet, which answers the same lookups the same way (or throws
// PacketTree::Unsure where it cannot). A view: what it reads outlives it.
class XMPSource {
public:
    // An object converts, so that every reader takes one as well.
    XMPSource(const GXmpMeta& meta) : meta(&meta) {}
    explicit XMPSource(const PacketTree& tree) : tree(&tree) {}

    bool GetProperty(const std::string& ns, const std::string& path, std::string* value,
                     uint32_t* options = nullptr) const;
    bool GetPropertyDate(const std::string& ns, const std::string& path, XmpDateTime* value) const;
    bool GetPropertyInt32(const std::string& ns, const std::string& path, int32_t* value) const;
    bool GetArrayItem(const std::string& ns, const std::string& path, int32_t index, std::string* value,
                      uint32_t* options = nullptr) const;
    int32_t CountArrayItems(const std::string& ns, const std::string& path) const;

private:
    const GXmpMeta* meta = nullptr;
    const PacketTree* tree = nullptr;
};

}  // namespace KP2
