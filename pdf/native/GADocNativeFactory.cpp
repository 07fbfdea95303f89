#include "pdf/native/GADocNativeFactory.h"

#include <atomic>
#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GTempFileGuard.h"
#include "base/platform/PStagedFiles.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"

namespace {

GADocNativeFactory* instance = nullptr;

GBuffer MakeEmptyDocument() {
    std::string text = "%PDF-1.4\r%";
    for (int i = 0; i < 32; ++i) text.push_back(static_cast<char>(0x80 + 4 * i));
    text += "\rxref\r0 1\r0000000000 65535 f \rtrailer\r<< /Size 1 >>\rstartxref\r43\r%%EOF\r\n";
    return GBuffer(text.data(), static_cast<int32_t>(text.size()));
}

GADocNativeImp* AsNative(const GRef<GAObjectImp>& object) {
    return static_cast<GADocNativeImp*>(object->AsDoc());
}

}  // namespace

// A thread that made documents; marked when the thread ends, so that its
// documents' counts are then safe to read from anywhere.
class GADocMakerThread final : public GThreadSafeRefCount {
public:
    bool HasEnded() const { return ended.load(std::memory_order_acquire); }
    void MarkEnded() { ended.store(true, std::memory_order_release); }

private:
    std::atomic<bool> ended{false};
};

namespace {

class MakerThreadScope {
public:
    MakerThreadScope() : thread(new GADocMakerThread) {}
    ~MakerThreadScope() { thread->MarkEnded(); }
    MakerThreadScope(const MakerThreadScope&) = delete;
    MakerThreadScope& operator=(const MakerThreadScope&) = delete;

    const GRef<GADocMakerThread> thread;
};

const GRef<GADocMakerThread>& ThisThread() {
    thread_local MakerThreadScope scope;
    return scope.thread;
}

}  // namespace

GADocNativeFactory::GADocNativeFactory() = default;

GADocNativeFactory::~GADocNativeFactory() {
    try {
        // The engine stops: no other thread uses it any more.
        Sweep(true);
    } catch (...) {
        // Documents still used elsewhere outlive the factory.
    }
    // The engine stops: no new document's file outlasts it.
    std::lock_guard<std::mutex> held(lock);
    documents.ForEach(
        [](const GRef<GAObjectImp>& doc, GRef<GADocMakerThread>&) { AsNative(doc)->RemoveOwnFile(); });
    if (GAGetDocMaker() == this) GASetDocMaker(nullptr);
}

const GBuffer& GADocNativeFactory::EmptyDocument() {
    static const GBuffer bytes = MakeEmptyDocument();
    return bytes;
}

int32_t GADocNativeFactory::GetDocumentCount() const {
    std::lock_guard<std::mutex> held(lock);
    return documents.GetCount();
}

void GADocNativeFactory::Insert(const GRef<GAObjectImp>& doc) {
    std::lock_guard<std::mutex> held(lock);
    documents.Set(doc, GRef<GADocMakerThread>(ThisThread()));
}

// The caller holds doc, so the set's reference never frees it under the lock.
void GADocNativeFactory::Remove(const GRef<GAObjectImp>& doc) {
    std::lock_guard<std::mutex> held(lock);
    documents.Remove(doc);
}

void GADocNativeFactory::Sweep() { Sweep(false); }

void GADocNativeFactory::Sweep(bool everyThread) {
    const GADocMakerThread* self = everyThread ? nullptr : ThisThread().Get();
    GArray<GRef<GAObjectImp>> unheld;
    {
        std::lock_guard<std::mutex> held(lock);
        documents.ForEach([&](const GRef<GAObjectImp>& doc, GRef<GADocMakerThread>& maker) {
            if (!everyThread && maker != self && !maker->HasEnded()) return;
            // Beyond the set's reference, only the objects the document made
            // itself may hold it.
            if (doc->GetRefCount() - 1 <= AsNative(doc)->GetOwnReferences()) unheld.Append(doc);
        });
    }
    for (int32_t i = 0; i < unheld.GetCount(); ++i) {
        GADocNativeImp* doc = AsNative(unheld[i]);
        while (doc->GetOpenCount() > 0) doc->Close();
        Remove(unheld[i]);
    }
}

GADocImp* GADocNativeFactory::NewDocument() {
    Sweep();
    GPathName folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
    GTempFileGuard made = GTempFileGuard::CreateStaged(folder, PStagedFiles::kNewDocument);
    {
        GFileOutStream out(made.GetPath(), true);
        out.Write(EmptyDocument());
        out.Flush();
    }
    const GPathName madePath = made.GetPath();
    // From here the document deletes the file.
    GRef<GAObjectImp> doc(new GADocNativeImp(madePath, GBuffer(), true, std::move(made)));
    Insert(doc);
    try {
        AsNative(doc)->Open();
    } catch (...) {
        Remove(doc);
        throw;
    }
    return AsNative(doc);
}

GADocImp* GADocNativeFactory::OpenDocument(const GPathName& given, const GBuffer& password, bool writable) {
    const GPathName path = GADocNativeImp::AbsolutePath(given);
    if (!GFileSystem::FileExistsNoThrow(path)) {
        GExceptionContextPathNameScope context(path);
        throw GAExLowLevelNative(GAExceptionCode::kCannotOpenDocument);
    }
    Sweep();
    GRef<GAObjectImp> doc(new GADocNativeImp(path, password, writable));
    AsNative(doc)->Open();
    Insert(doc);
    return AsNative(doc);
}

GADocNativeFactory* GADocNativeFactory::GetInstance() { return instance; }

void GADocNativeFactory::SetInstance(GADocNativeFactory* factory) {
    if (instance == factory) return;
    GADocNativeFactory* old = instance;
    instance = factory;
    GASetDocMaker(factory);
    delete old;
}
