#include "fonts/encodings/GFParsedStreamManagerStack.h"

#include <mutex>
#include <vector>

#include "fonts/encodings/GFCachePSMF.h"
#include "fonts/encodings/GFParsedStreamManager.h"

namespace {

struct Stack {
    std::mutex lock;
    std::vector<std::shared_ptr<GFParsedStreamManager>> managers;
    std::shared_ptr<GFCachePSMF> cache;
};

Stack& GetStack() {
    static Stack stack;
    return stack;
}

}  // namespace

void GFParsedStreamManagerStack::Initialize() {
    Stack& stack = GetStack();
    auto cache = std::make_shared<GFCachePSMFDefault>();
    auto bottom = std::make_shared<GFParsedStreamManager>();
    std::lock_guard<std::mutex> guard(stack.lock);
    stack.cache = std::move(cache);
    stack.managers.clear();
    stack.managers.push_back(std::move(bottom));
}

void GFParsedStreamManagerStack::Terminate() {
    Stack& stack = GetStack();
    std::vector<std::shared_ptr<GFParsedStreamManager>> managers;
    std::shared_ptr<GFCachePSMF> cache;
    {
        std::lock_guard<std::mutex> guard(stack.lock);
        managers.swap(stack.managers);
        cache.swap(stack.cache);
    }
    // Released outside the lock, top first, then the cache.
    while (!managers.empty()) managers.pop_back();
    if (cache) cache->Clear();
}

std::shared_ptr<GFParsedStreamManager> GFParsedStreamManagerStack::GetTop() {
    Stack& stack = GetStack();
    std::lock_guard<std::mutex> guard(stack.lock);
    return stack.managers.empty() ? nullptr : stack.managers.back();
}

void GFParsedStreamManagerStack::Push(std::shared_ptr<GFParsedStreamManager> manager) {
    if (!manager) return;
    Stack& stack = GetStack();
    std::lock_guard<std::mutex> guard(stack.lock);
    if (!stack.managers.empty()) stack.managers.push_back(std::move(manager));
}

bool GFParsedStreamManagerStack::Pop() {
    Stack& stack = GetStack();
    std::shared_ptr<GFParsedStreamManager> popped;
    std::lock_guard<std::mutex> guard(stack.lock);
    if (stack.managers.size() < 2) return false;
    popped = std::move(stack.managers.back());
    stack.managers.pop_back();
    return true;
}

int32_t GFParsedStreamManagerStack::GetDepth() {
    Stack& stack = GetStack();
    std::lock_guard<std::mutex> guard(stack.lock);
    return static_cast<int32_t>(stack.managers.size());
}

std::shared_ptr<GFCachePSMF> GFParsedStreamManagerStack::GetSharedCache() {
    Stack& stack = GetStack();
    std::lock_guard<std::mutex> guard(stack.lock);
    return stack.cache;
}

void GFParsedStreamManagerStack::Edit(const std::function<void(Managers&)>& edit) {
    Stack& stack = GetStack();
    std::lock_guard<std::mutex> guard(stack.lock);
    edit(stack.managers);
}
