/*
 * Keeps one counted, process-wide instance whose font file managers sit on the font engine's
 * manager stack, above the engine's own bottom entry. The stack and the instance's files list move
 * together: files[i] belongs to managers[i + 1], so code that pushes, pops or replaces must change
 * both inside one Edit call. Edit holds the stack lock, which also guards the start count and the
 * instance pointer. Lookups copy their answer out of the Edit call and fall back to a default
 * manager when the index is outside the stack.
 */
#include "pdf/fontresources/GOFontFileManager.h"

#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFParsedStreamManagerStack.h"
#include "fonts/objects/GFFileManager.h"

// The destructor is private, so unique_ptr needs this befriended deleter.
struct GOFontFileManagerDeleter {
    void operator()(GOFontFileManager* manager) const { delete manager; }
};

namespace {

using Managers = GFParsedStreamManagerStack::Managers;

using Instance = std::unique_ptr<GOFontFileManager, GOFontFileManagerDeleter>;

// Guarded by the font engine's stack lock.
int32_t starts = 0;
GOFontFileManager* instance = nullptr;

// The engine's bottom manager is below every push.
int32_t Depth(const Managers& managers) {
    // An engine stack of 3 managers has depth 2; an empty stack and one with only the bottom
    // manager both have depth 0.
    return managers.empty() ? 0 : static_cast<int32_t>(managers.size()) - 1;
}

// The files manager of a pushed manager: itself, or a combined manager's first.
GFParsedStreamManagerFiles* FilesOf(GFParsedStreamManager* manager) {
    if (auto* combined = dynamic_cast<GFParsedStreamManagerCombined*>(manager)) {
        manager = combined->GetFirst().get();
    }
    return dynamic_cast<GFParsedStreamManagerFiles*>(manager);
}

}  // namespace

GOFontFileManager::GOFontFileManager()
    : defaultFiles(std::make_unique<GFFileManager>()),
      defaultManager(std::make_shared<GFParsedStreamManager>()) {}

// Defined here, not in the header, because destroying the unique_ptr member needs the complete
// GFFileManager type.
GOFontFileManager::~GOFontFileManager() = default;

void GOFontFileManager::Initialize() {
    GFParsedStreamManagerStack::Edit([&](Managers& managers) {
        if (starts > 0) {
            ++starts;
            return;
        }
        // Held by a smart pointer until everything is in place: if a step throws, the instance is
        // destroyed, and starts stays 0 so that a later start tries again.
        Instance made(new GOFontFileManager());
        if (!managers.empty()) {
            auto installed = GFFileManager::MakeForInstalledFonts();
            made->files.reserve(8);
            // The plain pointer is taken before the next line moves the ownership into the stack's
            // manager.
            made->files.push_back(installed.get());
            managers.push_back(std::make_shared<GFParsedStreamManagerFiles>(std::move(installed)));
        }
        instance = made.release();
        starts = 1;
    });
}

void GOFontFileManager::Release() {
    // Both locals stand outside the Edit call so that the instance and the popped managers are
    // destroyed only after the lock is let go.
    Instance last;
    Managers popped;
    GFParsedStreamManagerStack::Edit([&](Managers& managers) {
        // A release without a start does nothing, and the count never falls below 0. With a count
        // of 2 the first release leaves 1 and returns; the second reaches 0 and goes on.
        if (starts == 0 || --starts > 0) return;
        last.reset(instance);
        instance = nullptr;
        // What was pushed goes, top first, once the lock is let go.
        for (size_t i = last->files.size(); i > 0 && managers.size() > 1; --i) {
            popped.push_back(std::move(managers.back()));
            managers.pop_back();
        }
        last->files.clear();
    });
    popped.clear();
}

GOFontFileManager* GOFontFileManager::Get() {
    GOFontFileManager* found = nullptr;
    GFParsedStreamManagerStack::Edit([&](Managers&) { found = instance; });
    return found;
}

std::shared_ptr<GFParsedStreamManager> GOFontFileManager::GetParsedStreamManager() const {
    std::shared_ptr<GFParsedStreamManager> top;
    GFParsedStreamManagerStack::Edit([&](Managers& managers) {
        if (Depth(managers) > 0) top = managers.back();
    });
    return top ? top : defaultManager;
}

std::shared_ptr<GFParsedStreamManager> GOFontFileManager::GetParsedStreamManagerAt(int32_t index) const {
    std::shared_ptr<GFParsedStreamManager> found;
    GFParsedStreamManagerStack::Edit([&](Managers& managers) {
        // Index 0 is managers[1], since managers[0] is the engine's own.
        if (index >= 0 && index < Depth(managers)) found = managers[size_t(index) + 1];
    });
    return found ? found : defaultManager;
}

GFFileManager& GOFontFileManager::GetFileManagerAt(int32_t index) const {
    GFFileManager* found = nullptr;
    GFParsedStreamManagerStack::Edit([&](Managers&) {
        if (index >= 0 && size_t(index) < files.size()) found = files[size_t(index)];
    });
    return found ? *found : *defaultFiles;
}

int32_t GOFontFileManager::GetDepth() const {
    int32_t depth = 0;
    GFParsedStreamManagerStack::Edit([&](Managers& managers) { depth = Depth(managers); });
    return depth;
}

void GOFontFileManager::PushFileManager(std::unique_ptr<GFFileManager> pushed, bool standalone) {
    if (!pushed) return;
    GFParsedStreamManagerStack::Edit([&](Managers& managers) {
        // Outside the font engine's start there is no stack to push on.
        if (managers.empty()) return;
        GFFileManager* entry = pushed.get();
        std::shared_ptr<GFParsedStreamManager> manager =
            std::make_shared<GFParsedStreamManagerFiles>(std::move(pushed));
        // The manager below may itself be a combined one, so a search runs on down the stack until
        // a standalone manager ends it. After pushing A, then B standalone, then C, the top
        // searches C and B but not A.
        if (!standalone && Depth(managers) > 0) {
            manager = std::make_shared<GFParsedStreamManagerCombined>(std::move(manager), managers.back());
        }
        files.push_back(entry);
        managers.push_back(std::move(manager));
    });
}

void GOFontFileManager::PopFileManager() {
    std::shared_ptr<GFParsedStreamManager> popped;
    GFParsedStreamManagerStack::Edit([&](Managers& managers) {
        if (Depth(managers) > 0) {
            // Moved out so that the manager is let go after the lock.
            popped = std::move(managers.back());
            managers.pop_back();
        }
        if (!files.empty()) files.pop_back();
    });
}

void GOFontFileManager::ReplaceFileManagerAt(std::unique_ptr<GFFileManager> replacement, int32_t index) {
    if (!replacement) return;
    GFParsedStreamManagerStack::Edit([&](Managers& managers) {
        if (index < 0 || index >= Depth(managers) || size_t(index) >= files.size()) return;
        GFParsedStreamManagerFiles* target = FilesOf(managers[size_t(index) + 1].get());
        if (!target) return;
        // The list entry is renewed before the move empties replacement; otherwise it would be
        // null.
        files[size_t(index)] = replacement.get();
        target->SetFileManager(std::move(replacement));
    });
}
