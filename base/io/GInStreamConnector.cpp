#include "base/io/GInStreamConnector.h"

GInStreamConnector::GInStreamConnector(const GArray<GInStream*>& list) : current(0) {
    streams.reserve(static_cast<size_t>(list.GetCount()));
    for (GInStream* stream : list) {
        streams.emplace_back(*stream);
    }
}

GInStreamConnector::GInStreamConnector(std::vector<std::unique_ptr<GInStream>>& adopted) : current(0) {
    streams.reserve(adopted.size());
    for (auto& stream : adopted) {
        streams.emplace_back(std::move(stream));
    }
    adopted.clear();
}

GInStreamConnector::~GInStreamConnector() {
    while (!streams.empty()) {
        streams.pop_back();
    }
}

std::unique_ptr<GInStream> GInStreamConnector::Clone() const {
    std::unique_ptr<GInStreamConnector> clone(new GInStreamConnector());
    clone->current = current;
    clone->streams.reserve(streams.size());
    for (const GMaybeOwned<GInStream>& stream : streams) {
        std::unique_ptr<GInStream> copy(stream->Clone());
        if (!copy) {
            return nullptr;
        }
        clone->streams.emplace_back(std::move(copy));
    }
    return clone;
}

int32_t GInStreamConnector::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    int32_t count = static_cast<int32_t>(streams.size());
    if (current >= count || max < 1) {
        return -1;
    }
    int32_t gathered = 0;
    while (gathered < max) {
        int32_t ask = max - gathered;
        // The first piece lands in out itself; later ones go through scratch.
        int32_t got = streams[current]->Read(gathered == 0 ? out : scratch, ask);
        if (got > 0) {
            if (gathered > 0) {
                out.Append(scratch.GetData(), got);
            }
            gathered += got;
        }
        if (got < ask) {
            if (current + 1 >= count) {
                break;
            }
            ++current;
        }
    }
    if (gathered == 0) {
        EmptyForRead(out);
        return -1;
    }
    return gathered;
}

void GInStreamConnector::Reset() {
    for (GMaybeOwned<GInStream>& stream : streams) {
        stream->Reset();
    }
    current = 0;
}
