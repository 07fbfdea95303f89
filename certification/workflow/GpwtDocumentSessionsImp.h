#pragma once

#include <cstdint>
#include <memory>

#include "certification/workflow/GpwtProvenateDocumentTool.h"

// The sessions of a document as its session manager keeps them: a new
// manager for the document with the mode.
std::unique_ptr<GpwtDocumentSessions> GpwtMakeManagerSessions(const GADoc& doc, uint32_t mode);
