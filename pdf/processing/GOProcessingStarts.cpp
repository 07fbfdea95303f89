#include "pdf/processing/GOProcessingStarts.h"

#include <exempi/xmp.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/document/GOXMPMetadata.h"

namespace {

std::atomic<bool> traversalReady{false};

struct Stacks {
    std::mutex lock;
    std::vector<GODocument*> documents;
};

Stacks& Traversal() {
    static Stacks stacks;
    return stacks;
}

}  // namespace

void GOTraversalContext::Initialize() { traversalReady.store(true); }

void GOTraversalContext::Reset() {
    {
        std::lock_guard<std::mutex> hold(Traversal().lock);
        Traversal().documents.clear();
    }
    traversalReady.store(false);
}

bool GOTraversalContext::IsInitialized() { return traversalReady.load(); }

int32_t GOTraversalContext::PushDocument(GODocument* document) {
    std::lock_guard<std::mutex> hold(Traversal().lock);
    const auto token = static_cast<int32_t>(Traversal().documents.size());
    Traversal().documents.push_back(document);
    return token;
}

void GOTraversalContext::Pop(int32_t token) {
    std::lock_guard<std::mutex> hold(Traversal().lock);
    std::vector<GODocument*>& documents = Traversal().documents;
    if (token >= 0 && static_cast<size_t>(token) < documents.size())
        documents.resize(static_cast<size_t>(token));
}

GODocument* GOTraversalContext::GetDocument() {
    std::lock_guard<std::mutex> hold(Traversal().lock);
    return Traversal().documents.empty() ? nullptr : Traversal().documents.back();
}

void GOContentTokenizer::RegisterStrings() {}

void GOContentTokenizer::Terminate() {}

void GORegisterContentMessages() {}

namespace {

struct Toolkit {
    std::mutex lock;
    bool armed = false;
    bool started = false;
};

Toolkit& XmpState() {
    static Toolkit state;
    return state;
}

bool StartToolkit() {
    if (!xmp_init()) return false;
    // The namespaces the toolkit does not know by itself.
    for (const GOXMPNamespace* ns : {&GOXMPNamespaces::kPDFVT, &GOXMPNamespaces::kXML,
                                     &GOXMPNamespaces::kPDFE, &GOXMPNamespaces::kPDFUA}) {
        std::string prefix(ns->prefix);
        if (!prefix.empty() && prefix.back() == ':') prefix.pop_back();
        XmpStringPtr registered = xmp_string_new();
        // False without an error: known already under another prefix.
        const bool failed =
            !xmp_register_namespace(ns->uri, prefix.c_str(), registered) && xmp_get_error() != 0;
        xmp_string_free(registered);
        if (failed) {
            xmp_terminate();
            return false;
        }
    }
    return true;
}

}  // namespace

bool GOXMPToolkit::Initialize() {
    Toolkit& state = XmpState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.armed = true;
    return true;
}

void GOXMPToolkit::Terminate() {
    Toolkit& state = XmpState();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.started) xmp_terminate();
    state.started = false;
    state.armed = false;
}

void GOXMPToolkit::Require() {
    Toolkit& state = XmpState();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.armed || state.started) return;
    if (!StartToolkit()) throw GOSimpleException(GOExceptionCode::kXMPInitialize);
    state.started = true;
}

bool GOXMPToolkit::IsStarted() {
    Toolkit& state = XmpState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.started;
}
