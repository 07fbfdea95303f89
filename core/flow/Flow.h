#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <memory>

#include "core/flow/FlowObject.h"
#include "core/runtime/VandrelExport.h"

class QDomDocument;
class QDomNode;
class QIODevice;

namespace MXCore {

// What UpdateFlowInfo records.
struct VANDREL_EXPORT FlowUpdateInfo {
    bool isCreation = false;
    bool increaseVersion = false;
    QString producedBy;  // nothing is recorded when empty
};

// A flow document: the root "Data" (with the flow's "Id"), one "Header" and
// one "Object" element for each element and connection, each with its
// properties under "Fields". Only the state, the file name, the loads from a
// path, save, updatePath and clone take the flow's lock; every other read or
// edit belongs to one thread at a time.
class VANDREL_EXPORT Flow {
public:
    // The XML declaration and an empty root "Data".
    Flow();
    ~Flow();
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // A new flow with that id and the built-in header; returned even when
    // the header could not be added.
    static Flow* createEmptyFlow(const QString& id);
    // A new loaded flow, or null.
    static Flow* open(const QString& path);
    static Flow* openFromString(const QString& xml);
    // A deep copy with the same state and no file name.
    Flow* clone() const;
    // Adds the built-in header to an empty root; a null object on failure.
    FlowObject createHeader();

    // A load parses into a new document and takes it only on success: a
    // failed load leaves the flow as it was.
    bool load(QIODevice* device);
    bool loadFromString(const QString& xml);
    bool load(const QString& path);
    bool updateFromFile(const QString& path);
    // Through the host's file handler, which logs why a save failed.
    bool save(const QString& path);
    // A new file only, made for its owner alone (0600) and never through a
    // link; never overwrites, and a failed write leaves no file. A failure
    // is logged with the failed step and the system's text.
    bool saveCopy(const QString& path) const;
    QString toXmlString() const;
    // Writes text as UTF-8, whole or not at all: a short write cancels it and
    // the old file stays; a link is written through, a device or pipe
    // written into. A failure is logged as saveCopy's is.
    static bool writeToFile(const QString& path, const QString& text);

    void setFlowState(const QString& state);
    QString getFlowState() const;
    QString getFileName() const;

    FlowObject getHeader();
    FlowObject getHeader() const;
    // The header property, created empty when missing.
    FlowObjectField GetHeaderField(const QString& name);
    QString getId() const;
    void setId(const QString& id);
    // The first "Object" with that "Id" (the header never), or a null object.
    FlowObject getFlowObject(const QString& id);
    FlowObject getFlowObject(const QString& id) const;
    QString getFlowName() const;
    void setFlowName(const QString& name);
    unsigned GetFlowVersion() const;
    void UpdateFlowInfo(const FlowUpdateInfo& info);
    QString getFolderName() const;
    void setFolderName(const QString& name);
    void removeFolderName();
    unsigned getLastObjId() const;
    void setLastObjId(unsigned n);
    QString getMarkerImage() const;
    bool isCustomMarkerImage() const;
    bool areAdvancedSettingsEnabled() const;
    // Any of the time-of-day, day-of-week or day-of-month windows is on.
    bool isAutoManageable() const;

    // Every "Object" child of the root, in document order.
    QList<FlowObject> getFlowObjects() const;
    // The objects whose "Type" is type.
    QList<FlowObject> getFlowObjects(const QString& type) const;
    QList<QString> getFlowObjectIds(const QString& type) const;
    // The connections whose "Sourceobject" (outgoing) or "Destobject"
    // (incoming) is id.
    QList<FlowObject> getOutgoingConnections(const QString& id) const;
    QList<FlowObject> getIncomingConnections(const QString& id) const;
    bool removeOutgoingConnections(const QString& id);
    bool removeIncomingConnections(const QString& id);
    // Appends a deep copy, id unchanged.
    FlowObject createFlowObject(const FlowObject& object);
    // Appends one "Object" given as text, its id allocated from "LastObjId"
    // when it has none or a used one; a null object on failure.
    FlowObject createFromXml(const QString& xml);
    // Removes the object with every connection that starts or ends at it;
    // true also for an unknown id.
    bool removeFlowObject(const QString& id);
    void ClearInstanceSpecificFields();
    // Rewrites every text and attribute value that is oldPath or lies below
    // it; an empty oldPath changes nothing.
    void updatePath(const QString& oldPath, const QString& newPath);
    static void updatePathRecursively(QDomNode& node, const QString& oldPath, const QString& newPath);
    // The flow's folder inside baseDir, created when missing; empty on failure.
    QString getFlowBaseFolder(const QString& baseDir) const;

    // A new flow with this flow's id and name for processing one element: a
    // stripped header, the element, then each incoming connection's source
    // and the connection, then each outgoing connection's destination and the
    // connection, all stripped of what plays no part in processing.
    Flow* createProcessingSubFlow(const QString& elementId) const;

    // The folder of the element with that id; empty for an unknown id.
    QString getFolderPath(const QString& id) const;
    // The mail-receive, submit-hierarchy and folder elements that leave their
    // originals in place, then every FTP-receive element.
    QList<FlowObject> getLeaveOriginalsObjects() const;

    // The "Id" of the first element whose folder holds path; empty when none
    // does or path is empty.
    QString findFolderObjectId(const QString& path) const;

    // The document itself, for the operations that build on it.
    const QDomDocument& document() const { return *mDocument; }

private:
    template <typename Test>
    QList<FlowObject> objectsWhere(Test test) const;
    bool removeConnections(const QString& end, const QString& id);
    bool loadText(QString text, const QString& operation);
    FlowObjectField headerField(const QString& name) const;

    QString mFileName;
    QString mFlowState;
    mutable QMutex mMutex;
    std::unique_ptr<QDomDocument> mDocument;
};

// The lock-password upgrade of a flow text: the first locked header's old
// plain password becomes Base64 of its Latin-1 bytes with LockVersion "2.0".
VANDREL_EXPORT QString MigrateFlowLockPassword(const QString& text);
// The text without the control characters XML cannot hold (all below U+0020
// but TAB, LF and CR).
VANDREL_EXPORT QString StripFlowControlCharacters(const QString& text);

}  // namespace MXCore
