#pragma once

#include "core/runtime/VandrelExport.h"

struct _xmlError;

namespace MXCore {

// While any object of a thread lives, the structured errors of libxml2 on
// that thread are logged as assert reports. The first object of a thread
// installs the redirect and keeps the handler it found; the last one to go,
// in whatever order they go, puts that handler back. An object destroyed
// on another thread leaves both threads' handlers as they are.
class VANDREL_EXPORT LibXmlLogRedirecter {
public:
    LibXmlLogRedirecter();
    virtual ~LibXmlLogRedirecter();
    LibXmlLogRedirecter(const LibXmlLogRedirecter&) = delete;
    LibXmlLogRedirecter& operator=(const LibXmlLogRedirecter&) = delete;

private:
    // The state of the thread that made the object.
    const void* madeOn;
};

// The handler: "Libxml error <code>: '<message>' in file '<file>' on line
// <line>", from "logLibXmlOutputStructured".
void logLibXmlOutputStructured(void* context, _xmlError* error);

}  // namespace MXCore
