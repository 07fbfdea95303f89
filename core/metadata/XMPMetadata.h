#pragma once

#include <QList>
#include <QVariant>
#include <memory>
#include <string>

#include "core/metadata/Metadata.h"

class GXmpMeta;

namespace MXCore {

// What evalXMPPath answers.
enum XMPEvalType : int {
    XMPEvalLeaf = 0,            // bool: exists and is simple
    XMPEvalStruct = 1,          // bool: exists and is a struct
    XMPEvalArray = 2,           // bool: exists and is an array
    XMPEvalArrayItemCount = 3,  // unsigned int: the items of an array
    XMPEvalString = 4,          // QString: a simple value
    XMPEvalNumber = 5,          // double: a simple value read as a number or ratio
    XMPEvalBoolean = 6,         // bool: a simple value, "true", "false", "t" or "f"
    XMPEvalDate = 7,            // QDateTime in UTC
    XMPEvalValid = 8,           // bool: the XMP object can be had
    XMPEvalAltTextArray = 9,    // bool: exists and is an alt-text array
    XMPEvalLocalizedText = 10,  // QString: the item for [generic, specific] language
};

// An XMP file, parsed anew by every operation that reads it. Only reads:
// the file is never written.
class VANDREL_EXPORT XMPMetadata : public Metadata {
public:
    explicit XMPMetadata(const QString& path);
    ~XMPMetadata() override;

    MetadataType getType() const override;
    // The packet as the toolkit writes it; empty when the file does not parse.
    QByteArray getDatasetAsByteArray(QString& errorText) override;
    PrefixMap* createDefaultMap() override;
    // The file opens, reads whole and parses.
    bool isValid() override;
    // The file's prefixed declarations, completed with the built-in table.
    PrefixMap* createDefaultMapPrivate() override;

    // The dataset's XMP as a new object; null with a short error text (and
    // the cause logged) when it cannot be had.
    virtual std::unique_ptr<GXmpMeta> getXMPObject(QString& errorText) const;

    // Gives every built-in prefix (XMP, IPTC, Dublin Core, EXIF, W3C) that
    // the map lacks or maps to empty text its namespace; a null map is left
    // alone.
    static void fillNSMap(PrefixMap* map);
    // The namespace (UTF-8) of the path's prefix, the text before its first
    // ":", from the map or, without one, the default map; empty when it has
    // none. Registers the map's namespaces with the toolkit, and gives the
    // path with each step's and selector's prefix rewritten to the one that
    // the toolkit keeps for its namespace. The caller's map is not changed.
    // Throws GXmpError when the toolkit refuses a registration.
    std::string getSchemaNS(const QString& path, PrefixMap* map, QString& toolkitPath);

    // The syntax check of a location path: steps of a name with an optional
    // prefix, each with at most one selector (a number, last(), a field or
    // qualifier test, and with languageForm also a language test).
    static bool validateXMPLocationPath(const QString& path, bool languageForm);
    // The path's value of the given kind; invalid when it cannot be had.
    // The yes/no kinds answer false for a property that does not qualify.
    // Takes no lock.
    QVariant evalXMPPath(const QString& path, XMPEvalType type, PrefixMap* map, QList<QVariant> arguments);

    // Under the model's lock; false, 0 or a typed null value when the
    // evaluation answers nothing.
    bool hasLeaf(const QString& path, PrefixMap* map);
    bool hasStruct(const QString& path, PrefixMap* map);
    bool hasArray(const QString& path, PrefixMap* map);
    bool hasAltTextArray(const QString& path, PrefixMap* map);
    int getArrayItemCount(const QString& path, PrefixMap* map);
    QVariant getString(const QString& path, PrefixMap* map);
    QVariant getNumber(const QString& path, PrefixMap* map);
    QVariant getBoolean(const QString& path, PrefixMap* map);
    QVariant getDate(const QString& path, PrefixMap* map);
    QVariant getLocalizedText(const QString& path, PrefixMap* map, const QString& genericLanguage,
                              const QString& specificLanguage);
    // The texts of the array's items joined with the separator (an item
    // that is not simple leaves its place empty); empty text for no array.
    QString getConcatArray(const QString& path, const QString& separator);
};

}  // namespace MXCore
