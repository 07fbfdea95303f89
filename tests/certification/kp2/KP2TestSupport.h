#pragma once

// Shared pieces of the version-2 data tests: the toolkit started for a test,
// a private-data store in memory, and certificates filled so that they pass
// their class's checks.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "certification/kp2/KP2Toolkit.h"

namespace kp2test {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { KP2::Toolkit::Initialize(); }
    void TearDown() override { KP2::Toolkit::Terminate(); }
};

// Keys and bytes in a map; counts the calls.
class MemoryStore : public KP2::PrivateDataReaderWriter {
public:
    explicit MemoryStore(std::map<std::string, std::string>* shared = nullptr)
        : data(shared ? shared : &own) {}
    void Read(const std::string& key, std::string& out) override {
        auto found = data->find(key);
        out = found == data->end() ? std::string() : found->second;
    }
    void Write(const std::string& key, const std::string& bytes) override { (*data)[key] = bytes; }
    void Write(const std::string& key, std::istream& in) override {
        std::ostringstream all;
        all << in.rdbuf();
        (*data)[key] = all.str();
    }
    void Remove(const std::string& key) override { data->erase(key); }
    std::set<std::string> GetKeys() override {
        std::set<std::string> keys;
        for (const auto& entry : *data) keys.insert(entry.first);
        return keys;
    }

    std::map<std::string, std::string> own;
    std::map<std::string, std::string>* data;
};

// The code of the KP2 exception body throws (and the property it names),
// or -1 when it throws none.
template <class F>
int32_t CodeOf(F body, std::string* property = nullptr) {
    try {
        body();
    } catch (const KP2::PropertyException& error) {
        if (property) *property = error.GetPropertyName();
        return error.GetCode();
    } catch (const KP2::Exception& error) {
        return error.GetCode();
    }
    return -1;
}

// A generic certificate with every required field but its session.
inline std::unique_ptr<KP2::GenericCertificate> Complete(const std::string& type,
                                                         const std::set<std::string>& zones = {"/All"}) {
    auto made = std::make_unique<KP2::GenericCertificate>();
    made->SetTypeId(type);
    made->SetTypeVersion("1.0");
    made->GetTypeDesc().Clear("type " + type);
    made->SetImplId("impl." + type);
    made->SetImplVersion("2.0");
    made->GetStatementDesc().Clear("states " + type);
    made->GetZones() = zones;
    return made;
}

}  // namespace kp2test
