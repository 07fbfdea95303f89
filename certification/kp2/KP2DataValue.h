#pragma once

#include <cstdint>
#include <istream>
#include <set>
#include <string>

namespace KP2 {

class Root;

// A value of a session's or certificate's data map: a text, raw bytes, or a
// reference whose bytes lie in the container's private data under a decimal
// key. Copies of a reference name the same key.
class DataValue {
public:
    enum Kind : int32_t { kText = 0, kBinary = 1, kReference = 2 };

    // An empty text.
    DataValue() = default;
    DataValue(const std::string& value, int32_t kind, Root* container);

    // A reference stores value under a new key of the container's private
    // data (SimpleException 6 when the container has none).
    void Set(const std::string& value, int32_t kind, Root* container);
    // A reference to the bytes the stream gives, stored under a new key.
    static DataValue FromStream(std::istream& stream, Root* container);
    // A reference to a key already stored; writes nothing.
    void SetReference(const std::string& key, Root* container);

    int32_t GetKind() const { return kind; }
    // The value itself, or the key of a reference.
    const std::string& GetRawValue() const { return value; }
    Root* GetContainer() const { return container; }
    // The bytes: a reference reads them from the private data.
    void GetValue(std::string& out) const;

    bool operator==(const DataValue& other) const {
        return value == other.value && kind == other.kind && container == other.container;
    }

    // A key not among the container's keys: a random start, counted up to
    // the first one free.
    static std::string NewKey(Root* container);
    // The same from a given start: {"5", "6"} and 5 give "7".
    static std::string NewKeyFrom(const std::set<std::string>& used, int64_t start);

private:
    std::string value;
    int32_t kind = kText;
    Root* container = nullptr;
};

}  // namespace KP2
