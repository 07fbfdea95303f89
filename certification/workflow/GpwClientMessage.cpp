#include "certification/workflow/GpwClientMessage.h"

GpwClientMessage::~GpwClientMessage() = default;

GpwClientListener::~GpwClientListener() = default;
