#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "pdf/objects/GAObject.h"
#include "pdf/resources/GOResource.h"

class GADoc;
class GOColor;
class GOColorValue;
class GOFunction;
class GOImageChainingFilter;
class GString;

// A colour-space resource over its PDF object: a name (DeviceRGB, Pattern,
// ...) or an array whose first element names the family. Spaces whose own
// class is not built yet answer this base's behaviour.
class GOColorSpaceResource : public GOResource {
public:
    // The family codes; compared as whole values.
    enum Family : int32_t {
        kUnknownFamily = 0,
        kIndexed = 0x10,
        kSeparation = 0x20,
        kDeviceN = 0x40,
        kDeviceRGB = 0x201,
        kDeviceCMYK = 0x202,
        kDeviceGray = 0x208,
        kCalRGB = 0x401,
        kLab = 0x404,
        kCalGray = 0x408,
        kICCBased = 0x480,
        kShadingPattern = 0x800,
        kColoredTilingPattern = 0x1000,
        kUncoloredTilingPattern = 0x2000,
        kTilingBaseSpace = 0x4000,
        kPatternFamily = 0x8000,
    };

    explicit GOColorSpaceResource(const GAObject& object) : GOResource(object) {}
    ~GOColorSpaceResource() override;

    // {object, resource, colour-space resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // By the family name (an array's first element); 0 for a name no
    // family has.
    virtual int32_t GetFamily() const;
    // The family name: the first element of the defining array, or the
    // name itself; 1112000 (name emptied) when it cannot be read.
    virtual void GetFamilyName(GBuffer& name) const;

    // True for every family but the pattern spaces.
    virtual bool IsUniform() const;
    // The space one level below, and the space of fully resolved colours
    // (this space here); not counted.
    virtual GOColorSpaceResource* GetBaseSpace() { return this; }
    virtual GOColorSpaceResource* GetResolvedSpace() { return this; }

    // Clamps a value of this space's kind into its range (nothing here).
    virtual void NormalizeValue(GOColorValue& value) const;
    // The value as this space takes it: the same value when its kind fits,
    // a re-typed one, or null (the value dropped). Here any value stays.
    virtual std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const;
    // The space's initial colour; null where this base does not know it.
    virtual std::unique_ptr<GOColorValue> CreateDefaultValue() const;
    // The same object, or the same family over equal PDF objects.
    virtual bool IsEqual(const GOColorSpaceResource& other) const;
    // Spaces giving the same colours; IsEqual here.
    virtual bool IsEquivalent(const GOColorSpaceResource& other) const;

    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's colour-space operation.
    void Accept(GOVisitor* visitor) override;
    // The factory's colour space of object; not counted.
    GOResource* ResourceForObject(const GAObject& object) override;

    // The family code of a family name; 0 for none.
    static int32_t FamilyOfName(const GBuffer& name);
    // The name a family of a fixed name writes ("DeviceGray", ...,
    // "ShadingPattern", ..., "EmptyPattern"); null for the families named by
    // their defining array.
    static const char* FixedFamilyName(int32_t family);

    // Questions about spaces that several callers share (defined with the
    // colour spaces, pdf/color/GOColorSpaceUtilities.cpp). Spaces are not
    // kept. The tests answer false and the makers null where a precondition
    // fails; object-layer, function and factory failures pass out.
    // Separation and DeviceN are the special spaces; colorant names are
    // compared as bytes.
    enum ColorantClass : int32_t {
        kColorantNone = 1,
        kColorantAll = 2,
        kColorantProcess = 4,
        kColorantSpot = 8
    };
    static int32_t ClassifyColorant(const GBuffer& name);
    // The OR of the classes of a special space's colorants.
    static int32_t GetColorantClasses(GOColorSpaceResource& space);
    static bool IsSpotSeparation(GOColorSpaceResource& space);
    // Some colorant is none of All, None, Cyan, Magenta, Yellow and Black.
    static bool HasSpotColorants(GOColorSpaceResource& space);
    // Replace names by those colorants (the spot ones; the four process
    // ones), in their order; true when any.
    static bool GetSpotColorants(GOColorSpaceResource& space, GArray<GBuffer>& names);
    static bool GetProcessColorants(GOColorSpaceResource& space, GArray<GBuffer>& names);
    static bool HasNoneColorant(GOColorSpaceResource& space);
    // True also for no colorants.
    static bool IsAllOrNoneOnly(GOColorSpaceResource& space);
    static bool IsProcessOnly(GOColorSpaceResource& space);
    // Appends the colorants other than None; the second form appends with
    // each the component of the same index of value, or 0 without value.
    static void GetPrintingColorants(GOColorSpaceResource& space, GArray<GBuffer>& names);
    static void GetPrintingColorants(GOColorSpaceResource& space, const GOColorValue* value,
                                     GArray<GBuffer>& names, GArray<double>& tints);
    static bool IsNChannelSpace(GOColorSpaceResource& space);

    static bool IsGrayColorSpace(GOColorSpaceResource& space);
    static bool IsAdditiveSpace(GOColorSpaceResource& space);
    // Below Indexed and pattern spaces to the first space of another
    // family; not counted, null where a base is missing.
    static GOColorSpaceResource* GetUnderlyingSpace(GOColorSpaceResource& space);
    // A new Indexed space whose palette is that of an Indexed space run
    // through the chain ending in last (the palette becomes its upstream),
    // 8 bits per component in the chain's space; null when the chain keeps
    // the palette in its base space, or for another space.
    static GRef<GOColorSpaceResource> CreateRemappedIndexedSpace(GOColorSpaceResource& space,
                                                                 GOImageChainingFilter& last);

    // The value of no ink (subtractive) or full light (additive); null for
    // a pattern space or no components.
    static std::unique_ptr<GOColorValue> CreatePaperWhiteValue(GOColorSpaceResource& space);
    // The colour below patterns and palettes; null where none is.
    static std::unique_ptr<GOColor> CreateUnderlyingColor(const GOColor& color);
    // The CMYK index (-1 for None) of each colorant of a special space of
    // process colorants; inOrder when the map is 0 1 2 3. False, map
    // emptied, for another space.
    static bool GetProcessColorantMap(GOColorSpaceResource& space, GArray<int32_t>& map, bool& inOrder);
    // A process-colorant colour as a DeviceCMYK colour; null for another.
    static std::unique_ptr<GOColor> ConvertProcessDeviceNColor(const GOColor& color);
    // The tint transform at all zeros differs from the alternate's white.
    static bool IsZeroTintVisible(GOColorSpaceResource& space);

    // The tint transform's outputs for inputs when the alternate (below
    // ICC spaces) is of the family asked and gives as many outputs.
    static bool GetCMYKEquivalent(GOColorSpaceResource& space, double (&cmyk)[4]);
    static bool GetCMYKEquivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                                  double (&cmyk)[4]);
    static bool GetLabEquivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                                 double (&lab)[3]);
    static bool GetRGBEquivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                                 double (&rgb)[3]);
    static bool GetGrayEquivalent(GOColorSpaceResource& space, const std::vector<double>& in, double& gray);
    // The outputs for the full tint of one colorant of a DeviceN space;
    // family is the alternate's, hasNone tells a None colorant. With
    // skipCMYK, a DeviceCMYK alternate answers false without evaluating.
    static bool GetColorantEquivalent(GOColorSpaceResource& space, const GBuffer& colorant, int32_t& family,
                                      std::vector<double>& out, bool& hasNone, bool skipCMYK);
    // The same as C, M, Y and K: only for a DeviceCMYK alternate.
    static bool GetColorantEquivalent(GOColorSpaceResource& space, const GBuffer& colorant,
                                      double (&cmyk)[4]);
    // A type 2 function from the alternate's white to the full tint of
    // colorant index, made in doc.
    static GRef<GOFunction> CreateColorantTintTransform(GOColorSpaceResource& space, int32_t index,
                                                        const GADoc& doc);

    // Localised descriptions (message texts 1130500 to 1130562).
    static void GetDescription(GOColorSpaceResource* space, GString& text, bool withName);
    static void GetSeparationDescription(GOColorSpaceResource& space, GString& text, bool withName);
    static void GetDeviceNDescription(GOColorSpaceResource& space, GString& text);
    static void GetFamilyDescription(int32_t family, GString& text);
};

// A space whose colours are plain component values.
class GOUniformColorSpace : public GOColorSpaceResource {
public:
    explicit GOUniformColorSpace(const GAObject& object) : GOColorSpaceResource(object) {}
    ~GOUniformColorSpace() override;

    // {..., colour-space resource, uniform colour space}.
    const GOObjectKindSet& GetKindSet() const override;
    bool IsUniform() const override { return true; }

    // The colour one level below: here a colour of this space with the value
    // converted (without value when it does not fit).
    virtual std::unique_ptr<GOColor> CreateBaseColor(const GOColorValue& value);
    // The colour after every lookup and transform: the walk of base colours
    // until a step changes nothing; null when a step gives none or after
    // kMaxResolveSteps steps (a palette based on itself).
    virtual std::unique_ptr<GOColor> CreateResolvedColor(const GOColorValue& value);
    virtual int32_t GetComponentCount() const = 0;
    // Empties ranges, appends a (min, max) pair per component; the pair count.
    virtual int32_t GetComponentRanges(GArray<double>& ranges) const = 0;

    static constexpr int32_t kMaxResolveSteps = 16;

protected:
    // The ConvertValue of a space whose values are of one kind: a value of
    // that kind kept, an n-component value of the space's count re-typed
    // (CreateDefaultValue, then Assign), anything else dropped.
    std::unique_ptr<GOColorValue> ConvertToKind(std::unique_ptr<GOColorValue> value, int32_t kind) const;
};

// DeviceGray, DeviceRGB or DeviceCMYK: every instance of a family is equal
// to every other; values are clamped to 0..1 and never converted between
// families.
class GODeviceColorSpace : public GOUniformColorSpace {
public:
    explicit GODeviceColorSpace(const GAObject& name) : GOUniformColorSpace(name) {}
    ~GODeviceColorSpace() override;

    // {..., uniform colour space, device space}.
    const GOObjectKindSet& GetKindSet() const override;
    void GetFamilyName(GBuffer& name) const override;
    void NormalizeValue(GOColorValue& value) const override;
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    bool IsEqual(const GOColorSpaceResource& other) const override;
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    // The space of a device family name (null for another object).
    static GRef<GODeviceColorSpace> Make(const GAObject& name);

protected:
    // The value kind this family keeps.
    virtual int32_t GetValueKind() const = 0;
};

class GODeviceGraySpace : public GODeviceColorSpace {
public:
    explicit GODeviceGraySpace(const GAObject& name) : GODeviceColorSpace(name) {}
    ~GODeviceGraySpace() override;
    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kDeviceGray; }
    int32_t GetComponentCount() const override { return 1; }
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;

protected:
    int32_t GetValueKind() const override;
};

class GODeviceRGBSpace : public GODeviceColorSpace {
public:
    explicit GODeviceRGBSpace(const GAObject& name) : GODeviceColorSpace(name) {}
    ~GODeviceRGBSpace() override;
    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kDeviceRGB; }
    int32_t GetComponentCount() const override { return 3; }
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;

protected:
    int32_t GetValueKind() const override;
};

class GODeviceCMYKSpace : public GODeviceColorSpace {
public:
    explicit GODeviceCMYKSpace(const GAObject& name) : GODeviceColorSpace(name) {}
    ~GODeviceCMYKSpace() override;
    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kDeviceCMYK; }
    int32_t GetComponentCount() const override { return 4; }
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;

protected:
    int32_t GetValueKind() const override;
};
