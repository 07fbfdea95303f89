#pragma once

#include <cstdint>

#include "base/platform/PMacPathNameImpBase.h"

class GString;

// The platform rules of path texts that the path value builds on: what is
// absolute, where the root and the last component are, case-insensitive
// hashing. Indices count UTF-16 units of the text.
class PMachOPathNameImp : public PMacPathNameImpBase {
public:
    // Absolute: the text begins with '/'; relative: it is empty or does not.
    bool IsAbsolute() const;
    bool IsRelative() const;
    // This platform knows no second kind of absolute path (drive letters).
    bool IsOtherAbsolute() const { return false; }

    // 1 when the text begins with '/', else 0.
    int32_t GetRootLength() const;
    // No drive or share prefixes here.
    int32_t GetPrefixLength() const { return 0; }
    // Index of the first unit of the last component (0 when the text has no
    // '/'); -1 for an empty text and for one that ends with '/'.
    int32_t GetNameStart() const;

    // The GBuffer hash of the lower-cased UTF-16 text; agrees with IsEqual.
    uint32_t Hash() const;

    // Empty becomes "/", an absolute text stays, one of two or more units
    // beginning with ".." throws GSimpleException 40068; any other gets "/"
    // in front and is normalised.
    void MakeAbsolute();

    void ToNativeString(const GString& in, GString& out) const { ToNative(in, out); }
    void FromNativeString(const GString& in, GString& out) const { FromNative(in, out); }

    // The process's current folder as the system reports it (UTF-8 bytes,
    // unchanged); empty when it cannot be read.
    static GString GetCurrentFolder();

    // Implemented by the path value.
    virtual void SetPath(const GString& text) = 0;
    virtual void ToNative(const GString& in, GString& out) const = 0;
    virtual void FromNative(const GString& in, GString& out) const = 0;

protected:
    constexpr PMachOPathNameImp() = default;
    PMachOPathNameImp(const PMachOPathNameImp&) = default;
    PMachOPathNameImp& operator=(const PMachOPathNameImp&) = default;
    ~PMachOPathNameImp() override;
};
