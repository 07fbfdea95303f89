#include "pdf/processing/GOXMPToolkit.h"

#include <exempi/xmp.h>

#include <atomic>
#include <mutex>
#include <string>

#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/document/GOXMPMetadata.h"

namespace {

struct Toolkit {
    std::mutex lock;
    bool armed = false;
    bool started = false;
};

Toolkit& State() {
    static Toolkit state;
    return state;
}

std::atomic<int32_t> fault{GOXMPToolkit::kNoFault};
std::atomic<int32_t> faultyNamespace{0};

bool StartCore() { return fault.load() != GOXMPToolkit::kStartFails && xmp_init(); }

// False when the toolkit refuses the namespace; a namespace known already
// under another prefix is no refusal.
bool RegisterNamespace(const GOXMPNamespace& ns, int32_t index) {
    if (fault.load() == GOXMPToolkit::kRegisterFails && faultyNamespace.load() == index) return false;
    std::string prefix(ns.prefix);
    if (!prefix.empty() && prefix.back() == ':') prefix.pop_back();
    XmpStringPtr registered = xmp_string_new();
    const bool refused = !xmp_register_namespace(ns.uri, prefix.c_str(), registered) && xmp_get_error() != 0;
    xmp_string_free(registered);
    return !refused;
}

// exempi's stop reports nothing; only the seam fails it.
bool StopCore() {
    xmp_terminate();
    return fault.load() != GOXMPToolkit::kStopFails;
}

// Under the state's lock.
void StartLocked(Toolkit& state) {
    if (state.started) return;
    if (!StartCore()) throw GOSimpleException(GOExceptionCode::kXMPInitialize);
    const GOXMPNamespace* namespaces[] = {&GOXMPNamespaces::kPDFVT, &GOXMPNamespaces::kXML,
                                          &GOXMPNamespaces::kPDFE, &GOXMPNamespaces::kPDFUA};
    for (int32_t i = 0; i < 4; ++i) {
        if (RegisterNamespace(*namespaces[i], i)) continue;
        StopCore();
        throw GOSimpleException(GOExceptionCode::kXMPInitialize);
    }
    state.started = true;
}

void StopLocked(Toolkit& state) {
    if (!state.started) return;
    state.started = false;
    if (!StopCore()) throw GOSimpleException(GOExceptionCode::kXMPTerminate);
}

}  // namespace

bool GOXMPToolkit::Initialize() {
    Toolkit& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.armed = true;
    return true;
}

void GOXMPToolkit::Terminate() {
    Toolkit& state = State();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.armed = false;
    }
    GOXMPMetadata::TerminateToolkit();
}

void GOXMPToolkit::Require() {
    Toolkit& state = State();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.armed || state.started) return;
    }
    GOXMPMetadata::InitializeToolkit();
}

bool GOXMPToolkit::IsStarted() {
    Toolkit& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.started;
}

void GOXMPToolkit::Start() {
    Toolkit& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    StartLocked(state);
}

void GOXMPToolkit::Stop() {
    Toolkit& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    StopLocked(state);
}

void GOXMPToolkit::SetFault(Fault value, int32_t namespaceIndex) {
    faultyNamespace.store(namespaceIndex);
    fault.store(value);
}
