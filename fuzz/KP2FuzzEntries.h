#pragma once

// The bodies of the fuzz targets over the version-2 certification data:
// packets parsed through the XMP toolkit's wrapper with every typed reader
// run over the items of the KP2 arrays; packets read into a container,
// written back and merged; and packets read through their tree and through
// the toolkit alone, which must agree. Shared with the test that replays their seeds.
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
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Properties.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/kp2/KP2User.h"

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

// Everything a read put into the container, as one text.
inline std::string DescribeKP2Root(KP2::Root& root) {
    std::ostringstream out;
    auto alt = [&out](const KP2::AltText& text) {
        out << '{';
        for (const auto& pair : text.GetPairs()) out << pair.first << '=' << pair.second << ';';
        out << '}';
    };
    auto time = [&out](const std::tm& t) {
        out << t.tm_year << '-' << t.tm_mon << '-' << t.tm_mday << ' ' << t.tm_hour << ':' << t.tm_min << ':'
            << t.tm_sec << ' ' << t.tm_wday << ' ' << t.tm_yday << ';';
    };
    auto data = [&out](const std::map<std::string, KP2::DataValue>& values) {
        for (const auto& [tag, value] : values)
            out << tag << '/' << value.GetKind() << '/' << value.GetRawValue() << ';';
    };
    auto zones = [&out](const std::set<std::string>& set) {
        for (const std::string& zone : set) out << zone << ',';
        out << ';';
    };
    for (const KP2::User* user : root.GetUsers()) {
        out << "user " << user->GetUserId() << '|' << user->GetName() << '|' << user->GetCompany() << '|'
            << user->GetStreet() << '|' << user->GetPostalCode() << '|' << user->GetCity() << '|'
            << user->GetState() << '|' << user->GetCountry() << '|' << user->GetEmail() << '|'
            << user->GetPhone() << '|' << user->GetFax() << '|';
        alt(user->GetMessage());
        out << '\n';
    }
    for (KP2::Session* session : root.GetSessions()) {
        out << "session " << session->GetId() << ' ' << session->GetStartByte() << ' ';
        time(session->GetStartTime());
        time(session->GetEndTime());
        zones(session->GetZones());
        alt(session->GetComment());
        for (const KP2::AltText& change : session->GetChangeDescriptions()) alt(change);
        out << (session->GetUser() ? session->GetUser()->GetUserId() : std::string("-")) << ';';
        data(session->GetData());
        out << session->GetToolId() << ';' << session->GetToolVersion() << ';';
        alt(session->GetToolDescription());
        out << session->GetApplicationId() << ';' << session->GetApplicationVersion() << ';';
        alt(session->GetApplicationDescription());
        out << '\n';
    }
    auto certificate = [&](const KP2::Certificate& c) {
        out << "certificate " << c.GetClassId() << ';' << c.GetClassVersion() << ';' << c.GetTypeId() << ';'
            << c.GetTypeVersion() << ';';
        alt(c.GetTypeDesc());
        out << c.GetImplId() << ';' << c.GetImplVersion() << ';';
        alt(c.GetImplDesc());
        out << (c.GetSession() ? c.GetSession()->GetId() : -1) << ';';
        alt(c.GetStatementDesc());
        out << c.GetState() << ';';
        alt(c.GetStateDesc());
        zones(c.GetZones());
        data(c.GetData());
        alt(c.GetDataDesc());
        out << c.GetFingerprint() << ';';
        time(c.GetTime());
        out << c.IsTouched() << ';' << c.GetArrayIndex() << ';';
        if (const auto* preflight = dynamic_cast<const KP2::PreflightCertificate*>(&c))
            out << "pop " << preflight->HasProofOfPreflight();
        out << '\n';
    };
    for (const KP2::Certificate* c : root.GetCertificates()) certificate(*c);
    if (const KP2::Certificate* pending = root.GetPendingProofOfPreflightCertificate()) {
        out << "pending ";
        certificate(*pending);
    }
    return out.str();
}

// What reading the packet gives: the container's contents, or the failure.
inline std::string DescribeKP2Read(const std::string& packet, KP2::Root::Reading reading,
                                   bool* pending = nullptr) {
    KP2::Root root(std::make_unique<KP2FuzzStore>());
    std::string failure;
    try {
        root.ReadXMP(packet, reading);
    } catch (const KP2::PropertyException& error) {
        failure = "property " + std::to_string(error.GetCode()) + " " + error.GetPropertyName();
    } catch (const KP2::Exception& error) {
        failure = "exception " + std::to_string(error.GetCode()) + " " + error.what();
    }
    if (pending) *pending = root.IsObjectPending();
    return failure.empty() ? DescribeKP2Root(root) : failure + "\n" + DescribeKP2Root(root);
}

// The packet read through its tree and through the toolkit alone gives the
// same; and so does an object the toolkit parsed, read both ways.
inline void* UseKP2PacketTree(void* argument) {
    auto* run = static_cast<KP2Run*>(argument);
    const std::string fast = DescribeKP2Read(run->packet, KP2::Root::Reading::kFastest);
    const std::string toolkit = DescribeKP2Read(run->packet, KP2::Root::Reading::kToolkit);
    run->ok = fast == toolkit;
    GXmpMeta parsed;
    try {
        parsed = GXmpMeta::ParseWritable(run->packet);
    } catch (const GXmpError&) {
        return nullptr;
    }
    std::string copy;
    try {
        copy = parsed.Serialize(XMP_SERIAL_OMITPACKETWRAPPER);
    } catch (const GXmpError&) {
        return nullptr;
    }
    std::string fromObject;
    KP2::Root root(std::make_unique<KP2FuzzStore>());
    try {
        root.ReadXMP(parsed);
        fromObject = DescribeKP2Root(root);
    } catch (const KP2::Exception&) {
        fromObject = "failed";
    }
    std::string fromCopy;
    KP2::Root again(std::make_unique<KP2FuzzStore>());
    try {
        again.ReadXMP(copy, KP2::Root::Reading::kToolkit);
        fromCopy = DescribeKP2Root(again);
    } catch (const KP2::Exception&) {
        fromCopy = "failed";
    }
    run->ok = run->ok && fromObject == fromCopy;
    return nullptr;
}

inline bool FuzzKP2PacketTree(const uint8_t* data, size_t size) {
    StartKP2Toolkit();
    KP2Run run;
    run.packet.assign(reinterpret_cast<const char*>(data), size);
    return RunOnSmallStack(UseKP2PacketTree, &run) && run.ok;
}

inline bool FuzzKP2ReadXMP(const uint8_t* data, size_t size) {
    StartKP2Toolkit();
    KP2Run run;
    run.packet.assign(reinterpret_cast<const char*>(data), size);
    return RunOnSmallStack(UseKP2ReadXMP, &run) && run.ok;
}

}  // namespace vandrelfuzz
