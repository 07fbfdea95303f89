#include "certification/kp2/KP2DataValue.h"

#include <random>

#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "certification/kp2/KP2Root.h"

namespace KP2 {

DataValue::DataValue(const std::string& value, int32_t kind, Root* container) { Set(value, kind, container); }

void DataValue::Set(const std::string& newValue, int32_t newKind, Root* newContainer) {
    if (newKind == kReference) {
        // The store is asked before anything changes here.
        const std::string key = NewKey(newContainer);
        newContainer->GetDataReaderWriter().Write(key, newValue);
        value = key;
    } else {
        value = newValue;
    }
    kind = newKind;
    container = newContainer;
}

DataValue DataValue::FromStream(std::istream& stream, Root* container) {
    DataValue out;
    const std::string key = NewKey(container);
    container->GetDataReaderWriter().Write(key, stream);
    out.value = key;
    out.kind = kReference;
    out.container = container;
    return out;
}

void DataValue::SetReference(const std::string& key, Root* newContainer) {
    value = key;
    kind = kReference;
    container = newContainer;
}

void DataValue::GetValue(std::string& out) const {
    if (kind == kText || kind == kBinary) {
        out = value;
    } else if (kind == kReference) {
        if (container == nullptr) return;
        container->GetDataReaderWriter().Read(value, out);
    }
}

std::string DataValue::NewKey(Root* container) {
    const std::set<std::string> used = container->GetDataReaderWriter().GetKeys();
    // A draw of its own: the process-wide rand sequence of the host is
    // neither reseeded nor consumed.
    std::random_device device;
    return NewKeyFrom(used, static_cast<int64_t>(device() & 0x7FFFFFFFu));
}

std::string DataValue::NewKeyFrom(const std::set<std::string>& used, int64_t start) {
    for (int64_t n = start;; ++n) {
        std::string key = std::to_string(n);
        if (used.count(key) == 0) return key;
    }
}

}  // namespace KP2
