#pragma once

#include <cstdint>
#include <string>

class GBuffer;
class GEncoding;
class GPathName;
class GString;

// Conversions between the library's text and byte types and the standard
// library's strings. Narrow strings hold bytes (UTF-8 unless an encoding is
// named); wide strings hold one code point per element.
class GStdConvert {
public:
    static constexpr uint32_t kIncomplete = 0xFFFFFFFEu;
    static constexpr uint32_t kIllegal = 0xFFFFFFFFu;

    static GBuffer ToGBuffer(const std::string& bytes);
    static std::string ToStdString(const GBuffer& bytes);
    // Malformed sequences become U+FFFD.
    static std::wstring UTF8ToWString(const GBuffer& utf8);
    // The bytes as they are, tagged with encoding.
    static GString ToGString(const std::string& bytes, GEncoding* encoding);
    static void AssignGString(const std::string& bytes, GEncoding* encoding, GString& target);
    static std::string ToStdStringEncoded(const GString& text, GEncoding* encoding);
    static std::wstring ToWString(const GString& text);
    // The text of a string id in the current language, in UTF-8.
    static std::string LocalizedToStdString(int32_t id);
    // The path's native form, in UTF-8.
    static std::string PathToStdString(const GPathName& path);

    // One step of UTF-8 decoding at cursor (which it advances): a code point,
    // kIncomplete when the input ends inside a character, or kIllegal.
    static uint32_t DecodeUTF8(const unsigned char*& cursor, const unsigned char* end);
};
