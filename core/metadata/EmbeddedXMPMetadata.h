#pragma once

#include <QList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>

#include "base/core/GMaybeOwned.h"
#include "core/metadata/XMPMetadata.h"

class GODocument;
class GXmpFile;
class QDateTime;

namespace MXCore {

// What modifyXMPPath sets.
enum XMPModifyType : int {
    XMPModifyString = 0,
    XMPModifyNumber = 1,
    XMPModifyBoolean = 2,
    XMPModifyDate = 3,
    XMPModifyLocalizedText = 4,
    XMPModifyStruct = 5,
    XMPModifyUnorderedArray = 6,
    XMPModifyOrderedArray = 7,
    XMPModifyAlternateArray = 8,
    XMPModifyRemove = 9,
};

// The XMP that a job file carries: a PDF (through the PDF engine), an image
// or any file the toolkit's file handlers read, or a job folder (a valid,
// empty, read-only dataset). The file is read once; every read and change
// works on that one XMP object. A writable model keeps the file open (for a
// PDF, the document, whose own XMP object it edits) until finishWriting puts
// the changed XMP back.
//
// Lock order: the model's lock, then PDFLayerSynchronizer::mutex() around
// every use of the PDF engine, or one side of DualMutex; never both.
class VANDREL_EXPORT EmbeddedXMPMetadata : public XMPMetadata {
public:
    // An empty model; nothing is loaded.
    EmbeddedXMPMetadata();
    EmbeddedXMPMetadata(const QString& path, bool writable);
    // Writes what was changed, as finishWriting does.
    ~EmbeddedXMPMetadata() override;

    bool attachQDomDocument(QDomDocument* document) override;
    QString getPath() const override;
    bool isEmbedded() override;
    bool isWritable() override;
    bool isValid() override;
    // The loaded XMP's own declarations, completed with the built-in table.
    PrefixMap* createDefaultMapPrivate() override;
    // A second handle on the loaded object: changes through it land in the
    // model.
    std::unique_ptr<GXmpMeta> getXMPObject(QString& errorText) const override;

    // Puts the changed XMP into the file and ends the writable state. A
    // toolkit file is replaced whole (a copy in its folder, renamed over
    // it), so a failed write leaves it as it was; a PDF goes through the
    // engine's save with mSaveMode, after the Info dictionary is brought in
    // line with the XMP. False when writing failed; the XMP stays loaded
    // unless it was the document's own (then, with reload, the saved file
    // is read again, read-only). Nothing to write answers true.
    virtual bool finishWriting(bool reload);

    void loadXMP();
    void unloadXMP();
    bool checkIfWritable();
    // Takes the other dataset's XMP instead of the loaded one; only on a
    // writable model.
    bool loadFromXMPMetadata(const XMPMetadata* other);
    // Sets the image data the plug-ins read from the file.
    void updateWithExtractedData(const QString& absolutePath, const QString& format);

    // Setters under the model's lock; each answers modifyXMPPath's answer.
    bool setString(const QString& path, PrefixMap* map, const QString& text);
    bool setNumber(const QString& path, PrefixMap* map, double number, int decimals);
    bool setBoolean(const QString& path, PrefixMap* map, bool value);
    bool setDate(const QString& path, PrefixMap* map, const QDateTime& date);
    bool setLocalizedText(const QString& path, PrefixMap* map, const QString& text,
                          const QString& genericLanguage, const QString& specificLanguage);
    bool setStruct(const QString& path, PrefixMap* map);
    bool setUnorderedArray(const QString& path, PrefixMap* map);
    bool setOrderedArray(const QString& path, PrefixMap* map);
    bool setAlternateArray(const QString& path, PrefixMap* map);
    void removeProperty(const QString& path, PrefixMap* map);

    // One change of the loaded XMP; a bool variant. Arguments are checked
    // before anything changes. A successful change stamps xmp:MetadataDate
    // and xmp:ModifyDate. Takes no lock.
    QVariant modifyXMPPath(const QString& path, XMPModifyType type, PrefixMap* map,
                           QList<QVariant> arguments);

    // Copies the main XMP properties into the open document's Info
    // dictionary (Keywords, Title, Author, Subject, Creator, Producer and
    // the two dates, which name the XMP's instants); the XMP is only read.
    // The first engine exception passes to the caller.
    void syncXMPWithInfoDict(GODocument& document);

protected:
    // The PDF road: the document's own XMP (writable: the document stays
    // open) or a copy of its packet (read-only). False when the file is no
    // PDF or the engine cannot open it (logged), for the toolkit road.
    bool loadXmpFromPdf();
    // The format name of the file ("JPEG", "TIFF", "PNG" or empty).
    QString loadXmpUsingSdk();
    // Lets item n of an indexed path be set: an existing array is filled
    // with placeholders up to item n - 1.
    bool fillArrayUpToIndex(const std::string& ns, const QString& toolkitPath, XMPModifyType type,
                            GXmpMeta& handle);

    // Lets the open document go without saving it, under the PDF-engine
    // lock; an XMP object that was the document's goes with it. Ends the
    // writable state. Nothing when no document is open.
    void releasePDFDocument();

    // Borrowed while it is the open document's own object.
    GMaybeOwned<GXmpMeta> mXMPObject;
    // Open for update while the model is writable through the toolkit.
    std::unique_ptr<GXmpFile> mXMPFiles;
    // Open while the model is writable through the PDF engine; made, used
    // and released under PDFLayerSynchronizer::mutex().
    std::unique_ptr<GODocument> mPDFDocument;
    uint32_t mHandlerFlags = 0;
    QString mFilePath;
    bool mWritable = false;
    // The XMP came through the PDF engine.
    bool mPDFMode = false;
    // The engine's save mode for finishWriting: 0 writes the file anew, 2
    // appends an incremental update.
    int32_t mSaveMode = 0;
    // finishWriting saves the open document only while this holds; without
    // it the document is let go unsaved. A subclass whose data must be
    // complete (signed) before the file may be saved clears it, and sets it
    // only for the save it has prepared, so that neither its failure nor
    // the destructor's finishWriting saves a half-written packet.
    bool mPDFSaveAllowed = true;

private:
    bool writeBack();
    bool writeThroughCopy();
    // finishWriting's PDF road; false when the document was not saved.
    bool writePDF();
};

}  // namespace MXCore
