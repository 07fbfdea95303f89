#pragma once

#include <QString>
#include <QStringList>

#include "core/runtime/VandrelExport.h"

class QDomDocument;

namespace MXCore {

// The fields of a parsed e-mail, as the host read them from its headers.
struct VANDREL_EXPORT EmailData {
    QString messageId;
    QString subject;
    QString date;
    QString from;
    QString sender;
    QString replyTo;
    QString to;
    QString cc;
    QString body;
};

// Stateless helpers around datasets: the e-mail dataset, the XMP side file
// of a job file and the PDF test.
class VANDREL_EXPORT StaticMetadataManager {
public:
    StaticMetadataManager() = delete;

    // A new e-mail dataset: a root "email" with an element for every field
    // that is present.
    static QDomDocument* createEmailMetadata(const EmailData& data);
    // Writes the job file's XMP packet to "<name>.xmp" in the output folder
    // and answers that file's absolute path; empty when the file has no XMP
    // or the side file cannot be written. With withImageData the image
    // data of the file is set in the packet. Toolkit failures are logged.
    static QString extractXMPPacket(const QString& path, const QString& outputFolder, bool withImageData);
    // Whether the path names an existing file with a PDF header; never
    // throws.
    static bool isPDF(const QString& path);
};

// A decimal number in the C locale, or a ratio "a/b" of two such numbers
// cut at the first "/"; ok tells whether the text read.
VANDREL_EXPORT double parseNumberOrRatio(const QString& text, bool& ok);

// The e-mail addresses in the text, left to right.
VANDREL_EXPORT QStringList extractEmailAddresses(const QString& text);

}  // namespace MXCore
