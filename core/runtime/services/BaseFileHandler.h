#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "base/filehandler/FileHandler.h"
#include "core/runtime/VandrelExport.h"

class QFileInfo;

namespace MXCore {

// What the untyped document of saveDomElement points to.
enum XmlDocType : int {
    // A QDomNode (a QDomDocument or an element).
    XmlDocQtDomNode = 0,
    // A SavableXmlDocument: the core's own XML document.
    XmlDocCoreDocument = 1,
    // Anything else: the caller has already written the hidden file.
};

// The workflow core's file handler: the framework's handler with the core's
// hidden saves of XML documents, the arrival test of new items, dates and
// the font files of a job. The core reaches it only through GetInstance();
// the host's subclass fills in the five operations left open here.
class VANDREL_EXPORT BaseFileHandler : public Orvanta::FileHandler {
public:
    BaseFileHandler();
    ~BaseFileHandler() override;

    // The process-wide instance, made by the installed service factory.
    static BaseFileHandler* GetInstance();

    // ".~#~." + the process id + ".": two processes never share a hidden
    // name of a save.
    static QString GetProcessSpecificHiddenPrefix();

    // The host's own operations; the library never calls them.
    virtual QString hostPath(const QFileInfo& entry) = 0;
    virtual void hostAction(const QString& path) = 0;
    virtual void hostSecondAction(const QString& path) = 0;
    virtual bool hostQuery(const QString& path) = 0;
    virtual void hostThirdAction(const QString& path) = 0;

    // Every font file below the folder (none for a file): absolute paths,
    // depth first. Links to folders are followed, each folder once.
    virtual QList<QString> getFontFiles(const QString& path);
    // Writes the document under a hidden name of its own beside path (the
    // prefix, a number of this call and "." before the name, made 0600, or
    // with the target's permission bits when it exists) and puts it in the
    // target's place, so that saves of one target from several threads never
    // mix. Every write and the close are checked first; a failed save leaves
    // the target as it was and no hidden file. A target that is a link leads
    // on to the file replaced; a device or pipe is written into. Types other
    // than the two documents take the file that the caller wrote under the
    // prefix and the name.
    virtual bool saveDomElement(void* document, const QString& path, XmlDocType type);
    // While one lives on a thread, it hears why the library's own
    // saveDomElement failed there ("open: Permission denied"), for the
    // caller's own log line; nothing after a success or a failure without a
    // cause, nor from a host's handler that saves its own way. Nests.
    class SaveCause {
    public:
        SaveCause();
        ~SaveCause();
        SaveCause(const SaveCause&) = delete;
        SaveCause& operator=(const SaveCause&) = delete;
        // " (" + the cause + ")", or empty without one.
        QString suffix() const;

    private:
        QString* outer;
        QString cause;
    };
    // Saves the document through GetInstance()'s saveDomElement; without a
    // handler, or when the save fails, logs "Failed save file: " with the
    // path and the cause for operation.
    static bool SaveOrLog(void* document, const QString& path, XmlDocType type, const QString& operation);
    // The item exists, is writable and has not grown or shrunk (for a folder:
    // its total size and number of items) during seconds of waiting.
    virtual bool hasArrived(const QString& path, double seconds);
    // The creation date in local time; now, to the second, when it cannot be
    // read.
    virtual QDateTime getFileCreatedDateTime(const QFileInfo& entry);

    bool ReplaceXmlFileFromHidden(const QFileInfo& hidden, const QFileInfo& target);
    // Sets the dates that are valid; an invalid one stays as it is.
    void setDateTimeInfo(const QString& path, const QDateTime& created, const QDateTime& modified);

    // The framework's assertion and debug reports go to the core's log.
    void LogAssert(const QString& message, const QString& source) override;
    void LogDebug(const QString& message, const QString& source) override;

private:
    bool writeDomNode(void* node, const QFileInfo& hidden, const QString& target);
    void discardHidden(const QFileInfo& hidden);
};

}  // namespace MXCore
