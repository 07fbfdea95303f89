#pragma once

#include <QList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>

#include "core/metadata/XMPMetadata.h"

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

// The XMP that a job file carries: an image or any file the toolkit's file
// handlers read, or a job folder (a valid, empty, read-only dataset). The
// file is read once; every read and change works on that one XMP object.
// A writable model keeps the file open until finishWriting puts the changed
// XMP back.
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

    // Puts the changed XMP into the file and ends the writable state. The
    // file is replaced whole (a copy in its folder, renamed over it), so a
    // failed write leaves it as it was. False when writing failed; the XMP
    // stays loaded either way. Nothing to write answers true.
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

protected:
    // The format name of the file ("JPEG", "TIFF", "PNG" or empty).
    QString loadXmpUsingSdk();
    // Lets item n of an indexed path be set: an existing array is filled
    // with placeholders up to item n - 1.
    bool fillArrayUpToIndex(const std::string& ns, const QString& toolkitPath, XMPModifyType type,
                            GXmpMeta& handle);

    std::unique_ptr<GXmpMeta> mXMPObject;
    // Open for update while the model is writable.
    std::unique_ptr<GXmpFile> mXMPFiles;
    uint32_t mHandlerFlags = 0;
    QString mFilePath;
    bool mWritable = false;

private:
    bool writeBack();
    bool writeThroughCopy();
};

}  // namespace MXCore
