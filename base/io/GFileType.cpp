#include "base/io/GFileType.h"

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GLocalizedString.h"
#include "base/io/GStringFileManager.h"

const GBuffer GFileType::kNoCode("????");

namespace {

GBuffer CheckedCode(const GBuffer& code) {
    if (code.GetLength() != 4) throw GSimpleException(GExceptionCode::kInvalidParameter);
    return code;
}

GString Lowered(const GString& text) {
    GString lower(text);
    lower.ToLower();
    return lower;
}

}  // namespace

GFileType::GFileType(int32_t nameID, const GString& name, const GString& extension, const GBuffer& creator,
                     const GBuffer& type, int32_t kindID)
    : nameID(nameID),
      name(name),
      extension(extension),
      creator(CheckedCode(creator)),
      type(CheckedCode(type)),
      kindID(kindID) {}

const GString& GFileType::GetName() const {
    if (nameID == -1) return name;
    return GStringFileManager::GetString(nameID);
}

GLocalizedString GFileType::GetLocalizedName() const {
    if (nameID == -1) return GLocalizedString(name);
    return GLocalizedString(nameID);
}

uint32_t GFileType::GetCreator() const { return ValueOfCode(creator); }

uint32_t GFileType::GetType() const { return ValueOfCode(type); }

GBuffer GFileType::CodeFromValue(uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return GBuffer(bytes, 4);
}

uint32_t GFileType::ValueOfCode(const GBuffer& code) {
    uint32_t value = 0;
    const int n = code.GetLength() < 4 ? code.GetLength() : 4;
    for (int i = 0; i < n; ++i) value = (value << 8) | static_cast<unsigned char>(code.GetData()[i]);
    return value << (8 * (4 - n));
}

bool GFileType::operator==(const GFileType& other) const {
    return nameID == other.nameID && name == other.name && Lowered(extension) == Lowered(other.extension) &&
           creator == other.creator && type == other.type && kindID == other.kindID;
}
