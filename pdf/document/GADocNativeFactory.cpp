#include "pdf/document/GADocNativeFactory.h"

#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GTempFileGuard.h"
#include "pdf/document/GADocNativeImp.h"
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

GADocNativeFactory::GADocNativeFactory() = default;

GADocNativeFactory::~GADocNativeFactory() {
    try {
        Sweep();
    } catch (...) {
        // Documents still used elsewhere outlive the factory.
    }
    // The engine stops: no new document's file outlasts it.
    documents.ForEach([](const GRef<GAObjectImp>& doc) { AsNative(doc)->RemoveOwnFile(); });
    if (GAGetDocMaker() == this) GASetDocMaker(nullptr);
}

const GBuffer& GADocNativeFactory::EmptyDocument() {
    static const GBuffer bytes = MakeEmptyDocument();
    return bytes;
}

void GADocNativeFactory::Sweep() {
    GArray<GRef<GAObjectImp>> unheld;
    documents.ForEach([&](const GRef<GAObjectImp>& doc) {
        // Beyond the set's reference, only the objects the document made
        // itself may hold it.
        if (doc->GetRefCount() - 1 <= AsNative(doc)->GetOwnReferences()) unheld.Append(doc);
    });
    for (int32_t i = 0; i < unheld.GetCount(); ++i) {
        GADocNativeImp* doc = AsNative(unheld[i]);
        while (doc->GetOpenCount() > 0) doc->Close();
        documents.Remove(unheld[i]);
    }
}

GADocImp* GADocNativeFactory::NewDocument() {
    Sweep();
    GPathName folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
    GTempFileGuard made = GTempFileGuard::CreateUnique(GPathName(folder, GPathName("Orv_NewDoc_XXXXX")));
    {
        GFileOutStream out(made.GetPath(), true);
        out.Write(EmptyDocument());
        out.Flush();
    }
    const GPathName madePath = made.GetPath();
    // From here the document deletes the file.
    GRef<GAObjectImp> doc(new GADocNativeImp(madePath, GBuffer(), true, std::move(made)));
    documents.Insert(doc);
    try {
        AsNative(doc)->Open();
    } catch (...) {
        documents.Remove(doc);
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
    documents.Insert(doc);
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
