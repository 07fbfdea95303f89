#include "pdf/native/GADocSignals.h"

#include "base/core/GSignal.h"

void GASendDocSignal(int32_t id, const GADoc& doc) {
    // The message holds its own reference while it is sent.
    const GADoc message(doc);
    GSignal<GADoc>::Instance(id)->Send(message);
}
