#include "pdf/interactive/GOAnnotLink.h"

GOAnnotLink::GOAnnotLink(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Link"), rect, doc) {}

GOAnnotLink::~GOAnnotLink() = default;
