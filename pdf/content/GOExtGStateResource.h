#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOResource.h"

class GOFunction;
class GOSoftMaskDict;

// An ExtGState dictionary as a resource. It keeps nothing but its
// dictionary: the getters read it and the setters write it. gs applies it
// to a graphic state; the content generator fills new ones through the
// setters. Used by one thread at a time, like its document.
class GOExtGStateResource : public GOResource {
public:
    explicit GOExtGStateResource(const GADict& dict) : GOResource(dict) {}
    ~GOExtGStateResource() override;

    // {object, resource, ExtGState resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the dictionary as strategy maps it, kept by the object
    // factory.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // ExtGStates are never shown to a visitor.
    void Accept(GOVisitor*) override {}
    GADict GetDict() const { return GADict(GetObject()); }

    // The factory's resource of a dictionary; GAExWrongObjectType for an
    // object that is none.
    static GRef<GOExtGStateResource> CreateFromObject(const GAObject& object);
    // The same check; the dictionary replaces the resource's.
    void SetObject(const GAObject& object) override;

    // Applies the entries to state, SMask first, then the others in the
    // dictionary's order, and adds the bit of every parameter written to
    // changed. For the fill, op wins over OP; BG2, UCR2 and TR2 win over BG,
    // UCR and TR. An LC or LJ outside 0 to 2 is skipped. A value the object
    // layer cannot read ends the walk with GOSimpleException 1113000; the
    // entries before it stay applied and their bits set.
    void ApplyTo(GOGraphicState& state, GOParameterSet& changed) const;

    void SetOverprint(bool stroke, bool fill);
    void SetFillOverprint(bool on);
    void SetOverprintMode(int32_t mode);
    void SetSmoothness(double value);
    void SetStrokeAdjustment(bool on);
    void SetAlphaIsShape(bool on);
    void SetTextKnockout(bool on);
    void SetFillAlpha(double alpha);
    void SetStrokeAlpha(double alpha);
    // A function goes into BG (BG2 removed); null writes BG2 Default (BG
    // removed). The same for UCR and TR.
    void SetBlackGeneration(GOFunction* function);
    void SetUndercolorRemoval(GOFunction* function);
    void SetTransferFunction(GOFunction* function);
    // Four functions: an array in TR; four with a null among them, or none:
    // TR2 Default; one: as SetTransferFunction; other lengths: nothing.
    void SetTransferFunctions(const std::vector<GOFunction*>& functions);
    // 0 OFF, 1 Default, 2 ON; other codes write nothing.
    void SetUseBlackPointCompensation(int32_t code);
    // The null object writes the name Default.
    void SetHalftone(const GAObject& halftone);
    void SetHalftonePhase(int32_t x, int32_t y);
    void SetHalftoneOrigin(double x, double y);
    // Compatible is written as Normal.
    void SetBlendMode(const GBuffer& name);
    // Compatible as Normal, later duplicates dropped; none removes BM.
    void SetBlendModes(const GArray<GBuffer>& names);
    // Null writes None.
    void SetSoftMask(GOSoftMaskDict* mask);

    bool GetStrokeOverprint() const;
    // op, else OP, else false.
    bool GetFillOverprint() const;
    // 0 without a number.
    double GetSmoothness() const;
    // 1 without a number.
    double GetFillAlpha() const;
    double GetStrokeAlpha() const;
    // False (the outputs untouched) when HTO is no array.
    bool GetHalftoneOrigin(double& x, double& y) const;

    bool HasStrokeOverprint() const;
    bool HasFillOverprint() const;
    bool HasOverprintMode() const;
    bool HasSmoothness() const;
    bool HasStrokeAdjustment() const;
    bool HasBlackGeneration() const;
    bool HasUseBlackPointCompensation() const;
    bool HasUndercolorRemoval() const;
    bool HasTransfer() const;
    bool HasHalftone() const;
    bool HasHalftonePhase() const;
    bool HasHalftoneOrigin() const;
    bool HasAlphaIsShape() const;
    bool HasTextKnockout() const;
    bool HasFillAlpha() const;
    bool HasStrokeAlpha() const;
    bool HasBlendMode() const;
    bool HasSoftMask() const;

private:
    // Writes a function into first (removing second), or none as second =
    // Default (removing first).
    void PutFunctionPair(const GName& first, const GName& second, GOFunction* function);
    void PutNumber(const GName& key, double value);
    void PutBool(const GName& key, bool value);
    void PutName(const GName& key, const GBuffer& name);
    void ApplyEntry(const GName& key, const GAObject& value, GOGraphicState& state,
                    GOParameterSet& changed) const;
};
