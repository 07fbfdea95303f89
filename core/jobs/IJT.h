#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>

#include "core/jobs/IJTAction.h"
#include "core/jobs/Occurrence.h"
#include "core/runtime/VandrelExport.h"

class JobTicketData;
class SDocument;
class SNode;
class SElement;

namespace MXCore {

class Metadata;

struct ProblemJobDetails;
class Flow;

enum IJTState {
    IJTStateMoved = 1,
    IJTStateCopied = 2,
    IJTStateProcessing = 3,
    IJTStateFailed = 4,
    IJTStateUnknown = 5
};

// The internal job ticket: an XML document with the root "IJT" and the
// sections Master, ActionList, AuditPool and OccurrenceList, kept on disk as
// "<code>.ijt" in a subfolder of the tickets root.
class VANDREL_EXPORT IJT {
public:
    // An empty document whose root is "IJT", without attributes or sections.
    IJT();
    ~IJT();
    IJT(const IJT&) = delete;
    IJT& operator=(const IJT&) = delete;

    // The next priority and arrival-stamp reads come from the document.
    void setData();
    static IJT* createEmptyIJT();
    void setState(IJTState state);
    IJTState getState() const;

    static void setDir(const QString& dir);
    // The ticket file name ("K3Q7P.ijt") of a job name, or of the file name
    // of a path when isPath is set; empty without a valid job prefix.
    static QString formatFileName(const QString& name, bool isPath);
    // The names below accept only a job code or "<code>.ijt"; any other
    // name gives an empty path.
    static QString getIJTSubdir(const QString& ticketName);
    static QString getIJTPath(const QString& ticketName);
    QString getFileName() const;

    QString getActiveFileName() const;
    void setActiveFileName(const QString& path);
    QString getActiveFileNameTime() const;
    QString getJobId() const;
    QString getFamilyID() const;
    void setFamilyID(const QString& familyId);

    bool load(const QString& path, bool notify);
    static IJT* open(const QString& name, bool isFullPath, bool notify);
    static IJT* open(const QString& name, QString& resolvedPath);
    bool saveToFile(const QString& path);
    bool save();
    IJT* duplicate() const;

    // Rewrites the leading oldPath of every text and attribute value that
    // lies at or below oldPath (compared with case).
    void updatePath(const QString& oldPath, const QString& newPath);
    static void updatePathRecursively(SNode& node, const QString& oldPath, const QString& newPath);

    // False when the Master section holds no ProblemJobDetails element.
    bool getProblemJobDetails(ProblemJobDetails& details) const;
    // Replaces the element; false only without a Master section.
    bool setProblemJobDetails(const ProblemJobDetails& details);

    // A new, unsaved ticket for an arriving job; flow may be null.
    static IJT* createIJT(const QString& originalFileName, const Flow* flow, unsigned long long arrivalStamp);
    static IJT* createIJT(const QString& originalFileName, const QString& flowId, const QString& flowName,
                          unsigned long long arrivalStamp);

    QString getOriginalFileName() const;
    void setOriginalFileName(const QString& name);
    QString getOriginalPath() const;
    void setOriginalPath(const QString& path);
    unsigned long long getArrivalStamp();
    // Cached only once the write reached the Master section.
    void setArrivalStamp(unsigned long long stamp);
    long long getPriority() const;
    void setPriority(long long priority);
    int getOutputFileCount() const;
    void setOutputFileCount(int count);
    QString getActiveActionId() const;
    void setActiveActionId(const QString& id);
    QString getCheckpointEnterTime() const;
    void setCheckpointEnterTime();
    // The element's text; its Name attribute goes into name.
    QString getTimeStamp(QString& name) const;
    void setTimeStamp(const QString& text, const QString& name);

    QString getFlowId() const;
    void setFlowId(const QString& id);
    QString getFlowName() const;
    void setFlowName(const QString& name);
    void setFlowInfo(const QString& id, const QString& name);
    QString getCopiedForConnection() const;
    void setCopiedForConnection(const QString& value);
    QString getCheckTime() const;
    void setCheckTime(const QString& time);
    void clearCheckTime();

    void setElementTime(const QString& elementId);
    // Invalid when the recorded element is another one.
    QDateTime getElementTime(const QString& elementId) const;

    QString getActiveElementId() const;
    QString getActiveActionType() const;
    bool failedOnce() const;
    // Both save the ticket when there is an active action.
    void setFailedOnce(bool failed);
    bool putOnHold() const;
    void setPutOnHold();

    // The active file, or its copy in the problem-jobs folder when only
    // that exists.
    QString getActualFileName() const;
    // A new dataset over the XMP embedded in the actual file; writable asks
    // for one that can be changed and written back. In a job folder the
    // first ".indd" or ".idml" file by name is taken, or the folder itself.
    // With certification, the file's certification data (KP2Metadata).
    // Never null.
    Metadata* getEmbeddedDataset(bool writable, bool certification) const;

    // Action list.
    IJTAction addAction(const QString& sourceObject, const QString& elementId, const QString& sourceFileName,
                        const QString& type, const QString& priority);
    // Ascending by numeric id; a later action replaces an earlier one of
    // the same number.
    QList<IJTAction> getActionList() const;
    IJTAction getActiveAction();
    IJTAction getActiveAction() const;
    bool isActionListEmpty() const;
    QString getLastActionStatus() const;
    void setLastActionStatus(const QString& status);
    void addActionParameters(const QString& name, const QString& value);
    void removeLastActionIfInvalid();
    int getActiveActionThreadPriority() const;

    // Occurrence list; an empty type means every type.
    void addOccurrence(const OccurrenceFullInfo& occurrence);
    QList<OccurrenceFullInfo> getOccurrenceList(const QString& type) const;
    OccurrenceFullInfo getFirstOccurrence() const;
    // Removes the last occurrence from the document.
    OccurrenceFullInfo takeLastOccurrence() const;
    // The latest by time, the last in the list among equals; without one,
    // a default record with an invalid time.
    OccurrenceFullInfo getMostRecentOccurrence(const QString& type) const;

    // Upgrades a ticket older than version 4 in memory: the job data it kept
    // moves into data and leaves the document. changed tells whether the
    // document changed and wants saving; true when anything moved, as
    // data's flag then says too. Newer tickets are left as they are.
    bool removeObsoleteData(JobTicketData& data, bool& changed);

    SDocument& document() const { return *mDocument; }

    static QString m_sDirTickets;
    static QMutex mLoadSaveMutex;

private:
    // Null, after reporting it, when the ticket has no Master section.
    SElement master(const char* operation) const;
    SElement masterChild(const QString& name, const char* operation, bool create);
    QString masterText(const QString& name, const char* operation) const;
    bool setMasterText(const QString& name, const QString& text, const char* operation);
    SElement actionList() const;
    SElement occurrenceList(const char* operation) const;
    void notifyFamilies() const;

    mutable qint64 mPriority = 0;
    mutable bool mPriorityCached = false;
    quint64 mArrivalStamp = 0;
    bool mArrivalStampCached = false;
    QString mFileBaseName;
    std::unique_ptr<SDocument> mDocument;
};

}  // namespace MXCore
