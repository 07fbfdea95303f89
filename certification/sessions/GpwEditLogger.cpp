#include "certification/sessions/GpwEditLogger.h"

#include <exception>
#include <memory>

#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "certification/sessions/GpwAuditTrailField.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwEditLog.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationFactory.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectType.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

// The texts of the records.
namespace Text {
constexpr int32_t kAnnotationsChanged = 1201010;
constexpr int32_t kBookmarksChanged = 1201011;
constexpr int32_t kArticleThreadsChanged = 1201012;
constexpr int32_t kNameTreeChanged = 1201013;
constexpr int32_t kNumberTreeChanged = 1201014;
constexpr int32_t kPagesInserted = 1201015;
constexpr int32_t kPagesMoved = 1201016;
constexpr int32_t kAnnotationsImported = 1201017;
constexpr int32_t kArticleThreadAdded = 1201018;
constexpr int32_t kArticleThreadRemoved = 1201019;
constexpr int32_t kThumbnailsChanged = 1201020;
constexpr int32_t kPageLabelsChanged = 1201021;
constexpr int32_t kPageContentChanged = 1201022;
constexpr int32_t kPagesDeleted = 1201023;
constexpr int32_t kPagesReplaced = 1201024;
constexpr int32_t kAnnotationAdded = 1201025;
constexpr int32_t kAnnotationRemoved = 1201026;
constexpr int32_t kPagesChanged = 1201027;
constexpr int32_t kAuditTrailUpdated = 1201028;
}  // namespace Text

// The edit categories the records touch.
namespace Category {
constexpr uint32_t kAnnotations = 0x00000C00;
constexpr uint32_t kDocumentComposition = 0x00000004;
constexpr uint32_t kPageBoxes = 0x00000020;
constexpr uint32_t kPageContent = 0x0C01F080;
constexpr uint32_t kThumbnails = 0x00400000;
constexpr uint32_t kBookmarks = 0x00800000;
constexpr uint32_t kArticleThreads = 0x01000000;
constexpr uint32_t kNavigation = 0x02000000;
}  // namespace Category

int32_t OwnApplicationId() {
    const GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance();
    return facade ? facade->GetOwnApplicationId() : 0;
}

bool AllNear(const GRect& rect, double value) {
    return GAlmostEqual(false, rect.x0, rect.y0, rect.x1, rect.y1, value, value, value, value);
}

// A widget with a rectangle of all 0 or all -10 and only the print flag:
// a field nobody sees.
bool IsInvisibleWidget(const GADict& dict) {
    try {
        const std::unique_ptr<GOAnnotation> annotation = GOAnnotationFactory::CreateAnnotation(dict);
        if (!annotation || annotation->GetSubtypeFlag() != GOAnnotFlag::kWidget) return false;
        const GRect rect = annotation->GetRect();
        return (AllNear(rect, 0) || AllNear(rect, -10)) && annotation->GetFlags() == GOAnnotFlags::kPrint;
    } catch (const GAException&) {
        return false;
    }
}

bool IsSignatureField(GOInteractiveFormField& field) {
    return field.GetKindSet().Intersects(GOSignatureField::GetKind());
}

// The signature field of an annotation dictionary (merged with it, or its
// parent), or null.
GRef<GOInteractiveFormField> FindSignatureField(const GADict& dict) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (!factory) return GRef<GOInteractiveFormField>();
    try {
        GRef<GOInteractiveFormField> field = factory->GetField(dict);
        if (!field) {
            static const GName kParent("Parent");
            const GAObject parent = dict.Get(kParent);
            if (parent.IsValid() && parent.GetType() == kGADictType)
                field = factory->GetField(GADict(parent));
        }
        if (field && IsSignatureField(*field)) return field;
    } catch (const GAException&) {
        // A dictionary the form cannot read is no field.
    }
    return GRef<GOInteractiveFormField>();
}

// Raises a suspend count for its lifetime without reporting at the end: the
// logger's own look at the document, or the facade at work.
class Quiet {
public:
    explicit Quiet(int32_t& count) : count(count) { ++count; }
    ~Quiet() { --count; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int32_t& count;
};

bool HasPage(const GADict& dict) {
    static const GName kP("P");
    if (!dict.IsValid()) return false;
    const GAObject page = dict.Get(kP);
    return page.IsValid() && page.GetType() != kGANullType;
}

}  // namespace

GpwEditLogger::GpwEditLogger(const GADoc& document, GpwEditLog* editLog)
    : document(document), editLog(editLog) {}

GpwEditLogger::~GpwEditLogger() { Stop(); }

void GpwEditLogger::Start() {
    if (!IsStarted()) Subscribe(true);
}

void GpwEditLogger::Stop() {
    if (IsStarted()) Subscribe(false);
}

bool GpwEditLogger::IsStarted() {
    return GReceiver<GPair<GADoc, int32_t>>::IsConnected(GADocSignal::kPageContentChanged);
}

void GpwEditLogger::Subscribe(bool on) {
    const auto apply = [on](auto& receiver, std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) on ? receiver.Connect(id) : receiver.Disconnect(id);
    };
    using namespace GADocSignal;
    apply(static_cast<GReceiver<GPair<GADoc, int32_t>>&>(*this),
          {kPageContentChanged, kPageContentChangedAgain});
    apply(static_cast<GReceiver<GADocDidChangePagesMessage>&>(*this), {kDidChangePages});
    apply(static_cast<GReceiver<GADocDeletePagesMessage>&>(*this), {kDidDeletePages});
    apply(static_cast<GReceiver<GADocReplacePagesMessage>&>(*this), {kDidReplacePages});
    apply(static_cast<GReceiver<GADocInsertPagesMessage>&>(*this), {kDidInsertPages, kDidInsertPagesAgain});
    apply(static_cast<GReceiver<GADocMovePagesMessage>&>(*this), {kDidMovePages});
    apply(static_cast<GReceiver<GADoc>&>(*this), {kAnnotsImported});
    apply(static_cast<GReceiver<GAPageAddAnnotMessage>&>(*this), {kDidAddAnnot});
    apply(static_cast<GReceiver<GAPageRemoveAnnotMessage>&>(*this), {kDidRemoveAnnot});
    apply(static_cast<GReceiver<GPair<GADoc, GADict>>&>(*this),
          {kAnnotDictChanged, kFirstBookmarkChange, kFirstBookmarkChange + 1, kFirstBookmarkChange + 2,
           kFirstBookmarkChange + 3, kLastBookmarkChange});
    apply(static_cast<GReceiver<GADoc>&>(*this), {kArticleThreadAdded, kArticleThreadRemoved});
    apply(static_cast<GReceiver<GPair<GADoc, GADict>>&>(*this), {kArticleThreadChanged});
    apply(static_cast<GReceiver<GADoc>&>(*this), {kThumbnailsChanged, kPageLabelsChanged});
    apply(static_cast<GReceiver<GPair<GADoc, GAObject>>&>(*this),
          {kNameTreeChanged, kNameTreeChangedAgain, kNumberTreeChanged, kNumberTreeChangedAgain});
    // Annotations announce their own edits; each is a changed dictionary.
    apply(static_cast<GReceiver<GOAnnotChangeMessage>&>(*this), {GOAnnotSignal::kDidChange});
}

// Records.

int32_t GpwEditLogger::AddRecord(int32_t applicationId, const GpwEditLogRecord& record) {
    return Log(applicationId, record, kEdit);
}

bool GpwEditLogger::RemoveRecord(int32_t sequenceNumber) {
    uint32_t categories = 0;
    bool removed = false;
    if (editLog) {
        if (const GpwEditLogRecord* record = editLog->FindRecord(sequenceNumber))
            categories = record->GetCategories();
        removed = editLog->RemoveRecord(sequenceNumber);
    }
    ReportCategories(categories);
    return removed;
}

int32_t GpwEditLogger::LogMessage(int32_t textId, uint32_t categories, int32_t kind) {
    GpwEditLogRecord record(textId);
    record.SetCategories(categories);
    return Log(OwnApplicationId(), record, kind);
}

int32_t GpwEditLogger::LogPageMessage(int32_t textId, int32_t page, uint32_t categories, int32_t kind) {
    GpwEditLogRecord record(textId);
    record.SetCategories(categories);
    record.AddRegion({page, {}});
    return Log(OwnApplicationId(), record, kind);
}

int32_t GpwEditLogger::Log(int32_t applicationId, const GpwEditLogRecord& record, int32_t kind) {
    const int32_t sequenceNumber = editLog ? editLog->AddRecord(applicationId, record) : 0;
    lastKind = kind;
    if (record.GetQuiet() == 1) return sequenceNumber;
    ReportCategories(record.GetCategories());
    return sequenceNumber;
}

// Suspending and reporting.

GpwEditLogger::Suspension::~Suspension() {
    try {
        logger.Resume();
    } catch (const std::exception&) {
        // What was collected stays pending for the next report.
    } catch (const GException&) {
    }
}

void GpwEditLogger::Suspend() { ++suspendCount; }

void GpwEditLogger::Resume() {
    if (suspendCount > 0) --suspendCount;
    if (suspendCount == 0 && pendingCategories != 0) Report(0);
}

void GpwEditLogger::ReportCategories(uint32_t categories) {
    if (suspendCount > 0)
        pendingCategories |= categories;
    else
        Report(categories);
}

void GpwEditLogger::Report(uint32_t categories) {
    categories |= pendingCategories;
    pendingCategories = 0;
    GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance();
    if (!facade) return;
    // What the facade changes while it marks the touched zones is its own
    // bookkeeping: records it adds meanwhile wait for the next report, and
    // so does what a failed report did not deliver.
    Quiet quiet(suspendCount);
    try {
        facade->TouchEditCategories(document, categories);
    } catch (...) {
        pendingCategories |= categories;
        throw;
    }
}

// Messages.

// The document first: messages about other documents may come from other
// threads, and the handle is all they read of this logger.
bool GpwEditLogger::Hears(const GADoc& doc) const { return doc.IsSame(document) && suspendCount == 0; }

void GpwEditLogger::Receive(int32_t id, const GADoc& message) {
    if (!Hears(message)) return;
    switch (id) {
        case GADocSignal::kAnnotsImported:
            LogMessage(Text::kAnnotationsImported, Category::kAnnotations, kEdit);
            break;
        case GADocSignal::kDidMovePages:
            LogMessage(Text::kPagesMoved, Category::kDocumentComposition, kEdit);
            break;
        case GADocSignal::kArticleThreadAdded:
            LogMessage(Text::kArticleThreadAdded, Category::kArticleThreads, kEdit);
            break;
        case GADocSignal::kArticleThreadRemoved:
            LogMessage(Text::kArticleThreadRemoved, Category::kArticleThreads, kEdit);
            break;
        case GADocSignal::kThumbnailsChanged:
            LogMessage(Text::kThumbnailsChanged, Category::kThumbnails, kEdit);
            break;
        case GADocSignal::kPageLabelsChanged:
            LogMessage(Text::kPageLabelsChanged, Category::kNavigation, kEdit);
            break;
        default:
            break;
    }
}

void GpwEditLogger::Receive(int32_t id, const GPair<GADoc, int32_t>& message) {
    if (!Hears(message.first)) return;
    if (id != GADocSignal::kPageContentChanged && id != GADocSignal::kPageContentChangedAgain) return;
    if (!document.IsModified()) return;
    LogPageMessage(Text::kPageContentChanged, message.second, Category::kPageContent, kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GPair<GADoc, GADict>& message) {
    if (!Hears(message.first)) return;
    if (id == GADocSignal::kAnnotDictChanged)
        AnnotationChanged(message.second);
    else if (id >= GADocSignal::kFirstBookmarkChange && id <= GADocSignal::kLastBookmarkChange)
        LogMessage(Text::kBookmarksChanged, Category::kBookmarks, kEdit);
    else if (id == GADocSignal::kArticleThreadChanged)
        LogMessage(Text::kArticleThreadsChanged, Category::kArticleThreads, kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GPair<GADoc, GAObject>& message) {
    if (!Hears(message.first)) return;
    if (id == GADocSignal::kNameTreeChanged || id == GADocSignal::kNameTreeChangedAgain)
        LogMessage(Text::kNameTreeChanged, Category::kNavigation, kEdit);
    else if (id == GADocSignal::kNumberTreeChanged || id == GADocSignal::kNumberTreeChangedAgain)
        LogMessage(Text::kNumberTreeChanged, Category::kNavigation, kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GAPageAddAnnotMessage& message) {
    if (id != GADocSignal::kDidAddAnnot || !message.page.IsValid() || !Hears(message.page.GetDoc())) return;
    bool invisible = false;
    {
        Quiet looking(suspendCount);
        invisible = IsInvisibleWidget(message.annot);
    }
    // A field nobody sees touches nothing and is not worth a record.
    if (invisible) return;
    LogPageMessage(Text::kAnnotationAdded, message.pageIndex, Category::kAnnotations, kAnnotationAdded);
}

void GpwEditLogger::Receive(int32_t id, const GAPageRemoveAnnotMessage& message) {
    if (id != GADocSignal::kDidRemoveAnnot || !message.page.IsValid() || !Hears(message.page.GetDoc()))
        return;
    LogPageMessage(Text::kAnnotationRemoved, message.pageIndex, Category::kAnnotations, kAnnotationRemoved);
}

void GpwEditLogger::Receive(int32_t id, const GADocDidChangePagesMessage& message) {
    if (id != GADocSignal::kDidChangePages || !Hears(message.doc) || !document.IsModified()) return;
    LogMessage(Text::kPagesChanged, CategoriesOfPagesChange(message.changeType), kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GADocInsertPagesMessage& message) {
    if (id != GADocSignal::kDidInsertPages && id != GADocSignal::kDidInsertPagesAgain) return;
    if (Hears(message.doc)) LogMessage(Text::kPagesInserted, Category::kDocumentComposition, kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GADocDeletePagesMessage& message) {
    if (id == GADocSignal::kDidDeletePages && Hears(message.doc))
        LogMessage(Text::kPagesDeleted, Category::kDocumentComposition, kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GADocReplacePagesMessage& message) {
    if (id == GADocSignal::kDidReplacePages && Hears(message.doc))
        LogMessage(Text::kPagesReplaced, Category::kDocumentComposition, kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GADocMovePagesMessage& message) {
    if (id == GADocSignal::kDidMovePages && Hears(message.doc))
        LogMessage(Text::kPagesMoved, Category::kDocumentComposition, kEdit);
}

void GpwEditLogger::Receive(int32_t id, const GOAnnotChangeMessage& message) {
    if (id != GOAnnotSignal::kDidChange || !message.dict.IsValid() || !Hears(message.dict.GetDoc())) return;
    // The annotation sends this as its edit scope ends, from a destructor:
    // nothing may leave here.
    try {
        AnnotationChanged(message.dict);
    } catch (const std::exception&) {
    } catch (const GException&) {
    }
}

void GpwEditLogger::AnnotationChanged(const GADict& annot) {
    // A run of changes is one record until a record of another kind.
    if (lastKind == kAnnotationChanged) return;
    if (!HasPage(annot)) return;
    bool auditTrail = false;
    bool invisible = false;
    {
        Quiet looking(suspendCount);
        const GRef<GOInteractiveFormField> field = FindSignatureField(annot);
        auditTrail = field && GpwIsAuditTrailSignature(*field);
        invisible = !auditTrail && IsInvisibleWidget(annot);
    }
    if (auditTrail)
        LogMessage(Text::kAuditTrailUpdated, 0, kAnnotationChanged);
    else if (!invisible)
        LogMessage(Text::kAnnotationsChanged, Category::kAnnotations, kAnnotationChanged);
}

uint32_t GpwEditLogger::CategoriesOfPagesChange(int32_t changeKind) {
    switch (changeKind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 15:
            return Category::kDocumentComposition;
        case 5:
        case 6:
        case 11:
        case 12:
        case 13:
        case 14:
            return Category::kPageBoxes;
        case 7:
        case 8:
        case 9:
        case 10:
            return Category::kPageContent;
        default:
            return 0;
    }
}
