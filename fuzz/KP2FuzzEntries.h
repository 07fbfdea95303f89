#pragma once

// The bodies of the fuzz targets over the version-2 certification data:
// packets parsed through the XMP toolkit's wrapper with every typed reader
// run over the items of the KP2 arrays; and packets read into a container,
// written back and merged. Shared with the test that replays their seeds.
// Each answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "QuietXmpToolkit.h"
#include "SmallStack.h"
#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "certification/kp2/KP2Properties.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Toolkit.h"

namespace vandrelfuzz {

// Private data in memory, bounded like the document's store.
class KP2FuzzStore : public KP2::PrivateDataReaderWriter {
public:
    void Read(const std::string& key, std::string& out) override {
        auto found = data.find(key);
        out = found == data.end() ? std::string() : found->second;
    }
    void Write(const std::string& key, const std::string& bytes) override { data[key] = bytes; }
    void Write(const std::string& key, std::istream& in) override {
        std::ostringstream all;
        all << in.rdbuf();
        data[key] = all.str();
    }
    void Remove(const std::string& key) override { data.erase(key); }
    std::set<std::string> GetKeys() override {
        std::set<std::string> keys;
        for (const auto& entry : data) keys.insert(entry.first);
        return keys;
    }
    std::map<std::string, std::string> data;
};

inline void StartKP2Toolkit() {
    SilenceXmpToolkit();
    static const bool started = [] {
        KP2::Toolkit::Initialize();
        return true;
    }();
    (void)started;
}

struct KP2Run {
    std::string packet;
    bool ok = true;
};

// Every reader over one struct item; failures are the layer's exceptions.
inline void ReadEveryField(const GXmpMeta& xmp, const std::string& item, KP2::Root& root) {
    static const char* const texts[] = {"user_id", "name",  "tag",        "class_id",
                                        "type_id", "state", "user_id_ref"};
    static const char* const alts[] = {"message", "comment", "type_desc", "statement_desc", "tool_desc"};
    static const char* const dates[] = {"start_time", "end_time", "time"};
    static const char* const arrays[] = {"zones", "data", "change_desc"};
    auto guard = [](auto body) {
        try {
            body();
        } catch (const KP2::Exception&) {
        } catch (const GXmpError&) {
        }
    };
    std::string text;
    int64_t number = 0;
    std::tm time{};
    KP2::AltText alt;
    for (const char* name : texts) guard([&] { KP2::GetTextField(xmp, item, name, true, text); });
    guard([&] { KP2::GetIntField(xmp, item, "session_id", true, number); });
    guard([&] { KP2::GetIntField(xmp, item, "session_id_ref", false, number); });
    guard([&] { KP2::GetInt64Field(xmp, item, "start_byte", true, number); });
    for (const char* name : dates) guard([&] { KP2::GetDateField(xmp, item, name, false, time); });
    for (const char* name : alts) guard([&] { KP2::GetAltTextField(xmp, item, name, false, alt); });
    for (const char* name : arrays) {
        guard([&] {
            const std::string path = KP2::FieldPath(item, name);
            const int32_t count = KP2::CountArrayItems(xmp, path, KP2::kOptArray, KP2::kCheckForm);
            for (int32_t i = 1; i <= count; ++i) {
                guard([&] {
                    std::string tag;
                    KP2::DataValue value;
                    KP2::ReadDataItem(xmp, KP2::ItemPath(path, i), &root, tag, value);
                    std::string bytes;
                    value.GetValue(bytes);
                });
                guard([&] { KP2::ReadAltText(xmp, KP2::ItemPath(path, i), alt); });
            }
        });
    }
    guard([&] { KP2::TextToState(text); });
}

inline void* UseKP2Properties(void* argument) {
    auto* run = static_cast<KP2Run*>(argument);
    GXmpMeta xmp;
    try {
        xmp = GXmpMeta::ParseWritable(run->packet);
    } catch (const GXmpError&) {
        return nullptr;
    }
    KP2::Root root(std::make_unique<KP2FuzzStore>());
    KP2::Toolkit::RegisterNamespaces();
    for (const char* name : {"users", "sessions", "certificates"}) {
        try {
            const std::string path = KP2::TopPath(name);
            const int32_t count = KP2::CountArrayItems(xmp, path, KP2::kOptArray, KP2::kCheckForm);
            for (int32_t i = 1; i <= count; ++i) ReadEveryField(xmp, KP2::ItemPath(path, i), root);
        } catch (const KP2::Exception&) {
        } catch (const GXmpError&) {
        }
    }
    return nullptr;
}

inline bool FuzzKP2Properties(const uint8_t* data, size_t size) {
    StartKP2Toolkit();
    KP2Run run;
    run.packet.assign(reinterpret_cast<const char*>(data), size);
    return RunOnSmallStack(UseKP2Properties, &run) && run.ok;
}

inline void* UseKP2ReadXMP(void* argument) {
    auto* run = static_cast<KP2Run*>(argument);
    KP2::Root root(std::make_unique<KP2FuzzStore>());
    try {
        root.ReadXMP(run->packet);
    } catch (const KP2::Exception&) {
        // A failed read leaves the container empty.
        run->ok = root.GetSessions().empty() && root.GetCertificates().empty();
        return nullptr;
    }
    try {
        // Written twice, the packet is the same; merged, the arrays travel.
        std::string first;
        std::string second;
        root.WriteXMP(first);
        root.WriteXMP(second);
        run->ok = first == second;
        GXmpMeta target;
        root.WriteXMP(target);
        KP2::Root again(std::make_unique<KP2FuzzStore>());
        again.ReadXMP(first);
        run->ok = run->ok && again.GetSessions().size() == root.GetSessions().size() &&
                  again.GetCertificates().size() == root.GetCertificates().size();
    } catch (const KP2::Exception&) {
    } catch (const GXmpError&) {
    }
    return nullptr;
}

inline bool FuzzKP2ReadXMP(const uint8_t* data, size_t size) {
    StartKP2Toolkit();
    KP2Run run;
    run.packet.assign(reinterpret_cast<const char*>(data), size);
    return RunOnSmallStack(UseKP2ReadXMP, &run) && run.ok;
}

}  // namespace vandrelfuzz
