// Writing a page's content back into its page dictionary, and alternate
// contents shown over the real one.

#include <atomic>

#include "base/core/GSignal.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOProgressStep.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOKeepModified.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

const GName kContents("Contents");
const GName kResources("Resources");
const GName kUsingAltContents("UsingAltContents");
const GName kPieceInfo("PieceInfo");
const GName kLastModified("LastModified");
const GName kViewMode("VQTR:ViewModeSupport");

// The engine's own content generator over the page's resource manager.
void Generate(GOContent& content, GOResourceManager& resources, GArray<GBuffer>& streams) {
    GOContentGenerator made(&resources);
    content.Accept(&made);
    made.TakeStreams(streams);
}

std::atomic<GOPage::ContentGenerator> generator{Generate};

constexpr uint32_t kModifyContents = 0x4;
constexpr uint32_t kOwnerAccess = 0x100;

}  // namespace

void GOPage::SetContentGenerator(ContentGenerator value) { generator.store(value ? value : Generate); }

GOPage::ContentGenerator GOPage::GetContentGenerator() { return generator.load(); }

void GOPage::UpdateContent(bool compress) {
    if (content && content->IsModified() && content->IsWriteBackEnabled() && !content->IsIncomplete()) {
        CheckPermissions(kModifyContents | kOwnerAccess);
        if (GetViewModeDict().IsValid()) RestoreAltContents();
        {
            GOProgressStep step(0);
            GOResourceManager* manager = GetResourceManager();
            WriteContent(compress, content.get(), manager);
            if (dict.Has(kPieceInfo)) dict.GetDoc().TagObject(dict, kLastModified);
            content->ClearModified();
            if (manager->IsModified()) {
                // A direct dictionary already in place cannot be put again.
                const GADict resources = manager->GetResourcesDict();
                if (!dict.Get(kResources).IsSame(resources)) dict.Put(kResources, resources);
                manager->ResetModified();
            }
        }
        GSignal<GRef<GOPage>>::Instance(kContentWrittenSignal)->Send(GRef<GOPage>(this));
        GSignal<GRef<GOPage>>::Instance(kContentChangedSignal)->Send(GRef<GOPage>(this));
    }
    UpdateAnnotations();
}

void GOPage::WriteContent(bool compress, GOContent* written, GOResourceManager* manager) {
    const ContentGenerator generate = generator.load();
    if (generate == nullptr || written == nullptr || manager == nullptr)
        throw GOSimpleException(GOExceptionCode::kCouldNotGenerateContent);
    GArray<GBuffer> streams;
    generate(*written, *manager, streams);
    WriteContentStreams(streams, compress);
}

void GOPage::WriteContentStreams(const GArray<GBuffer>& streams, bool compress) {
    GArray<GAFilter> filters;
    if (compress) filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    const GADoc doc = dict.GetDoc();
    auto make = [&](const GBuffer& bytes) {
        return GAStream(doc, GADict(doc, kGADirect), bytes, filters, false);
    };
    if (streams.GetCount() == 0) {
        dict.Remove(kContents);
    } else if (streams.GetCount() == 1) {
        dict.Put(kContents, make(streams[0]));
    } else {
        GAArray array(doc, kGADirect);
        for (int32_t i = 0; i < streams.GetCount(); ++i) array.Append(make(streams[i]));
        dict.Put(kContents, array);
    }
}

void GOPage::UpdateAnnotations() {
    if (!annotations) return;
    GArrayIterator<std::unique_ptr<GOAnnotation>> it(*annotations);
    while (it.Next()) it.Get()->SaveAppearances();
    GSignal<GOPageNumberMessage>::Instance(GODocumentSignal::kAnnotationsWritten)
        ->Send(GOPageNumberMessage{document, GetPageIndex()});
}

void GOPage::RestoreAltContents() {
    CheckPermissions(kModifyContents | kOwnerAccess);
    GOKeepModified keep(dict.GetDoc());
    alternateContent = GMaybeOwned<GOContent>();
    GADict view = GetViewModeDict();
    if (!view.IsValid()) return;
    if (view.Has(kUsingAltContents)) {
        for (const GName* key : {&kContents, &kResources}) {
            if (view.Has(*key)) {
                dict.Put(*key, view.Get(*key));
                view.Remove(*key);
            } else {
                dict.Remove(*key);
            }
        }
        view.Remove(kUsingAltContents);
    }
    if (!view.Has(kUsingAltContents) && !view.Has(kContents) && !view.Has(kResources)) dict.Remove(kViewMode);
}

void GOPage::SaveContentsToViewMode() {
    GADict view = GetViewModeDict(true);
    const bool showing = view.Has(kUsingAltContents);
    for (const GName* key : {&kContents, &kResources}) {
        if (!dict.Has(*key)) continue;
        const GAObject value = dict.Get(*key);
        dict.Remove(*key);
        if (!showing) view.Put(*key, value);
    }
    view.Put(kUsingAltContents, GABool(dict.GetDoc(), true, kGADirect));
}

void GOPage::WriteAlternateContent(GOContent* alternate) {
    CheckPermissions(kModifyContents | kOwnerAccess);
    GOTraversalScope documentScope(GOTraversalContext::PushDocument(document));
    GOTraversalScope pageScope(GOTraversalContext::PushPage(this));
    if (alternateContent.Get() != alternate) alternateContent = GMaybeOwned<GOContent>();
    if (alternate == nullptr || !alternate->IsWriteBackEnabled()) return;
    GOProgressStep step(0);
    const GADoc doc = dict.GetDoc();
    GOKeepModified keep(doc);
    GOResourceManager* pageManager = GetResourceManager();
    GADict own(doc, kGAIndirect);
    GOResourceManager temporary(own);
    temporary.AddResourcesFrom(pageManager->GetVisibleResourcesDict());
    SaveContentsToViewMode();
    WriteContent(true, alternate, &temporary);
    dict.Put(kResources, own);
    temporary.ResetModified();
}

void GOPage::SetAlternateContent(GMaybeOwned<GOContent> alternate) {
    WriteAlternateContent(alternate.Get());
    alternateContent = std::move(alternate);
}
