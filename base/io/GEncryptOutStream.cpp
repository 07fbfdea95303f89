#include "base/io/GEncryptOutStream.h"

GEncryptOutStream::GEncryptOutStream(GOutStream& s) : sink(&s), owned(false) {}

GEncryptOutStream::GEncryptOutStream(GOutStream* adopted) : sink(adopted), owned(true) {}

GEncryptOutStream::~GEncryptOutStream() {
    if (owned) {
        delete sink;
    }
}

int32_t GEncryptOutStream::Write(const GBuffer& data) {
    int32_t n = data.GetLength();
    copy.Assign(data.GetData(), n);
    if (n > 0) {
        auto* p = reinterpret_cast<uint8_t*>(copy.GetWritableData());
        for (int32_t i = 0; i < n; ++i) {
            p[i] = GScramble::Scramble(p[i]);
        }
    }
    return sink->Write(copy);
}
