#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"

class GOCloneStrategy;
class GOFunction;
class GString;

// A halftone dictionary (types 1 and 5) or stream (types 6, 10 and 16),
// shared through the object factory's cache. A view: every accessor reads
// or writes the PDF object, and the threshold data is never read. Integer
// keys that are missing or no numbers raise the object layer's wrong-type
// error; real, boolean and text keys fall back to 0, false and "".
class GOHalftone : public GRefCount, public GFastAllocatable {
public:
    explicit GOHalftone(const GAObject& object) : object(object) {}
    ~GOHalftone() override;
    GOHalftone(const GOHalftone&) = delete;
    GOHalftone& operator=(const GOHalftone&) = delete;

    const GAObject& GetObject() const { return object; }
    // The object itself, or the stream's dictionary.
    GADict GetDict() const;

    int32_t GetHalftoneType() const;
    void GetHalftoneName(GString& name) const;
    double GetFrequency() const;
    void SetFrequency(double value);
    double GetAngle() const;
    void SetAngle(double value);
    bool GetAccurateScreens() const;
    // True unless SpotFunction is a name (also without one).
    bool IsSpotFunctionObject() const;
    GBuffer GetSpotFunctionName() const;
    void SetSpotFunctionName(const GBuffer& name);
    // GOSimpleException 1122001 when the factory makes no function of it.
    GRef<GOFunction> GetSpotFunction() const;
    void GetSize(int32_t& width, int32_t& height) const;
    // Width2 and Height2 both present.
    bool HasSize2() const;
    void GetSize2(int32_t& width, int32_t& height) const;
    int32_t GetXsquare() const;
    int32_t GetYsquare() const;
    // Null without TransferFunction (or for null); 1122001 when the factory
    // makes no function of it.
    GRef<GOFunction> GetTransferFunction() const;
    // The keys but Type, HalftoneType and HalftoneName, in the dictionary's
    // order.
    void GetColorantNames(GArray<GBuffer>& names) const;
    // Null without such a key.
    GRef<GOHalftone> GetColorantHalftone(const GBuffer& name) const;
    // Null removes the key.
    void SetColorantHalftone(const GBuffer& name, GOHalftone* halftone);
    // The factory's halftone of the copy when strategy copied the object,
    // else this one.
    GOHalftone* Clone(GOCloneStrategy* strategy);

private:
    GAObject object;
};
