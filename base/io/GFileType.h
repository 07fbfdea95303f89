#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"

class GLocalizedString;

// One file kind: its name, its file-name extension and its Mac creator and
// type codes, and the number by which other code asks for it.
class GFileType {
public:
    // "????": no code.
    static const GBuffer kNoCode;

    // The name is a string id (nameID >= 0) or, with nameID -1, the text
    // itself. Creator and type must be 4 bytes each (else GSimpleException
    // 40017). The extension is kept as given, without the dot.
    GFileType(int32_t nameID, const GString& name, const GString& extension, const GBuffer& creator,
              const GBuffer& type, int32_t kindID);
    GFileType(const GFileType& other) = default;
    GFileType& operator=(const GFileType& other) = default;

    // The text when the name id is -1, else the id's text in the current
    // language (English when it has none there).
    const GString& GetName() const;
    GLocalizedString GetLocalizedName() const;
    int32_t GetNameID() const { return nameID; }
    const GString& GetExtension() const { return extension; }
    // The codes as 32-bit values, the first byte most significant.
    uint32_t GetCreator() const;
    uint32_t GetType() const;
    const GBuffer& GetCreatorCode() const { return creator; }
    const GBuffer& GetTypeCode() const { return type; }
    // 0 for kinds added on the fly.
    int32_t GetKindID() const { return kindID; }

    // Packs a code first byte first; and back.
    static GBuffer CodeFromValue(uint32_t value);
    static uint32_t ValueOfCode(const GBuffer& code);

    // Equal name ids, names, codes and kind ids, and extensions equal without
    // regard to case.
    bool operator==(const GFileType& other) const;
    bool operator!=(const GFileType& other) const { return !(*this == other); }

private:
    int32_t nameID;
    GString name;
    GString extension;
    GBuffer creator;
    GBuffer type;
    int32_t kindID;
};
