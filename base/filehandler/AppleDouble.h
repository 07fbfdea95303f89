#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class PMacResourceFork;
class QIODevice;

// AppleDouble companions (format version 2): the file "._" + name beside a
// data file, or under "__MACOSX/" in archives, carrying its Finder info and
// resource fork where only data travels. All integers are big-endian. No
// operation throws.
class AppleDouble {
public:
    static constexpr uint32_t kMagic = 0x00051607;
    static constexpr uint32_t kVersion = 0x00020000;
    static constexpr uint32_t kFinderInfoEntry = 9;
    static constexpr uint32_t kResourceForkEntry = 2;
    static constexpr int kChunk = 8096;

    struct MacFileInfo {
        QString creator;
        QString type;
        QByteArray finderInfo;  // the entry's raw bytes
    };

    static bool isAppleDoubleName(const QString& path);
    // The data file of a companion, or the companion of a data file; empty
    // when the path or its counterpart is missing.
    static QString getCounterpart(const QString& path);
    static bool hasMacMetadata(const QString& path);
    // Writes the companion of dataFile into folder (its own folder when
    // empty); its absolute path, or empty when nothing was written (no data
    // file, or a companion is there already).
    static QString create(const QString& dataFile, const QString& folder = QString());
    // Reads the entry table of a companion: the Finder info into info, the
    // resource fork into fork (wroteFork set then). False, with one logged
    // message, when the header or the table cannot be read.
    static bool getMacFileType(const QString& companion, MacFileInfo* info = nullptr,
                               PMacResourceFork* fork = nullptr, bool* wroteFork = nullptr);
    // The same over an open device (positioned anywhere; read from its start).
    static bool readCompanion(QIODevice& device, MacFileInfo* info, PMacResourceFork* fork, bool* wroteFork);
    // Restores Finder info and resource fork of dataFile from the companion,
    // then deletes the companion (kept only when the fork cannot be opened).
    // True when the Finder info was set.
    static bool apply(const QString& dataFile, const QString& companion, bool* wroteFork = nullptr);
    static QString findArchiveCompanion(const QString& file, const QString& root);
    // Moves what folder/__MACOSX holds to the same places below folder, then
    // removes __MACOSX.
    static void mergeMacOSXFolder(const QString& folder);

    static bool writeUInt16(QIODevice& device, uint16_t value);
    static bool writeUInt32(QIODevice& device, uint32_t value);
    // 16 bytes of (extended) Finder info in the host's order, written
    // big-endian field by field.
    static bool writeFileInfo(QIODevice& device, const uint8_t info[16]);
    static bool writeExtendedFileInfo(QIODevice& device, const uint8_t info[16]);
    // 32 bytes read from a companion to the host's order; shorter arrays stay.
    static void swapFinderInfo(QByteArray& info);
    static void swapBytes(QByteArray& bytes, int first, int second);
    static void swapBytes32(QByteArray& bytes, int position);
    static void swapBytes16(QByteArray& bytes, int position);
    // Up to count bytes as Latin-1 text; true when something was read.
    static bool readString(QIODevice& device, int count, QString& text);
};
