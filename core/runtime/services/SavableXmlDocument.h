#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// What the core file handler needs of the core's own XML document: writing
// its serialised content (UTF-8) to a file, created or emptied. The XML
// document model implements it; saveDomElement takes a pointer to one with
// XmlDocCoreDocument.
class VANDREL_EXPORT SavableXmlDocument {
public:
    virtual ~SavableXmlDocument();
    // False when there is no document to write or the file cannot be
    // written. The flags are passed on unread.
    virtual bool save(const QString& path, int flags) = 0;
};

}  // namespace MXCore
