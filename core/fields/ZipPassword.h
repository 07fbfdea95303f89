#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

enum class ZipCompressionLevel : int16_t { Default = -1, Fast = 2, Normal = 6, Best = 9 };
enum class ZipCompressionMethod : uint16_t { Store = 0, Deflate = 8 };

// The protection of an archive being written: none, a password with
// traditional encryption, or a password with WinZip AES.
class ZipPassword {
public:
    ZipPassword() = default;
    ZipPassword(const QString& password, bool aes) : mPassword(password.toLocal8Bit()), mAes(aes) {}
    explicit ZipPassword(const QString& password) : ZipPassword(password, false) {}

    const std::optional<QByteArray>& password() const { return mPassword; }
    bool aes() const { return mAes; }

private:
    std::optional<QByteArray> mPassword;
    bool mAes = false;
};
