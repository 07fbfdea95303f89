#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>

class GAESBlockCipher;
class GHmac;

// WinZip's AES encryption of zip entries: method 99 with the extra record
// 0x9901 naming the real method; per entry a salt, a 2-byte password check,
// the AES-CTR ciphertext (little-endian counter from 1) of the compressed
// data, and the first 10 bytes of its HMAC-SHA-1. Keys come from
// PBKDF2-HMAC-SHA-1 with 1000 iterations.
class WinZipAes {
public:
    static constexpr uint16_t kMethod = 99;
    static constexpr uint16_t kExtraTag = 0x9901;
    static constexpr int kMacSize = 10;
    static constexpr int kCheckSize = 2;

    // What the 0x9901 record says.
    struct Record {
        uint16_t version = 2;  // 1: the CRC is kept; 2: it is 0
        int strength = 3;      // 1, 2, 3: AES-128, -192, -256
        uint16_t method = 0;   // the compression under the encryption
    };
    // The record in an extra field, or false when there is none or it is
    // not whole.
    static bool FindRecord(const QByteArray& extra, Record& record);
    static QByteArray MakeRecord(const Record& record);
    // 8, 12 or 16; 0 for an unknown strength.
    static int SaltSize(int strength);

    WinZipAes();
    ~WinZipAes();
    WinZipAes(const WinZipAes&) = delete;
    WinZipAes& operator=(const WinZipAes&) = delete;

    // Derives the keys; check receives the 2 bytes that a right password
    // gives. False for an unknown strength or a failing derivation.
    bool start(const QByteArray& password, int strength, const uint8_t* salt, uint8_t check[kCheckSize]);
    void encrypt(uint8_t* data, size_t size);
    void decrypt(uint8_t* data, size_t size);
    // The authentication code of all ciphertext so far.
    void finish(uint8_t mac[kMacSize]);

private:
    void applyKeyStream(uint8_t* data, size_t size);

    std::unique_ptr<GAESBlockCipher> mCipher;
    std::unique_ptr<GHmac> mMac;
    uint8_t mCounter[16] = {};
    uint8_t mStream[16] = {};
    size_t mUsed = 16;
};
