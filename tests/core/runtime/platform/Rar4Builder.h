#pragma once

// Stored (uncompressed) RAR 4 archives built byte by byte, for the tests of
// the extraction: no RAR writer is packaged. Layout: the marker block, the
// archive header, one file header and data per entry, the end block; every
// header carries the low 16 bits of the CRC-32 of its bytes after the CRC.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rar4 {

struct Entry {
    std::string name;
    std::string data;  // the link's target for a link
    enum Kind { File, Folder, Link } kind = File;
    uint16_t extraFlags = 0;  // e.g. 0x04, encrypted
};

inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

inline uint32_t Crc32(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A block from its bytes after the CRC field.
inline std::string Block(const std::string& body) {
    std::string out;
    Put16(out, Crc32(body) & 0xffff);
    return out + body;
}

inline std::string FileHeader(const Entry& entry) {
    const bool folder = entry.kind == Entry::Folder;
    const std::string& data = folder ? std::string() : entry.data;
    std::string body;
    body += '\x74';
    uint16_t flags = 0x8000 | entry.extraFlags | (folder ? 0x00E0 : 0);
    Put16(body, flags);
    Put16(body, 32 + static_cast<uint32_t>(entry.name.size()));
    Put32(body, static_cast<uint32_t>(data.size()));  // packed size
    Put32(body, static_cast<uint32_t>(data.size()));  // unpacked size
    body += '\x03';                                   // made on Unix
    Put32(body, Crc32(data));
    // 2024-05-17 10:20:30 in MS-DOS form.
    Put32(body, (44u << 25) | (5u << 21) | (17u << 16) | (10u << 11) | (20u << 5) | 15u);
    body += static_cast<char>(29);  // version 2.9 to extract
    body += '\x30';                 // stored
    Put16(body, static_cast<uint32_t>(entry.name.size()));
    Put32(body, folder ? 040755 : entry.kind == Entry::Link ? 0120777 : 0100644);
    body += entry.name;
    return Block(body) + data;
}

inline std::string Archive(const std::vector<Entry>& entries, bool withEnd = true) {
    std::string out("Rar!\x1a\x07\x00", 7);
    std::string main;
    main += '\x73';
    Put16(main, 0);
    Put16(main, 13);
    main += std::string(6, '\0');
    out += Block(main);
    for (const Entry& entry : entries) out += FileHeader(entry);
    if (withEnd) {
        std::string end;
        end += '\x7b';
        Put16(end, 0x4000);
        Put16(end, 7);
        out += Block(end);
    }
    return out;
}

}  // namespace rar4
