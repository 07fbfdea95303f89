#include "presets/actionlists/GmContentRepository.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/core/GDateValue.h"
#include "base/core/GName.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOObjectList.h"
#include "pdf/content/GOProgressStep.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOScratchDoc.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOTraversalContext.h"

namespace {

const GBuffer kRepositoryTag("VQTR:Repository");
const GName kID("ID");
const GRect kNewPageBox{0, 0, 500, 500};
constexpr int32_t kPdfFileType = 1;
constexpr int32_t kSaveMode = GADocSaveParams::kMergeIdentical;
constexpr int32_t kStoredFlag = 2;
constexpr int kStampLength = 14;

std::atomic<GmContentRepository::Clock> clockHook{nullptr};

time_t Now() {
    const GmContentRepository::Clock clock = clockHook.load();
    return clock != nullptr ? clock() : time(nullptr);
}

GADict MakeMarker(const GADoc& doc, const GBuffer& id) {
    GADict dict(doc, kGAInline);
    dict.Put(kID, GAString(doc, id, kGAInline));
    return dict;
}

// The outermost marked content, when it is the repository's.
const GOMarkedContentProperty* RepositoryProperty(const GOContentObject& object) {
    const GOMarkedContentProperties& properties = object.GetMarkedContentProperties();
    if (properties.GetCount() == 0) return nullptr;
    const GOMarkedContentProperty* outer = properties[0].Get();
    return outer != nullptr && outer->GetTag() == kRepositoryTag ? outer : nullptr;
}

bool IsItemOf(const GOContentObject& object, const GADict& marker) {
    const GOMarkedContentProperty* property = RepositoryProperty(object);
    if (property == nullptr) return false;
    const GAObject list = property->GetPropertyList();
    return list.IsValid() && list.IsEqual(marker);
}

void PopOuterProperty(GOContentObject& object) {
    GOMarkedContentProperties properties = object.GetMarkedContentProperties();
    if (properties.GetCount() == 0) return;
    properties.RemoveAt(0);
    object.SetMarkedContentProperties(properties);
}

void PushOuterProperty(GOContentObject& object, GOMarkedContentProperty* property) {
    GOMarkedContentProperties properties = object.GetMarkedContentProperties();
    properties.InsertAt(0, GRef<GOMarkedContentProperty>(property));
    object.SetMarkedContentProperties(properties);
}

std::unique_ptr<GOContentObject> CloneObject(GOContentObject& object, GOCloneStrategy& strategy) {
    return std::unique_ptr<GOContentObject>(static_cast<GOContentObject*>(object.Clone(&strategy)));
}

void RemoveItems(GOContent& content, const GADict& marker) {
    for (int32_t i = content.GetCount() - 1; i >= 0; --i)
        if (IsItemOf(*content.GetObject(i), marker)) content.DeleteAt(i);
}

void StampText(time_t when, bool utc, GBuffer& out) {
    tm fields{};
    gmtime_r(&when, &fields);
    if (utc) {
        char text[32];
        snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                 fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
        out.Append(text, kStampLength);
        return;
    }
    GBuffer date;
    GDateValue(fields, true).ToPDFString(date);
    // "D:" and the 14 digits.
    if (date.GetLength() >= 2 + kStampLength) out.Append(date.GetData() + 2, kStampLength);
}

}  // namespace

void GmContentRepository::SetClock(Clock clock) { clockHook.store(clock); }

GmContentRepository::GmContentRepository() { CreateDocument(); }

GmContentRepository::GmContentRepository(const GPathName& p, bool createNew, bool toPath)
    : path(p), saveToPath(toPath) {
    GOProgressStep step(0);
    if (path.IsEmpty()) {
        CreateDocument();
        return;
    }
    const bool existed = GFileSystem::FileExistsNoThrow(path);
    if (existed && !createNew) {
        document = GMaybeOwned<GODocument>(std::make_unique<GODocument>(path));
        if (document->GetPageCount() == 2) return;
        path = GPathName();
        CreateDocument();
        return;
    }
    CreateDocument();
    // An old file is replaced by the save in one step; a new one is made
    // first so that it gets the rights of a new file, and goes again when
    // the first save fails.
    if (!existed) {
        GPathName created(path);
        GFileSystem::CreateFile(created, GFileTypeRegistry::FindByID(kPdfFileType), false);
    }
    try {
        SaveAfterCreate();
    } catch (...) {
        if (!existed) GFileSystem::DeleteNoThrow(path);
        throw;
    }
    // Saves that do not go to path leave an empty file there.
    if (existed && !saveToPath) {
        GFileSystem::DeleteNoThrow(path);
        GPathName created(path);
        GFileSystem::CreateFile(created, GFileTypeRegistry::FindByID(kPdfFileType), false);
    }
}

GmContentRepository::GmContentRepository(GODocument& doc, const GRect& pageBox, bool save, bool toPath)
    : document(doc), autoSave(save), saveToPath(toPath) {
    while (document->GetPageCount() <= 1) document->InsertNewPage(0, pageBox);
}

GmContentRepository::~GmContentRepository() = default;

void GmContentRepository::CreateDocument() {
    GOProgressStep step(0);
    document = GMaybeOwned<GODocument>(std::make_unique<GODocument>(1));
    while (document->GetPageCount() <= 1) document->InsertNewPage(0, kNewPageBox);
}

void GmContentRepository::SaveAfterCreate() {
    GOProgressStep step(0);
    if (autoSave && !path.IsEmpty()) Save();
}

void GmContentRepository::SaveIfNeeded() {
    if (!autoSave) return;
    GOProgressStep step(0);
    Save();
}

// The file keeps the rights it was created with. A document the repository
// made without a file lives in memory only: it is never saved.
void GmContentRepository::Save() {
    if (saveToPath && !path.IsEmpty()) {
        int32_t major = 1;
        int32_t minor = 4;
        document->GetGADoc().GetVersion(major, minor);
        document->Save(GADocSaveParams(kSaveMode, path, major, minor));
    } else if (!document.IsOwned() || !path.IsEmpty()) {
        document->Save(GADocSaveParams(kSaveMode));
    }
}

GOContent& GmContentRepository::PageContent(GRef<GOPage>& page) {
    page = document->GetPage(1);
    return *page->GetContent();
}

void GmContentRepository::Write(GOPage& page) { page.UpdateContent(); }

void GmContentRepository::Store(const GBuffer& id, const GOObjectList& objects) {
    GOProgressStep step(0);
    GOTraversalScope scope(GOTraversalContext::PushDocument(document.Get()));
    GRef<GOPage> page;
    GOContent& content = PageContent(page);
    const GADoc doc = document->GetGADoc();
    const GADict marker = MakeMarker(doc, id);
    RemoveItems(content, marker);
    GRef<GOMarkedContentProperty> property(new GOMarkedContentProperty(kRepositoryTag, marker));
    GOCloneStrategyMergeRes strategy(doc);
    for (int32_t i = 0; i < objects.GetCount(); ++i) {
        std::unique_ptr<GOContentObject> clone = CloneObject(*objects.Get(i), strategy);
        if (!clone) continue;
        PushOuterProperty(*clone, property.Get());
        clone->SetFlags(kStoredFlag);
        content.Append(std::move(clone));
    }
    Write(*page);
    SaveIfNeeded();
}

void GmContentRepository::StoreTagged(const GBuffer& id, const GOObjectList& objects, const GBuffer& tag) {
    GRef<GOMarkedContentProperty> property(new GOMarkedContentProperty(tag));
    GOCloneStrategyMergeRes strategy(document->GetGADoc());
    GOObjectList tagged;
    for (int32_t i = 0; i < objects.GetCount(); ++i) {
        std::unique_ptr<GOContentObject> clone = CloneObject(*objects.Get(i), strategy);
        if (!clone) continue;
        PushOuterProperty(*clone, property.Get());
        tagged.Append(std::move(clone));
    }
    Store(id, tagged);
}

void GmContentRepository::Retrieve(const GBuffer& id, GOObjectList& out) {
    GODocument* scratch = GOScratchDoc::GetDocument();
    if (scratch == nullptr) throw GAExLowLevel(GAExceptionCode::kNoDocument);
    Retrieve(id, scratch->GetGADoc(), out);
}

void GmContentRepository::Retrieve(const GBuffer& id, const GADoc& target, GOObjectList& out) {
    GOTraversalScope scope(GOTraversalContext::PushDocument(document.Get()));
    GRef<GOPage> page;
    GOContent& content = PageContent(page);
    const GADict marker = MakeMarker(document->GetGADoc(), id);
    GOCloneStrategyMergeRes strategy(target);
    for (int32_t i = 0; i < content.GetCount(); ++i) {
        GOContentObject& object = *content.GetObject(i);
        if (!IsItemOf(object, marker)) continue;
        std::unique_ptr<GOContentObject> clone = CloneObject(object, strategy);
        if (!clone) continue;
        PopOuterProperty(*clone);
        clone->ClearFlags(kStoredFlag);
        out.Append(std::move(clone));
    }
}

void GmContentRepository::RetrieveTagged(const GBuffer& id, GOObjectList& out) {
    Retrieve(id, out);
    for (int32_t i = 0; i < out.GetCount(); ++i) PopOuterProperty(*out.Get(i));
}

void GmContentRepository::Remove(const GBuffer& id) {
    GOProgressStep step(0);
    GOTraversalScope scope(GOTraversalContext::PushDocument(document.Get()));
    GRef<GOPage> page;
    GOContent& content = PageContent(page);
    RemoveItems(content, MakeMarker(document->GetGADoc(), id));
    Write(*page);
    SaveIfNeeded();
}

void GmContentRepository::Clear() {
    GOTraversalScope scope(GOTraversalContext::PushDocument(document.Get()));
    GRef<GOPage> page;
    GOContent& content = PageContent(page);
    for (int32_t i = content.GetCount() - 1; i >= 0; --i) content.DeleteAt(i);
    Write(*page);
    SaveIfNeeded();
}

void GmContentRepository::GetIDs(GArray<GBuffer>& out) {
    GOProgressStep step(0);
    GOTraversalScope scope(GOTraversalContext::PushDocument(document.Get()));
    GRef<GOPage> page;
    GOContent& content = PageContent(page);
    std::vector<GBuffer> ids;
    for (int32_t i = 0; i < content.GetCount(); ++i) {
        const GOMarkedContentProperty* property = RepositoryProperty(*content.GetObject(i));
        if (property == nullptr) continue;
        const GAObject list = property->GetPropertyList();
        if (!list.IsValid() || list.GetType() != kGADictType) continue;
        const GAObject value = GADict(list).Get(kID);
        if (value.GetType() != kGAStringType) continue;
        ids.push_back(GAString(value).GetBytes());
    }
    std::sort(ids.begin(), ids.end());
    while (out.GetCount() > 0) out.RemoveLast();
    for (GBuffer& id : ids) out.Append(std::move(id));
}

void GmContentRepository::GetUniqueIDs(GArray<GBuffer>& out) {
    GArray<GBuffer> all;
    GetIDs(all);
    while (out.GetCount() > 0) out.RemoveLast();
    for (int32_t i = 0; i < all.GetCount(); ++i)
        if (i == 0 || all[i] != all[i - 1]) out.Append(all[i]);
}

bool GmContentRepository::Contains(const GBuffer& id) {
    GOProgressStep step(0);
    GArray<GBuffer> ids;
    GetIDs(ids);
    const GBuffer* begin = ids.GetCount() > 0 ? &ids[0] : nullptr;
    const GBuffer* end = begin == nullptr ? nullptr : begin + ids.GetCount();
    const GBuffer* found = std::lower_bound(begin, end, id);
    return found != end && !(id < *found);
}

void GmContentRepository::MakeUniqueID(GBuffer& id) {
    id += '_';
    GArray<GBuffer> ids;
    GetIDs(ids);
    const GBuffer* begin = ids.GetCount() > 0 ? &ids[0] : nullptr;
    const GBuffer* end = begin == nullptr ? nullptr : begin + ids.GetCount();
    for (long long n = 1;; ++n) {
        GBuffer candidate(id);
        candidate += GBuffer(n);
        if (!std::binary_search(begin, end, candidate)) {
            id = candidate;
            return;
        }
    }
}

void GmContentRepository::MakeNewID(GBuffer& id) {
    GOProgressStep step(0);
    id += "__";
    StampText(Now(), false, id);
    MakeUniqueID(id);
}

void GmContentRepository::RenewID(GBuffer& id) {
    GOProgressStep step(0);
    const char* bytes = id.GetData();
    int last = id.GetLength() - 1;
    while (last >= 0 && bytes[last] != '_') --last;
    if (id.GetLength() >= 19 && last >= 17 && bytes[last - 16] == '_' && bytes[last - 15] == '_') {
        id.SetLength(last);
    } else {
        id += "__";
        StampText(Now(), true, id);
    }
    MakeUniqueID(id);
}

void GmContentRepository::MergeFrom(GmContentRepository& other) {
    GOTraversalScope scope(GOTraversalContext::PushDocument(document.Get()));
    GRef<GOPage> page;
    GOContent& content = PageContent(page);
    GRef<GOPage> otherPage;
    GOContent& source = other.PageContent(otherPage);
    GOCloneStrategyMergeRes strategy(document->GetGADoc());
    const int32_t count = source.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<GOContentObject> clone = CloneObject(*source.GetObject(i), strategy);
        if (clone) content.Append(std::move(clone));
    }
    Write(*page);
}
