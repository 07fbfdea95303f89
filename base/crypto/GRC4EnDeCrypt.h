#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Enciphers or deciphers its source with RC4 (its own inverse): the bytes of
// every read come out XORed with the key stream, which advances by exactly
// the bytes delivered. Reset starts source and key stream over; a clone
// continues at the same point of both. An empty key throws GSimpleException
// 40017. The cipher is GRC4; the key copy and the cipher state are cleared
// when freed.
class GRC4EnDeCrypt : public GInStream {
public:
    GRC4EnDeCrypt(GInStream& source, const GBuffer& key);
    GRC4EnDeCrypt(std::unique_ptr<GInStream> adopted, const GBuffer& key);
    ~GRC4EnDeCrypt() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // The module's counted start and stop: they start and stop the base library.
    static bool ModuleInit();
    static void ModuleTerm();

private:
    struct State;
    GRC4EnDeCrypt(const GRC4EnDeCrypt& other, std::unique_ptr<GInStream> sourceClone);
    void Init(const GBuffer& key);

    GMaybeOwned<GInStream> source;
    std::unique_ptr<State> state;
};
