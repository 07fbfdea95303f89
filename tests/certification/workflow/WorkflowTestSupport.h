#pragma once

// Helpers of the workflow's tests: texts as UTF-8, a user-message object
// that keeps the errors shown, a fixed host identity, and the product texts
// the core layer's start reads.

#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/core/GUserMessage.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"

namespace workflowtest {

inline std::string Utf8(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// Keeps the user errors shown, as "title|detail".
class HeardErrors : public GUserMessage {
public:
    explicit HeardErrors(std::vector<std::string>& heard) : heard(heard) {}
    void ShowError(const GString& title, const GString& message) override {
        heard.push_back(Utf8(title) + "|" + Utf8(message));
    }
    std::vector<std::string>& heard;
};

// The host "jdoe" on "prepress-7" whose first built-in address is
// 0a:1b:2c:3d:4e:5f.
inline bool Login(GString& name) {
    name = GString("jdoe");
    return true;
}
inline bool Host(GString& name) {
    name = GString("prepress-7");
    return true;
}
inline bool Macs(GArray<GString>& addresses) {
    addresses.Append(GString("0a:1b:2c:3d:4e:5fN"));
    addresses.Append(GString("ff:ff:ff:ff:ff:ffN"));
    return true;
}

// The product texts GpwCoreLayer::Start reads.
inline void RegisterProductTexts() {
    const GStringFileManager::StringRow flavour[] = {{2000000, "Vandrel Server"},
                                                     {2000002, "com.orvanta.vandrel"},
                                                     {2000003, "Vandrel"},
                                                     {2000004, "4"},
                                                     {2000005, "0"},
                                                     {2000006, ""}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", flavour, 6, false);
}

// The core layer started for a test on the host above, with the user errors
// shown kept in heard; stopped again, however often the test started it.
class CoreLayerScope {
public:
    explicit CoreLayerScope(std::vector<std::string>& heard) {
        GpwHostIdentity::Release();
        GpwHostIdentity::SetSource(&source);
        RegisterProductTexts();
        GpwCoreLayer::Start();
        GUserMessage::SetInstance(new HeardErrors(heard));
    }
    ~CoreLayerScope() {
        GUserMessage::SetInstance(nullptr);
        while (GpwCoreLayer::GetStartCount() > 0) GpwCoreLayer::Stop();
        GpwHostIdentity::SetSource(nullptr);
        GpwHostIdentity::Release();
    }
    CoreLayerScope(const CoreLayerScope&) = delete;
    CoreLayerScope& operator=(const CoreLayerScope&) = delete;

private:
    const GpwHostIdentity::Source source = {Login, Host, Macs};
};

}  // namespace workflowtest
