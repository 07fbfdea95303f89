#include "base/io/GInStreamConnector.h"

GInStreamConnector::GInStreamConnector(const GArray<GInStream*>& list, bool own)
    : streams(list), owns(own ? 1 : 0), current(0) {}

GInStreamConnector::GInStreamConnector(std::vector<std::unique_ptr<GInStream>>& adopted)
    : owns(1), current(0) {
    streams.Reserve(static_cast<int32_t>(adopted.size()));
    for (auto& stream : adopted) {
        streams.Append(stream.get());
    }
    for (auto& stream : adopted) {
        stream.release();
    }
    adopted.clear();
}

GInStreamConnector::~GInStreamConnector() {
    if (owns) {
        for (int32_t i = streams.GetCount() - 1; i >= 0; --i) {
            delete streams[i];
        }
    }
}

GInStream* GInStreamConnector::Clone() const {
    auto* clone = new GInStreamConnector();
    clone->owns = 1;
    clone->current = current;
    try {
        clone->streams.Reserve(streams.GetCount());
        for (GInStream* stream : streams) {
            GInStream* copy = stream->Clone();
            if (!copy) {
                delete clone;
                return nullptr;
            }
            clone->streams.Append(copy);
        }
    } catch (...) {
        delete clone;
        throw;
    }
    return clone;
}

int32_t GInStreamConnector::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    int32_t count = streams.GetCount();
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
    for (GInStream* stream : streams) {
        stream->Reset();
    }
    current = 0;
}
