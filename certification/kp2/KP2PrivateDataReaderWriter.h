#pragma once

#include <istream>
#include <set>
#include <string>

namespace KP2 {

// Where the version-2 data keeps the bytes of its reference values: byte
// strings under text keys, outside the XMP packet.
class PrivateDataReaderWriter {
public:
    virtual ~PrivateDataReaderWriter();
    // The bytes under key; empty for an absent key.
    virtual void Read(const std::string& key, std::string& data) = 0;
    virtual void Write(const std::string& key, const std::string& data) = 0;
    // Stores what the stream gives to its end.
    virtual void Write(const std::string& key, std::istream& data) = 0;
    // An absent key is no error.
    virtual void Remove(const std::string& key) = 0;
    // Bytewise order, each key once.
    virtual std::set<std::string> GetKeys() = 0;
};

// The store of a container that was given none: every operation throws
// SimpleException 6.
class DefaultDataReaderWriter : public PrivateDataReaderWriter {
public:
    void Read(const std::string& key, std::string& data) override;
    void Write(const std::string& key, const std::string& data) override;
    void Write(const std::string& key, std::istream& data) override;
    void Remove(const std::string& key) override;
    std::set<std::string> GetKeys() override;
};

}  // namespace KP2
