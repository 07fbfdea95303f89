#include "certification/kp2/KP2Toolkit.h"

#include <exempi/xmp.h>

#include <mutex>

#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"

namespace KP2 {

namespace {

// Starts and stops are locked: hosts may make them on any thread.
struct State {
    std::mutex lock;
    int32_t starts = 0;
    std::unique_ptr<CertificateClassRegistry> registry;
    std::string applicationId;
    std::string applicationVersion;
    AltText applicationDescription;
    std::string defaultLanguage = "x-default";
    std::string prefix;
    std::string gwgPrefix;
};

State& Get() {
    static State state;
    return state;
}

}  // namespace

void Toolkit::Initialize() {
    State& state = Get();
    std::lock_guard<std::mutex> held(state.lock);
    if (state.starts++ > 0) return;
    bool started = false;
    try {
        started = xmp_init();
    } catch (...) {
        --state.starts;
        throw;
    }
    if (!started) {
        --state.starts;
        throw SimpleException(Code::kToolkitNotInitialized);
    }
    state.registry = std::make_unique<CertificateClassRegistry>();
}

void Toolkit::Terminate() {
    State& state = Get();
    std::lock_guard<std::mutex> held(state.lock);
    if (state.starts <= 0) return;
    if (--state.starts > 0) return;
    state.registry.reset();
    state.applicationId.clear();
    state.applicationVersion.clear();
    state.applicationDescription = AltText();
    state.defaultLanguage = "x-default";
    state.prefix.clear();
    state.gwgPrefix.clear();
    xmp_terminate();
}

int32_t Toolkit::GetStartCount() {
    State& state = Get();
    std::lock_guard<std::mutex> held(state.lock);
    return state.starts;
}

const std::string& Toolkit::GetToolkitId() {
    static const std::string id = Constants::kToolkitId;
    return id;
}

const std::string& Toolkit::GetToolkitVersion() {
    static const std::string version = Constants::kToolkitVersion;
    return version;
}

const AltText& Toolkit::GetToolkitDescription() {
    static const AltText description = [] {
        AltText made;
        made.GetPairs() = {{"x-default", Constants::kToolkitDescription},
                           {"en-US", Constants::kToolkitDescription}};
        return made;
    }();
    return description;
}

const std::string& Toolkit::GetApplicationId() { return Get().applicationId; }
void Toolkit::SetApplicationId(const std::string& id) { Get().applicationId = id; }
const std::string& Toolkit::GetApplicationVersion() { return Get().applicationVersion; }
void Toolkit::SetApplicationVersion(const std::string& version) { Get().applicationVersion = version; }
AltText& Toolkit::GetApplicationDescription() { return Get().applicationDescription; }
const std::string& Toolkit::GetDefaultLanguage() { return Get().defaultLanguage; }
void Toolkit::SetDefaultLanguage(const std::string& language) { Get().defaultLanguage = language; }

void Toolkit::RegisterCertificateClass(std::unique_ptr<CertificateClass> certificateClass) {
    GetCertificateClassRegistry().Register(std::move(certificateClass));
}

CertificateClassRegistry& Toolkit::GetCertificateClassRegistry() {
    State& state = Get();
    if (!state.registry) throw SimpleException(Code::kToolkitNotInitialized);
    return *state.registry;
}

void Toolkit::RegisterNamespaces() {
    State& state = Get();
    state.prefix = GXmpRegisterNamespace(Constants::kNamespaceURI, Constants::kNamespacePrefix);
    state.gwgPrefix = GXmpRegisterNamespace(Constants::kGWGNamespaceURI, Constants::kGWGNamespacePrefix);
}

const std::string& Toolkit::GetNamespace() {
    static const std::string uri = Constants::kNamespaceURI;
    return uri;
}

const std::string& Toolkit::GetPrefix() {
    State& state = Get();
    if (state.prefix.empty()) RegisterNamespaces();
    return state.prefix;
}

const std::string& Toolkit::GetGWGNamespace() {
    static const std::string uri = Constants::kGWGNamespaceURI;
    return uri;
}

const std::string& Toolkit::GetGWGPrefix() {
    State& state = Get();
    if (state.gwgPrefix.empty()) RegisterNamespaces();
    return state.gwgPrefix;
}

}  // namespace KP2
