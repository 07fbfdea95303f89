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
    // written; then cause, when given, gets the failed step and the system's
    // text ("write: No space left on device"), or stays as it was when there
    // is none. The flags are passed on unread.
    virtual bool save(const QString& path, int flags, QString* cause = nullptr) = 0;
};

}  // namespace MXCore
