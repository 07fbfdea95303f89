#pragma once

#include <QMutex>
#include <QString>
#include <memory>

#include "core/runtime/VandrelExport.h"

class SDocument;
class SNode;
class SElement;

namespace MXCore {

struct ProblemJobDetails;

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

    SDocument& document() const { return *mDocument; }

    static QString m_sDirTickets;
    static QMutex mLoadSaveMutex;

private:
    // Null, after reporting it, when the ticket has no Master section.
    SElement master(const char* operation) const;
    SElement masterChild(const QString& name, const char* operation, bool create);
    void notifyFamilies() const;

    qint64 mPriority = 0;
    bool mPriorityCached = false;
    quint64 mArrivalStamp = 0;
    bool mArrivalStampCached = false;
    QString mFileBaseName;
    std::unique_ptr<SDocument> mDocument;
};

}  // namespace MXCore
