#pragma once

// The bodies of the fuzz targets over the PDF stream filters, shared with the
// test that replays their seeds. Each answers false when an invariant breaks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/crypto/GAESEnDeCrypt.h"
#include "base/crypto/GRC4EnDeCrypt.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GASCII85Decode.h"
#include "pdf/filters/GASCII85Encode.h"
#include "pdf/filters/GLZWDecode.h"
#include "pdf/filters/GLZWEncode.h"
#include "pdf/filters/GPNGEncode.h"
#include "pdf/filters/GPNGOptiDecode.h"
#include "pdf/filters/GRunLengthDecode.h"
#include "pdf/filters/GRunLengthEncode.h"
#include "pdf/filters/GTIFFPredictor.h"

namespace vandrelfuzz {

constexpr size_t kFilterOutputLimit = 16 << 20;

// Reads a stream to its end with read sizes from pick (all 65536 without);
// checks the read contract; code is the error it ended with (0 for none).
inline bool FilterDrain(GInStream& stream, const uint8_t* pick, size_t picks, std::string& bytes,
                        int32_t& code) {
    GBuffer out;
    code = 0;
    try {
        for (size_t i = 0;; ++i) {
            int32_t max = picks > 0 ? 1 + pick[i % picks] * 37 % 3000 : 65536;
            int32_t got = stream.Read(out, max);
            if (got < 0) {
                if (out.GetLength() != 0) return false;
                break;
            }
            if (got < 1 || got > max || got != out.GetLength()) return false;
            bytes.append(out.GetData(), static_cast<size_t>(got));
            if (bytes.size() > kFilterOutputLimit) return true;
        }
    } catch (const GException& e) {
        code = e.GetCode();
        if (code == 0) return false;
    }
    return true;
}

// Decodes with small and large reads: one outcome, one error code at most
// among allowed, the same bytes when clean. A clean result is encoded by
// encoder (when given) and decoded back to the same bytes.
template <class MakeDecoder, class MakeEncoder>
bool FuzzDecoder(const uint8_t* data, size_t size, MakeDecoder makeDecoder, MakeEncoder makeEncoder,
                 std::initializer_list<int32_t> allowed) {
    GBuffer input(data, static_cast<int>(size));
    std::string small, large;
    int32_t smallCode = 0, largeCode = 0;
    {
        GMemoryInStream source(input);
        std::unique_ptr<GInStream> decoder;
        try {
            decoder = std::unique_ptr<GInStream>(makeDecoder(source));
        } catch (const GException& e) {
            for (int32_t c : allowed)
                if (c == e.GetCode()) return true;
            return false;
        }
        if (!FilterDrain(*decoder, data, size, small, smallCode)) return false;
        decoder->Reset();
        if (!FilterDrain(*decoder, nullptr, 0, large, largeCode)) return false;
    }
    if (smallCode != largeCode) return false;
    if (smallCode != 0) {
        for (int32_t c : allowed)
            if (c == smallCode) return true;
        return false;
    }
    // Output over the limit is cut where a read ended: compare what both have.
    if (small.size() > kFilterOutputLimit || large.size() > kFilterOutputLimit) {
        const size_t common = std::min(small.size(), large.size());
        return small.compare(0, common, large, 0, common) == 0;
    }
    if (small != large) return false;
    GBuffer plain(small.data(), static_cast<int>(small.size()));
    GMemoryInStream plainSource(plain);
    std::unique_ptr<GInStream> encoder(makeEncoder(plainSource));
    if (!encoder) return true;
    std::unique_ptr<GInStream> decoder(makeDecoder(*encoder));
    std::string back;
    int32_t backCode = 0;
    return FilterDrain(*decoder, data, size, back, backCode) && backCode == 0 && back == small;
}

inline bool FuzzASCII85Decode(const uint8_t* data, size_t size) {
    return FuzzDecoder(
        data, size, [](GInStream& s) -> GInStream* { return new GASCII85Decode(s); },
        [](GInStream& s) -> GInStream* { return new GASCII85Encode(s); }, {2452, 2453});
}

// The first byte picks early change.
inline bool FuzzLZWDecode(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    const bool early = data[0] & 1;
    return FuzzDecoder(
        data + 1, size - 1, [early](GInStream& s) -> GInStream* { return new GLZWDecode(s, early); },
        [early](GInStream& s) -> GInStream* { return early ? new GLZWEncode(s) : nullptr; }, {2452});
}

inline bool FuzzRunLengthDecode(const uint8_t* data, size_t size) {
    return FuzzDecoder(
        data, size, [](GInStream& s) -> GInStream* { return new GRunLengthDecode(s); },
        [](GInStream& s) -> GInStream* { return new GRunLengthEncode(s); }, {});
}

// The first four bytes pick Columns, Colors, BitsPerComponent and the
// predictor: TIFF predictor 2 from 200 on, else a PNG encoder.
inline bool FuzzPredictorDecode(const uint8_t* data, size_t size) {
    if (size < 4) return true;
    const int32_t columns = data[0] * 3 - 5;
    const int32_t colors = data[1] % 40 - 2;
    const int32_t bits = data[2] % 20;
    const int type = data[3] % 5;
    if (data[3] >= 200) {
        return FuzzDecoder(
            data + 4, size - 4,
            [=](GInStream& s) -> GInStream* { return new GTIFFPred2Decode(s, columns, colors, bits); },
            [=](GInStream& s) -> GInStream* { return new GTIFFPred2Encode(s, columns, colors, bits); },
            {2452});
    }
    return FuzzDecoder(
        data + 4, size - 4,
        [=](GInStream& s) -> GInStream* { return new GPNGOptiDecode(s, columns, colors, bits); },
        [=](GInStream& s) -> GInStream* {
            switch (type) {
                case 0:
                    return new GPNGNoneEncode(s, columns, colors, bits);
                case 1:
                    return new GPNGSubEncode(s, columns, colors, bits);
                case 2:
                    return new GPNGUpEncode(s, columns, colors, bits);
                case 3:
                    return new GPNGAvgEncode(s, columns, colors, bits);
                default:
                    return new GPNGPaethEncode(s, columns, colors, bits);
            }
        },
        {2452, 2457});
}

// The first byte picks key size, mode and padding; the data is ciphertext.
// What deciphers cleanly enciphers back (with the same vector) to the input.
inline bool FuzzAESDecrypt(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    static const char keyBytes[] = "0123456789abcdefghijklmnopqrstuv";
    const int32_t keyLength = 16 + 8 * (data[0] % 3);
    const int32_t mode = (data[0] >> 2) & 1;
    const bool padding = (data[0] >> 3) & 1;
    GBuffer key(keyBytes, keyLength);
    const uint8_t* cipher = data + 1;
    const size_t cipherSize = size - 1;
    std::string plain;
    int32_t code = 0;
    GBuffer vector;
    {
        GBuffer input(cipher, static_cast<int>(cipherSize));
        GMemoryInStream source(input);
        std::unique_ptr<GAESEnDeCrypt> decoder;
        try {
            decoder.reset(new GAESEnDeCrypt(source, key, GAESEnDeCrypt::kDecrypt, mode, GBuffer(), padding));
        } catch (const GException& e) {
            return e.GetCode() == 2452;
        }
        decoder->GetInitializationVector(vector);
        if (!FilterDrain(*decoder, cipher, cipherSize, plain, code)) return false;
        if (code != 0) return code == 2452 || code == 2453;
    }
    if (mode == GAESEnDeCrypt::kCBC && cipherSize == 0) return plain.empty();
    // A bare vector (or, in ECB, no data) deciphers to nothing even with
    // padding on, where enciphering nothing gives a block of padding.
    if (padding && cipherSize == (mode == GAESEnDeCrypt::kCBC ? 16u : 0u)) return plain.empty();
    GBuffer plainBuffer(plain.data(), static_cast<int>(plain.size()));
    GMemoryInStream plainSource(plainBuffer);
    GAESEnDeCrypt encoder(plainSource, key, GAESEnDeCrypt::kEncrypt, mode, vector, padding);
    std::string again;
    if (!FilterDrain(encoder, nullptr, 0, again, code) || code != 0) return false;
    return again == std::string(reinterpret_cast<const char*>(cipher), cipherSize);
}

// The first byte is the key length; a clone taken half way and a reset both
// deliver what the stream does, and deciphering twice gives the input back.
inline bool FuzzRC4Decrypt(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    const size_t keyLength = 1 + data[0] % 40;
    if (size < 1 + keyLength) return true;
    GBuffer key(data + 1, static_cast<int>(keyLength));
    GBuffer input(data + 1 + keyLength, static_cast<int>(size - 1 - keyLength));
    GMemoryInStream source(input);
    GRC4EnDeCrypt stream(source, key);
    std::string first;
    int32_t code = 0;
    GBuffer out;
    const int32_t half = input.GetLength() / 2;
    if (half > 0 && stream.Read(out, half) != half) return false;
    first.assign(out.GetData(), static_cast<size_t>(half > 0 ? half : 0));
    std::unique_ptr<GInStream> clone(stream.Clone());
    std::string rest, cloneRest;
    if (!FilterDrain(stream, data, size, rest, code) || code != 0) return false;
    if (!FilterDrain(*clone, nullptr, 0, cloneRest, code) || code != 0 || rest != cloneRest) return false;
    stream.Reset();
    std::string whole;
    if (!FilterDrain(stream, nullptr, 0, whole, code) || whole != first + rest) return false;
    GBuffer cipherText(whole.data(), static_cast<int>(whole.size()));
    GMemoryInStream cipherSource(cipherText);
    GRC4EnDeCrypt back(cipherSource, key);
    std::string plain;
    return FilterDrain(back, nullptr, 0, plain, code) &&
           plain == std::string(input.GetData(), static_cast<size_t>(input.GetLength()));
}

}  // namespace vandrelfuzz
