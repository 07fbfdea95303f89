#pragma once

#include <cstddef>
#include <cstdint>

// The traditional (PKWARE) encryption of zip entries: three keys stirred by
// each plain byte through the CRC-32 table, and a 12-byte header before the
// data whose last byte checks the password.
class ZipTraditionalCipher {
public:
    static constexpr int kHeaderSize = 12;

    explicit ZipTraditionalCipher(const char* password, size_t length);
    void encrypt(uint8_t* data, size_t size);
    void decrypt(uint8_t* data, size_t size);
    // Fills and encrypts a header whose check byte is the given one.
    void makeHeader(uint8_t header[kHeaderSize], const uint8_t random[kHeaderSize - 1], uint8_t check);
    // Decrypts a header; its check byte.
    uint8_t openHeader(uint8_t header[kHeaderSize]);

private:
    void update(uint8_t plain);
    uint8_t streamByte() const;

    uint32_t mKeys[3];
};
