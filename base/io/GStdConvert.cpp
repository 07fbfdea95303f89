#include "base/io/GStdConvert.h"

#include <stdexcept>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"

namespace {

std::wstring DecodeAll(const GBuffer& utf8) {
    std::wstring out;
    out.reserve(static_cast<size_t>(utf8.GetLength()));
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.GetData());
    const unsigned char* end = p + utf8.GetLength();
    while (p < end) {
        uint32_t c = GStdConvert::DecodeUTF8(p, end);
        out.push_back(c >= GStdConvert::kIncomplete ? L'\uFFFD' : static_cast<wchar_t>(c));
    }
    return out;
}

}  // namespace

uint32_t GStdConvert::DecodeUTF8(const unsigned char*& cursor, const unsigned char* end) {
    if (cursor >= end) {
        return kIncomplete;
    }
    const unsigned char* afterLead = cursor + 1;
    uint32_t lead = *cursor++;
    if (lead < 0x80) {
        return lead;
    }
    int more;
    uint32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
    } else {
        return kIllegal;
    }
    for (int i = 0; i < more; ++i) {
        if (cursor >= end) {
            return kIncomplete;
        }
        uint32_t c = *cursor++;
        if ((c & 0xC0) != 0x80) {
            return kIllegal;
        }
        value = (value << 6) | (c & 0x3F);
    }
    static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF || value < kSmallest[more]) {
        cursor = afterLead;
        return kIllegal;
    }
    return value;
}

GBuffer GStdConvert::ToGBuffer(const std::string& bytes) {
    if (bytes.size() > static_cast<size_t>(GBuffer::kMaxLength)) {
        throw std::length_error("GStdConvert::ToGBuffer");
    }
    return GBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

std::string GStdConvert::ToStdString(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

std::wstring GStdConvert::UTF8ToWString(const GBuffer& utf8) { return DecodeAll(utf8); }

GString GStdConvert::ToGString(const std::string& bytes, GEncoding* encoding) {
    GString text;
    AssignGString(bytes, encoding, text);
    return text;
}

void GStdConvert::AssignGString(const std::string& bytes, GEncoding* encoding, GString& target) {
    target.Assign(ToGBuffer(bytes), encoding, true);
}

std::string GStdConvert::ToStdStringEncoded(const GString& text, GEncoding* encoding) {
    return ToStdString(text.ToBuffer(encoding));
}

std::wstring GStdConvert::ToWString(const GString& text) {
    GBuffer utf8;
    text.ConvertTo(utf8, GEncoding::GetUTF8());
    return DecodeAll(utf8);
}

std::string GStdConvert::LocalizedToStdString(int32_t id) {
    GBuffer utf8;
    GStringFileManager::GetString(id).ConvertTo(utf8, GEncoding::GetUTF8());
    return ToStdString(utf8);
}

std::string GStdConvert::PathToStdString(const GPathName& path) {
    GBuffer utf8;
    path.GetNativePath().ConvertTo(utf8, GEncoding::GetUTF8());
    return ToStdString(utf8);
}
