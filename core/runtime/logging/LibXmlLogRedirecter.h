#pragma once

struct _xmlError;

namespace MXCore {

// While an object lives, the structured errors of libxml2 on its thread are
// logged as assert reports. Each object puts back, when destroyed, the
// handler it found when made.
class LibXmlLogRedirecter {
public:
    LibXmlLogRedirecter();
    virtual ~LibXmlLogRedirecter();
    LibXmlLogRedirecter(const LibXmlLogRedirecter&) = delete;
    LibXmlLogRedirecter& operator=(const LibXmlLogRedirecter&) = delete;

private:
    void (*savedHandler)(void*, _xmlError*);
    void* savedContext;
};

// The handler: "Libxml error <code>: '<message>' in file '<file>' on line
// <line>", from "logLibXmlOutputStructured".
void logLibXmlOutputStructured(void* context, _xmlError* error);

}  // namespace MXCore
