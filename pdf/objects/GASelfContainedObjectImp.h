#pragma once

#include "base/core/GRef.h"
#include "pdf/objects/GAObjectImp.h"

// The storage answers of an object that is neither in memory nor in a file
// of its own choosing: direct, without a number, copied and converted as
// itself. The built-in null and stand-ins of tests build on it.
class GASelfContainedObjectImp : public GAObjectImp {
public:
    GRef<GAObjectImp> Clone(GACloneStrategy&, const GADoc&) override { return GRef<GAObjectImp>(this); }
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage, const GADoc&, GAConversionMap&) override {
        return GRef<GAObjectImp>(this);
    }
    bool IsAttached() const override { return true; }
    GAObjectStorage GetStorage() const override { return kGADirect; }
    bool IsIndirect() const override { return false; }
    bool IsDirect() const override { return true; }
    bool IsInline() const override { return false; }
    bool IsCompressed() const override { return false; }
    bool IsCompressedInFile() const override { return false; }
    void SetCompressed(bool) override {}
    int32_t GetObjectNumber() const override { return 0; }
    int32_t GetGenerationNumber() const override { return 0; }
    int32_t GetCreationState() const override { return 0; }
};
