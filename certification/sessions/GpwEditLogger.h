#pragma once

#include <cstdint>

#include "base/core/GPair.h"
#include "base/core/GSignal.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GpwEditLog;
class GpwEditLogRecord;
struct GOAnnotChangeMessage;

// Turns the change messages of one document into records of the active
// session's edit log, and reports the edit categories each record touched
// to the workflow facade (TouchEditCategories). Annotation edits arrive as
// the annotations' own end-of-edit message and as the dictionary-changed
// message; a run of them makes one record until a record of another kind is
// added.
//
// Suspending is counted: while the count is above 0 document messages are
// dropped (not queued) and the categories of records added or removed
// through the logger are collected, then reported once when the last
// Resume brings the count back to 0. The logger also suspends itself while
// it looks at the document and while the facade handles a report, so that
// the workflow's own bookkeeping never becomes a record. Categories a report
// failed to deliver are sent again with the next one.
//
// Messages arrive on the sending thread; the logger takes no lock and
// expects one thread at a time per document, like the session that owns it.
class GpwEditLogger : public GReceiver<GADoc>,
                      public GReceiver<GPair<GADoc, int32_t>>,
                      public GReceiver<GPair<GADoc, GADict>>,
                      public GReceiver<GPair<GADoc, GAObject>>,
                      public GReceiver<GAPageAddAnnotMessage>,
                      public GReceiver<GAPageRemoveAnnotMessage>,
                      public GReceiver<GADocDidChangePagesMessage>,
                      public GReceiver<GADocInsertPagesMessage>,
                      public GReceiver<GADocDeletePagesMessage>,
                      public GReceiver<GADocReplacePagesMessage>,
                      public GReceiver<GADocMovePagesMessage>,
                      public GReceiver<GOAnnotChangeMessage> {
public:
    // The kind of the last record added.
    enum Kind : int32_t {
        kEdit = 0,
        kAnnotationAdded = 1,
        kAnnotationChanged = 2,
        kAnnotationRemoved = 3,
    };

    // Raises the logger's suspend count for its lifetime. A report that
    // fails at the end is kept for the next one.
    class Suspension {
    public:
        explicit Suspension(GpwEditLogger& logger) : logger(logger) { logger.Suspend(); }
        ~Suspension();
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        GpwEditLogger& logger;
    };

    // The document whose messages count, and the edit log of the session's
    // version-1 part; without a log (a session recorded in version 2 only)
    // records are not kept, but their categories are still reported.
    GpwEditLogger(const GADoc& document, GpwEditLog* editLog);
    // Stops listening.
    ~GpwEditLogger() override;
    GpwEditLogger(const GpwEditLogger&) = delete;
    GpwEditLogger& operator=(const GpwEditLogger&) = delete;

    // Subscribes to the change messages; a second Start does nothing.
    void Start();
    // Unsubscribes when subscribed; otherwise does nothing.
    void Stop();
    bool IsStarted();

    // A record built by the caller, with kind 0; it keeps its categories and
    // quiet flag. The sequence number, 0 without a log.
    int32_t AddRecord(int32_t applicationId, const GpwEditLogRecord& record);
    // Reports the removed record's categories (0 when there was none), quiet
    // or not; true when a record was removed.
    bool RemoveRecord(int32_t sequenceNumber);

    void Suspend();
    // Without a matching Suspend the count stays at 0.
    void Resume();
    int32_t GetSuspendCount() const { return suspendCount; }
    // Collected while suspended, reported at once otherwise.
    void ReportCategories(uint32_t categories);

    // A record of the text with those categories: without a page, or with
    // one region for the page (no rectangles). The facade's own application.
    int32_t LogMessage(int32_t textId, uint32_t categories, int32_t kind);
    int32_t LogPageMessage(int32_t textId, int32_t page, uint32_t categories, int32_t kind);
    // The common last step: stores the record, notes its kind and reports
    // its categories unless it is quiet.
    int32_t Log(int32_t applicationId, const GpwEditLogRecord& record, int32_t kind);

    int32_t GetLastKind() const { return lastKind; }
    const GADoc& GetDocument() const { return document; }

    // The message handlers.
    void Receive(int32_t id, const GADoc& message) override;
    void Receive(int32_t id, const GPair<GADoc, int32_t>& message) override;
    void Receive(int32_t id, const GPair<GADoc, GADict>& message) override;
    void Receive(int32_t id, const GPair<GADoc, GAObject>& message) override;
    void Receive(int32_t id, const GAPageAddAnnotMessage& message) override;
    void Receive(int32_t id, const GAPageRemoveAnnotMessage& message) override;
    void Receive(int32_t id, const GADocDidChangePagesMessage& message) override;
    void Receive(int32_t id, const GADocInsertPagesMessage& message) override;
    void Receive(int32_t id, const GADocDeletePagesMessage& message) override;
    void Receive(int32_t id, const GADocReplacePagesMessage& message) override;
    // Pages moved: the document layer's message, of which only the
    // document is read.
    void Receive(int32_t id, const GADocMovePagesMessage& message) override;
    // An annotation's end of edit, taken as its dictionary changed.
    void Receive(int32_t id, const GOAnnotChangeMessage& message) override;

    // The categories a change kind of the pages-changed message touches.
    static uint32_t CategoriesOfPagesChange(int32_t changeKind);

private:
    void Subscribe(bool on);
    // Whether a message about doc is to be looked at now.
    bool Hears(const GADoc& doc) const;
    void AnnotationChanged(const GADict& annot);
    // Reports categories, and any collected before, under a suspension.
    void Report(uint32_t categories);

    GADoc document;
    GpwEditLog* editLog;
    int32_t suspendCount = 0;
    uint32_t pendingCategories = 0;
    int32_t lastKind = kEdit;
};
