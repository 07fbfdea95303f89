#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "pdf/objects/GAString.h"

// The file-backed scalars. Their values never change; only a string's
// written form (hex or literal) can be set.

class GABoolNativeImp final : public GABoolImp, public GAObjectNativeImp {
public:
    explicit GABoolNativeImp(bool v) : value(v) {}
    GABoolNativeImp(const GAObjectID& id, bool v) : GAObjectNativeImp(id), value(v) {}

    bool GetValue() const override { return value; }
    GAObjectImp* GetObject() override { return this; }
    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher& hasher) override;
    GAObjectType GetType() const override { return kGABoolType; }
    GABoolImp* AsBool() override { return this; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;
    void AccumulateHash(GAHashContext& context) override;
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering*, const GANativeCipher*) override;

private:
    bool value;
};

class GANumberNativeImp final : public GANumberImp, public GAObjectNativeImp {
public:
    explicit GANumberNativeImp(double v) : value(v) {}
    GANumberNativeImp(const GAObjectID& id, double v) : GAObjectNativeImp(id), value(v) {}

    double GetValue() const override { return value; }
    int32_t GetInt() const override;
    int64_t GetInt64() const override;
    // Within 1e-10 of a 64-bit integer (GAScalarValues::NumberIsNearInt64).
    bool IsInteger() const override;
    GAObjectImp* GetObject() override { return this; }
    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher& hasher) override;
    GAObjectType GetType() const override { return kGANumberType; }
    GANumberImp* AsNumber() override { return this; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;
    void AccumulateHash(GAHashContext& context) override;
    // "\r" before an indirect number, " " before a direct one.
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering*, const GANativeCipher*) override;

private:
    double value;
};

class GANameNativeImp final : public GANameImp, public GAObjectNativeImp {
public:
    explicit GANameNativeImp(const GBuffer& b) : bytes(b) {}
    GANameNativeImp(const GAObjectID& id, const GBuffer& b) : GAObjectNativeImp(id), bytes(b) {}

    void GetBytes(GBuffer& out) const override { out = bytes; }
    bool IsEqual(const GBuffer& other) const override { return bytes == other; }
    GAObjectImp* GetObject() override { return this; }
    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher& hasher) override;
    GAObjectType GetType() const override { return kGANameType; }
    GANameImp* AsName() override { return this; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;
    void AccumulateHash(GAHashContext& context) override;
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering*, const GANativeCipher*) override;

private:
    GBuffer bytes;
};

// Deciphered after loading and enciphered on writing, with the key of the
// enclosing indirect object; a hex string right under Contents, or a
// literal one under Contents of UR3 (of Perms), stays in the clear.
class GAStringNativeImp final : public GAStringImp, public GAObjectNativeImp {
public:
    GAStringNativeImp(const GBuffer& b, bool h) : bytes(b), hex(h) {}
    GAStringNativeImp(const GAObjectID& id, const GBuffer& b) : GAObjectNativeImp(id), bytes(b) {}

    void GetBytes(GBuffer& out) const override { out = bytes; }
    // Marks the string modified, also when the form stays.
    void SetHex(bool h) override;
    bool IsHex() const override { return hex; }
    GAObjectImp* GetObject() override { return this; }
    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher& hasher) override;
    GAObjectType GetType() const override { return kGAStringType; }
    GAStringImp* AsString() override { return this; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;
    void AccumulateHash(GAHashContext& context) override;
    void Decrypt(const GANativeCipher& cipher) override;
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                       const GANativeCipher* cipher) override;

    // Whether a string of this form stays in the clear under the keys now on
    // the key path.
    static bool IsExempt(bool hex);
    // The bytes in the written form (with the leading blank).
    static void Format(const GBuffer& bytes, bool hex, GBuffer& out);

private:
    GBuffer bytes;
    bool hex = false;
};
