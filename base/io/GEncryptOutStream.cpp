#include "base/io/GEncryptOutStream.h"

GEncryptOutStream::GEncryptOutStream(GOutStream& s) : sink(s) {}

GEncryptOutStream::GEncryptOutStream(std::unique_ptr<GOutStream> adopted) : sink(std::move(adopted)) {}

GEncryptOutStream::~GEncryptOutStream() = default;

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
