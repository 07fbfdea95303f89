#include "certification/sessions/GpwPDFFileElement.h"

#include <algorithm>
#include <cstring>

#include "base/io/GFileInStream.h"
#include "base/io/GHexDecode.h"
#include "pdf/file/GAPDFFile.h"

namespace {

constexpr int32_t kChunk = 4096;

bool IsSeparator(uint8_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

bool IsKeywordDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }

bool IsStampBlank(uint8_t c) { return c == 8 || c == 9 || c == 10 || c == 11 || c == 13 || c == 32; }

// The first place where keyword stands as a keyword of the token: at its end
// or before a delimiter.
size_t FindKeyword(const std::string& token, const char* keyword) {
    const size_t length = std::strlen(keyword);
    for (size_t at = token.find(keyword); at != std::string::npos; at = token.find(keyword, at + 1)) {
        const size_t after = at + length;
        if (after == token.size() || IsKeywordDelimiter(token[after])) return at;
    }
    return std::string::npos;
}

// The bytes at offset, up to count; the file's position is put back.
std::string ReadAt(GAPDFFile& file, int64_t offset, int32_t count) {
    const int64_t kept = file.GetPosition();
    file.SetPosition(offset);
    GBuffer bytes;
    const int32_t got = file.Read(bytes, count);
    file.SetPosition(kept);
    return got > 0 ? std::string(bytes.GetData(), static_cast<size_t>(got)) : std::string();
}

// The bytes at offset as the file holds them on disk now, read past the
// document's read-ahead: another writer may have changed them since they
// were read through it. Without an open file there is only the file object.
std::string ReadOnDisk(GAPDFFile& file, int64_t offset, int32_t count) {
    GSharedFileHolder* holder = file.GetFile();
    if (holder == nullptr) return ReadAt(file, offset, count);
    GFileInStream disk(holder);
    if (disk.Skip(offset) != offset) return std::string();
    GBuffer bytes;
    const int32_t got = disk.Read(bytes, count);
    return got > 0 ? std::string(bytes.GetData(), static_cast<size_t>(got)) : std::string();
}

bool WriteAt(GAPDFFile& file, int64_t offset, const std::string& text) {
    const int64_t kept = file.GetPosition();
    file.SetPosition(offset);
    const int32_t wrote = file.Write(GBuffer(text.data(), static_cast<int>(text.size())));
    file.SetPosition(kept);
    return wrote == static_cast<int32_t>(text.size());
}

std::string Digits(int32_t count) {
    std::string out;
    for (int32_t i = 0; i < count; ++i) out += static_cast<char>('0' + i % 10);
    return out;
}

}  // namespace

GpwPDFFileElement::GpwPDFFileElement(GAPDFFile& file, int64_t offset)
    : file(file), startOffset(offset), currentOffset(offset) {
    file.SetPosition(offset);
}

GpwPDFFileElement::~GpwPDFFileElement() = default;

bool GpwPDFFileElement::Fill() {
    bufferOffset = currentOffset;
    file.SetPosition(currentOffset);
    if (file.Read(buffer, kChunk) < 1) {
        buffer.SetLength(0);
        cursor = -1;
        return false;
    }
    cursor = 0;
    return true;
}

bool GpwPDFFileElement::ReadChar(uint8_t& byte) {
    if (cursor < 0 || cursor >= buffer.GetLength()) {
        if (!Fill()) return false;
    }
    byte = static_cast<uint8_t>(buffer.GetData()[cursor]);
    ++cursor;
    ++currentOffset;
    return true;
}

int64_t GpwPDFFileElement::NextToken(std::string& token, bool& lineEnd) {
    token.clear();
    lineEnd = false;
    int64_t offset = -1;
    if (hasPending) {
        token.swap(pendingToken);
        pendingToken.clear();
        offset = pendingOffset;
        lineEnd = pendingLineEnd;
        hasPending = false;
    } else {
        uint8_t byte = ' ';
        bool more = true;
        while (IsSeparator(byte)) {
            more = ReadChar(byte);
            if (!more) return -1;
        }
        offset = currentOffset - 1;
        for (;;) {
            if (token.size() < static_cast<size_t>(kMaxTokenBytes)) token += static_cast<char>(byte);
            if (!ReadChar(byte)) break;
            if (IsSeparator(byte)) {
                lineEnd = byte == 10 || byte == 13;
                break;
            }
        }
    }
    const size_t stamp = FindKeyword(token, "/Stamp");
    const size_t prev = FindKeyword(token, "/Prev");
    const size_t at = std::min(stamp, prev);
    if (at == std::string::npos) return offset;
    const size_t keyword = at == stamp ? 6 : 5;
    const size_t cut = at == 0 ? keyword : at;
    if (cut < token.size()) {
        pendingToken = token.substr(cut);
        pendingOffset = offset + static_cast<int64_t>(cut);
        pendingLineEnd = lineEnd;
        hasPending = true;
        token.resize(cut);
        lineEnd = false;
    }
    return offset;
}

GpwPDFFileSession::GpwPDFFileSession(GAPDFFile& file, int64_t offset) : GpwPDFFileElement(file, offset) {
    std::string token;
    bool lineEnd = false;
    for (;;) {
        const int64_t at = NextToken(token, lineEnd);
        if (at < 0) break;
        if (token == "/Stamp") {
            GBuffer value;
            const int64_t where = ReadStampValue(at + 6, value);
            if (where > 0) {
                stampOffset = where;
                stamp = value;
                found = true;
                written = ReadAt(file, stampOffset, stampLength);
            }
            break;
        }
        if (token.compare(0, 5, "%%EOF") == 0) break;
    }
}

int64_t GpwPDFFileSession::ReadStampValue(int64_t position, GBuffer& value) {
    const std::string window = ReadAt(file, position, kStampWindow);
    size_t k = 0;
    while (k < window.size() && IsStampBlank(static_cast<uint8_t>(window[k]))) ++k;
    if (k == window.size()) return -1;
    value.SetLength(0);
    std::string out;
    if (window[k] == '(') {
        int32_t depth = 1;
        size_t i = k + 1;
        bool closed = false;
        while (i < window.size() && !closed) {
            const char c = window[i++];
            if (c == '\r') {
                if (i < window.size() && window[i] == '\n') ++i;
                out += '\n';
            } else if (c == '\n') {
                out += '\n';
            } else if (c == '(') {
                ++depth;
                out += c;
            } else if (c == ')') {
                if (--depth == 0) {
                    closed = true;
                } else {
                    out += c;
                }
            } else if (c == '\\') {
                if (i >= window.size()) return -1;
                const char e = window[i++];
                switch (e) {
                    case '\n':
                        break;
                    case '\r':
                        if (i < window.size() && window[i] == '\n') ++i;
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    default:
                        if (e >= '0' && e <= '7') {
                            int32_t code = e - '0';
                            for (int32_t n = 1;
                                 n < 3 && i < window.size() && window[i] >= '0' && window[i] <= '7'; ++n)
                                code = code * 8 + (window[i++] - '0');
                            out += static_cast<char>(code & 0xFF);
                        } else {
                            // "(", ")", "\" and any other byte stand for
                            // themselves.
                            out += e;
                        }
                        break;
                }
            } else {
                out += c;
            }
        }
        if (!closed) return -1;
        stampLength = static_cast<int32_t>(i - k);
        hexadecimal = false;
        value.Append(out.data(), static_cast<int>(out.size()));
    } else if (window[k] == '<') {
        const size_t close = window.find('>', k);
        if (close == std::string::npos) return -1;
        stampLength = static_cast<int32_t>(close - k + 1);
        // The decoder ends at ">" and raises 2452 for other bytes.
        GHexDecode::DecodeBuffer(GBuffer(window.data() + k + 1, static_cast<int>(close - k)), value);
    }
    return position + static_cast<int64_t>(k);
}

bool GpwPDFFileSession::GetStamp(GBuffer& value) const {
    value = found ? stamp : GBuffer();
    return found;
}

bool GpwPDFFileSession::Patch(const std::string& text) {
    if (!found || text.size() > static_cast<size_t>(stampLength)) return false;
    if (ReadOnDisk(file, stampOffset, stampLength) != written) return false;
    if (!WriteAt(file, stampOffset, text)) return false;
    written.replace(0, text.size(), text);
    return true;
}

bool GpwPDFFileSession::WriteStampPlaceholder(int32_t length) {
    if (!found) return false;
    std::string text;
    // Built by appending: GCC 12 misreads a literal plus a temporary as an
    // overlapping copy at -O3.
    if (stampLength >= length && length >= 2) {
        text.append(1, '<').append(Digits(length - 2)).append(1, '>');
    } else if (!hexadecimal) {
        const int32_t digits = length < 4 ? 0 : std::max(1, (length - 2) / 2);
        if (length < 4 || digits + 2 > stampLength) return false;
        text.append(1, '(').append(Digits(digits)).append(1, ')');
    } else {
        return false;
    }
    text.append(static_cast<size_t>(stampLength) - text.size(), ' ');
    return Patch(text);
}

bool GpwPDFFileSession::WriteStamp(const GBuffer& value) {
    const std::string bytes(value.GetData(), static_cast<size_t>(value.GetLength()));
    if (2 + 2 * static_cast<int64_t>(bytes.size()) <= stampLength) {
        static const char kHex[] = "0123456789abcdef";
        std::string text = "<";
        for (unsigned char c : bytes) {
            text += kHex[c >> 4];
            text += kHex[c & 15];
        }
        text += '>';
        return Patch(text);
    }
    // CR and LF are escaped: the reader turns a bare one into LF.
    std::string escaped;
    for (char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r') {
            escaped += "\\015";
        } else if (c == '\n') {
            escaped += "\\012";
        } else {
            escaped += c;
        }
    }
    if (escaped.size() + 2 > static_cast<size_t>(stampLength)) return false;
    std::string text;
    text.append(1, '(').append(escaped).append(1, ')');
    text.append(static_cast<size_t>(stampLength) - text.size(), ' ');
    return Patch(text);
}

GpwPDFFileDigSig::GpwPDFFileDigSig(GAPDFFile& file, int64_t offset) : GpwPDFFileElement(file, offset) {
    const std::string bytes = ReadAt(file, offset, kSearchBytes);
    static const std::string kKey = "/ByteRange";
    for (size_t key = bytes.find(kKey); key != std::string::npos; key = bytes.find(kKey, key + 1)) {
        size_t at = key + kKey.size();
        while (at < bytes.size() && IsSeparator(static_cast<uint8_t>(bytes[at]))) ++at;
        // "/ByteRangeX" is another name; "/ByteRange 12 0 R" an indirect
        // value, which is no match.
        if (at >= bytes.size() || bytes[at] != '[') continue;
        const size_t close = bytes.find(']', at);
        byteRangeStart = offset + static_cast<int64_t>(at);
        if (close != std::string::npos) {
            byteRangeEnd = offset + static_cast<int64_t>(close);
            array = bytes.substr(at, close - at + 1);
        }
        break;
    }
}

bool GpwPDFFileDigSig::WriteByteRange(const std::string& text) {
    if (byteRangeStart < 0 || byteRangeEnd < 0 || text.size() > array.size()) return false;
    if (ReadOnDisk(file, byteRangeStart, static_cast<int32_t>(array.size())) != array) return false;
    std::string padded = text;
    padded.append(array.size() - text.size(), ' ');
    if (!WriteAt(file, byteRangeStart, padded)) return false;
    array = padded;
    return true;
}
