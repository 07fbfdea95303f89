#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectImp.h"
#include "pdf/objects/GAString.h"

class GAObjectFactory;

// The common base of the in-memory objects: they belong to a document (held
// by a counted reference, so it lives as long as they do) and have no object
// number.
class GAObjectInlineImp : public GAObjectImp {
public:
    explicit GAObjectInlineImp(GAObjectImp* documentObject) : document(documentObject) {}

    bool IsAttached() const override { return true; }
    GAObjectStorage GetStorage() const override { return kGAInline; }
    bool IsIndirect() const override { return false; }
    bool IsDirect() const override { return true; }
    bool IsInline() const override { return true; }
    bool IsCompressed() const override { return false; }
    bool IsCompressedInFile() const override { return false; }
    void SetCompressed(bool) override {}
    int32_t GetObjectNumber() const override { return 0; }
    int32_t GetGenerationNumber() const override { return 0; }
    GADoc GetDoc() const override;
    int32_t GetCreationState() const override { return 0; }

protected:
    // The target document's object factory.
    static GAObjectFactory& FactoryOf(const GADoc& doc);

    GRef<GAObjectImp> document;
};

class GABoolInlineImp final : public GABoolImp, public GAObjectInlineImp {
public:
    GABoolInlineImp(GAObjectImp* doc, bool v) : GAObjectInlineImp(doc), value(v) {}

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

private:
    bool value;
};

class GANumberInlineImp final : public GANumberImp, public GAObjectInlineImp {
public:
    GANumberInlineImp(GAObjectImp* doc, double v) : GAObjectInlineImp(doc), value(v) {}

    double GetValue() const override { return value; }
    int32_t GetInt() const override;
    int64_t GetInt64() const override;
    // Exactly a 32-bit integer (GAScalarValues::NumberIsInt32).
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

private:
    double value;
};

class GANameInlineImp final : public GANameImp, public GAObjectInlineImp {
public:
    GANameInlineImp(GAObjectImp* doc, const GBuffer& b) : GAObjectInlineImp(doc), bytes(b) {}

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

private:
    GBuffer bytes;
};

class GAStringInlineImp final : public GAStringImp, public GAObjectInlineImp {
public:
    GAStringInlineImp(GAObjectImp* doc, const GBuffer& b) : GAObjectInlineImp(doc), bytes(b) {}

    void GetBytes(GBuffer& out) const override { out = bytes; }
    void SetHex(bool h) override { hex = h; }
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

private:
    GBuffer bytes;
    bool hex = false;
};
