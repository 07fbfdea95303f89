#include "certification/workflow/GpwtDocumentSessionsImp.h"

std::unique_ptr<GpwtDocumentSessions> GpwtMakeManagerSessions(const GADoc&, uint32_t) { return nullptr; }
