#include "core/fields/ZipTraditionalCipher.h"

#include <zlib.h>

namespace {

uint32_t Crc32Byte(uint32_t crc, uint8_t byte) {
    static const z_crc_t* const table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

ZipTraditionalCipher::ZipTraditionalCipher(const char* password, size_t length)
    : mKeys{0x12345678u, 0x23456789u, 0x34567890u} {
    for (size_t i = 0; i < length; ++i) update(static_cast<uint8_t>(password[i]));
}

void ZipTraditionalCipher::update(uint8_t plain) {
    mKeys[0] = Crc32Byte(mKeys[0], plain);
    mKeys[1] = (mKeys[1] + (mKeys[0] & 0xFF)) * 134775813u + 1;
    mKeys[2] = Crc32Byte(mKeys[2], uint8_t(mKeys[1] >> 24));
}

uint8_t ZipTraditionalCipher::streamByte() const {
    const uint32_t temp = (mKeys[2] | 2) & 0xFFFF;
    return uint8_t((temp * (temp ^ 1)) >> 8);
}

void ZipTraditionalCipher::encrypt(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t plain = data[i];
        data[i] = plain ^ streamByte();
        update(plain);
    }
}

void ZipTraditionalCipher::decrypt(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        data[i] ^= streamByte();
        update(data[i]);
    }
}

void ZipTraditionalCipher::makeHeader(uint8_t header[kHeaderSize], const uint8_t random[kHeaderSize - 1],
                                      uint8_t check) {
    for (int i = 0; i < kHeaderSize - 1; ++i) header[i] = random[i];
    header[kHeaderSize - 1] = check;
    encrypt(header, kHeaderSize);
}

uint8_t ZipTraditionalCipher::openHeader(uint8_t header[kHeaderSize]) {
    decrypt(header, kHeaderSize);
    return header[kHeaderSize - 1];
}
