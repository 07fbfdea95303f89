#include "certification/kp2/KP2XMPSource.h"

#include "certification/kp2/KP2PacketTree.h"

namespace KP2 {

bool XMPSource::GetProperty(const std::string& ns, const std::string& path, std::string* value,
                            uint32_t* options) const {
    return tree ? tree->GetProperty(ns, path, value, options) : meta->GetProperty(ns, path, value, options);
}

bool XMPSource::GetPropertyDate(const std::string& ns, const std::string& path, XmpDateTime* value) const {
    return tree ? tree->GetPropertyDate(ns, path, value) : meta->GetPropertyDate(ns, path, value);
}

bool XMPSource::GetPropertyInt32(const std::string& ns, const std::string& path, int32_t* value) const {
    return tree ? tree->GetPropertyInt32(ns, path, value) : meta->GetPropertyInt32(ns, path, value);
}

bool XMPSource::GetArrayItem(const std::string& ns, const std::string& path, int32_t index,
                             std::string* value, uint32_t* options) const {
    return tree ? tree->GetArrayItem(ns, path, index, value, options)
                : meta->GetArrayItem(ns, path, index, value, options);
}

int32_t XMPSource::CountArrayItems(const std::string& ns, const std::string& path) const {
    return tree ? tree->CountArrayItems(ns, path) : meta->CountArrayItems(ns, path);
}

}  // namespace KP2
