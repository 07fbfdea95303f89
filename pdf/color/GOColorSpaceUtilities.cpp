// The shared questions about colour spaces, static members of
// GOColorSpaceResource.

#include <algorithm>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "pdf/color/GOColorSpaceAccess.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GODeviceNSpace.h"
#include "pdf/color/GOFunction.h"
#include "pdf/color/GOICCSpace.h"
#include "pdf/color/GOSpecialColorSpace.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

using S = GOColorSpaceResource;

// ClassifyColorant tests these two names before the process and spot cases, and the printing and
// process-map functions single None out as a colorant that lays down no ink.
const GBuffer kAll("All");
const GBuffer kNone("None");
// The order is that of CMYK components. ProcessIndex returns the position as an index into an ink
// array, and IsGrayColorSpace reads element 3 as Black, so reordering the names would change both.
const GBuffer kProcess[4] = {GBuffer("Cyan"), GBuffer("Magenta"), GBuffer("Yellow"), GBuffer("Black")};

// The CMYK index of a process colorant name; -1 for another.
int32_t ProcessIndex(const GBuffer& name) {
    for (int32_t i = 0; i < 4; ++i) {
        if (name == kProcess[i]) return i;
    }
    return -1;
}

GOObjectFactory& Factory() {
    // Throwing here lets callers use the reference without a null test of their own; there is no
    // instance before the engine starts.
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) throw GAExWrongObjectType();
    return *factory;
}

// A Separation or DeviceN space as the utilities see it: the space (the
// one given, else the factory's of its object) and its colorant names.
struct Special {
    // Owns the factory's space while the raw pointer below refers to it. It stays null when the
    // given space was usable directly, and then the caller's space must outlive this struct.
    GRef<GOColorSpaceResource> held;
    GOSpecialColorSpace* space = nullptr;
    GArray<GBuffer> names;
    bool deviceN = false;
};

// False for a space of another family.
bool ReadSpecial(GOColorSpaceResource& space, Special& out) {
    // The family is tested first, so the factory is not asked for spaces of other kinds.
    const int32_t family = space.GetFamily();
    if (family != S::kSeparation && family != S::kDeviceN) return false;
    out.space = dynamic_cast<GOSpecialColorSpace*>(&space);
    // The space names the right family but is not of the class that answers for colorants. The
    // factory's space for the same PDF object is tried instead, and a second failed cast counts as
    // no special space.
    if (out.space == nullptr) {
        out.held = Factory().GetColorSpace(space.GetObject());
        out.space = dynamic_cast<GOSpecialColorSpace*>(out.held.Get());
        if (out.space == nullptr) return false;
    }
    out.deviceN = family == S::kDeviceN;
    out.space->GetColorantNames(out.names);
    return true;
}

// The alternate space; null when there is none.
GRef<GOColorSpaceResource> AlternateOf(const Special& special) {
    // A GOSimpleException from the lookup is read as "no alternate". Exceptions of unrelated types
    // pass through to the caller.
    try {
        return special.space->GetAlternateSpace();
    } catch (const GOSimpleException&) {
        return nullptr;
    }
}

// The tint transform at in; false when there is none.
bool Tint(const Special& special, const std::vector<double>& in, std::vector<double>& out) {
    out.clear();
    GRef<GOFunction> function;
    // Only the lookup is guarded: an exception thrown while evaluating the function still reaches
    // the caller. Since out was cleared first, a false result leaves it empty.
    try {
        function = special.space->GetTintTransform();
    } catch (const GOSimpleException&) {
        return false;
    }
    function->Evaluate(in, out);
    return true;
}

// Below ICC spaces, within the chain bound; null past it.
GOColorSpaceResource* BelowICC(GOColorSpaceResource* space) {
    for (int32_t step = 0; space != nullptr && space->GetFamily() == S::kICCBased; ++step) {
        // Sixteen ICC spaces may be stepped through; standing on a seventeenth gives null, which
        // also ends a chain that loops. A space that is not ICCBased comes back unchanged at step
        // 0.
        if (step == kMaxColorSpaceChain) return nullptr;
        auto* icc = dynamic_cast<GOICCSpace*>(space);
        if (icc == nullptr) return nullptr;
        space = icc->GetAlternateSpace();
    }
    return space;
}

// The outputs of the tint transform at in when the alternate below ICC
// spaces is of one of families and the count is count.
bool Equivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                std::initializer_list<int32_t> families, size_t count, double* out) {
    Special special;
    if (!ReadSpecial(space, special)) return false;
    // This reference must stay alive through the family test, because BelowICC returns a plain
    // pointer into the chain that hangs from it.
    GRef<GOColorSpaceResource> alternate = AlternateOf(special);
    GOColorSpaceResource* below = BelowICC(alternate.Get());
    if (below == nullptr) return false;
    if (std::find(families.begin(), families.end(), below->GetFamily()) == families.end()) return false;
    std::vector<double> outputs;
    // The count must match exactly, since the copy below writes every output into the caller's
    // fixed array: five outputs would overrun a CMYK array of four. The copy is the last step, so
    // a false result leaves the caller's array untouched.
    if (!Tint(special, in, outputs) || outputs.size() != count) return false;
    std::copy(outputs.begin(), outputs.end(), out);
    return true;
}

// The paper white of a space as components; empty for none.
std::vector<double> WhiteOf(GOColorSpaceResource& space) {
    // Goes through CreatePaperWhiteValue, so a space that has no such value, as a pattern that is
    // not uniform, ends up as an empty list and callers can test the size alone.
    std::unique_ptr<GOColorValue> white = S::CreatePaperWhiteValue(space);
    std::vector<double> out;
    if (!white) return out;
    const GArray<double> components = white->GetComponentArray();
    out.assign(components.GetData(), components.GetData() + components.GetCount());
    return out;
}

void SetText(GString& text, int32_t id) { text = GStringFileManager::GetString(id); }

}  // namespace

int32_t GOColorSpaceResource::ClassifyColorant(const GBuffer& name) {
    // The results are combined with | and tested with & elsewhere, so each class needs a bit of
    // its own. A name that matches none of the known ones is a spot colorant.
    if (name == kNone) return kColorantNone;
    if (name == kAll) return kColorantAll;
    if (ProcessIndex(name) >= 0) return kColorantProcess;
    return kColorantSpot;
}

int32_t GOColorSpaceResource::GetColorantClasses(GOColorSpaceResource& space) {
    Special special;
    if (!ReadSpecial(space, special)) return 0;
    int32_t classes = 0;
    // The names {Cyan, Orange} give the process bit and the spot bit together. Zero means either a
    // space of another family or one without names, so callers that must tell these apart call
    // ReadSpecial themselves.
    for (const GBuffer& name : special.names) classes |= ClassifyColorant(name);
    return classes;
}

bool GOColorSpaceResource::IsSpotSeparation(GOColorSpaceResource& space) {
    Special special;
    // A DeviceN space is turned down even when its single name is a spot colorant. For a
    // Separation the first name decides, so the name list must not be empty.
    if (!ReadSpecial(space, special) || special.deviceN) return false;
    return ClassifyColorant(special.names[0]) == kColorantSpot;
}

bool GOColorSpaceResource::HasSpotColorants(GOColorSpaceResource& space) {
    return (GetColorantClasses(space) & kColorantSpot) != 0;
}

bool GOColorSpaceResource::GetSpotColorants(GOColorSpaceResource& space, GArray<GBuffer>& names) {
    // Emptied before the family test, so a false result comes with an empty list. Names keep the
    // order of the space, and repeated names are kept too.
    names.SetSize(0);
    Special special;
    if (!ReadSpecial(space, special)) return false;
    for (const GBuffer& name : special.names) {
        if (ClassifyColorant(name) == kColorantSpot) names.Append(name);
    }
    return !names.IsEmpty();
}

bool GOColorSpaceResource::GetProcessColorants(GOColorSpaceResource& space, GArray<GBuffer>& names) {
    names.SetSize(0);
    Special special;
    if (!ReadSpecial(space, special)) return false;
    for (const GBuffer& name : special.names) {
        // All and None have no CMYK index and are left out along with the spot names.
        if (ProcessIndex(name) >= 0) names.Append(name);
    }
    return !names.IsEmpty();
}

bool GOColorSpaceResource::HasNoneColorant(GOColorSpaceResource& space) {
    return (GetColorantClasses(space) & kColorantNone) != 0;
}

bool GOColorSpaceResource::IsAllOrNoneOnly(GOColorSpaceResource& space) {
    Special special;
    // This test is needed because GetColorantClasses gives 0 for other families, and 0 would pass
    // the mask test below: a DeviceRGB space would count as All or None.
    if (!ReadSpecial(space, special)) return false;
    return (GetColorantClasses(space) & ~(kColorantAll | kColorantNone)) == 0;
}

bool GOColorSpaceResource::IsProcessOnly(GOColorSpaceResource& space) {
    Special special;
    if (!ReadSpecial(space, special)) return false;
    // None is outside the mask, so {Cyan, None} is not process-only here, although
    // GetProcessColorantMap accepts it.
    return (GetColorantClasses(space) & ~kColorantProcess) == 0;
}

void GOColorSpaceResource::GetPrintingColorants(GOColorSpaceResource& space, GArray<GBuffer>& names) {
    Special special;
    if (!ReadSpecial(space, special)) return;
    // Appends without emptying the list, unlike GetSpotColorants, so names from several spaces can
    // be gathered in one list. All is kept, since it does print.
    for (const GBuffer& name : special.names) {
        if (name != kNone) names.Append(name);
    }
}

void GOColorSpaceResource::GetPrintingColorants(GOColorSpaceResource& space, const GOColorValue* value,
                                                GArray<GBuffer>& names, GArray<double>& tints) {
    Special special;
    if (!ReadSpecial(space, special)) return;
    const GArray<double> components = value != nullptr ? value->GetComponentArray() : GArray<double>();
    // The index counts every name, None included, so tints stay with their colorants. Names {Cyan,
    // None, Orange} with components {0.2, 0.5, 0.7} append Cyan 0.2 and Orange 0.7. A null value
    // or a short component list gives 0.0.
    for (int32_t i = 0; i < special.names.GetCount(); ++i) {
        if (special.names[i] == kNone) continue;
        names.Append(special.names[i]);
        tints.Append(value != nullptr && i < components.GetCount() ? components[i] : 0.0);
    }
}

bool GOColorSpaceResource::IsNChannelSpace(GOColorSpaceResource& space) {
    Special special;
    if (!ReadSpecial(space, special) || !special.deviceN) return false;
    // The family alone does not tell NChannel from plain DeviceN; that answer needs the concrete
    // class, and a space of another class counts as plain.
    auto* deviceN = dynamic_cast<GODeviceNSpace*>(special.space);
    return deviceN != nullptr && deviceN->IsNChannel();
}

bool GOColorSpaceResource::IsGrayColorSpace(GOColorSpaceResource& start) {
    GOColorSpaceResource* space = &start;
    // An alternate the walk stands on; the spaces it is given are not counted.
    GRef<GOColorSpaceResource> held;
    // The bound also ends a walk over a space that is its own base; running out of steps answers
    // false, like a missing base.
    for (int32_t step = 0; space != nullptr && step < kMaxColorSpaceChain; ++step) {
        switch (space->GetFamily()) {
            case kIndexed:
            case kShadingPattern:
            case kUncoloredTilingPattern:
                space = space->GetBaseSpace();
                continue;
            case kSeparation: {
                Special special;
                if (!ReadSpecial(*space, special)) return false;
                // A Black separation is gray whatever its alternate is. Any other single colorant
                // is judged by the alternate, so a spot colour over DeviceGray is gray as well.
                if (special.names[0] == kProcess[3]) return true;
                GRef<GOColorSpaceResource> alternate = AlternateOf(special);
                // The reference outlives this case block through held, and space is read from held
                // because the move leaves alternate empty. A null alternate ends the loop with
                // false.
                held = std::move(alternate);
                space = held.Get();
                continue;
            }
            case kDeviceN: {
                Special special;
                if (!ReadSpecial(*space, special)) return false;
                // The names decide without a look at the alternate: {Black, None} is gray, {Black,
                // Orange} is not, and a space of None alone is.
                for (const GBuffer& name : special.names) {
                    if (name != kProcess[3] && name != kNone) return false;
                }
                return true;
            }
            case kDeviceGray:
            case kCalGray:
                return true;
            case kICCBased: {
                // The profile's component count decides, not its alternate space: one component is
                // gray.
                auto* uniform = dynamic_cast<GOUniformColorSpace*>(space);
                return uniform != nullptr && uniform->GetComponentCount() == 1;
            }
            default:
                return false;
        }
    }
    return false;
}

bool GOColorSpaceResource::IsAdditiveSpace(GOColorSpaceResource& start) {
    GOColorSpaceResource* space = &start;
    for (int32_t step = 0; space != nullptr; ++step) {
        const int32_t family = space->GetFamily();
        // Only these two families are looked through. A Separation or DeviceN stops the walk and
        // then falls to the default case, as its tints add ink.
        if (family != kIndexed && family != kTilingBaseSpace) break;
        if (step == kMaxColorSpaceChain) return false;
        GOColorSpaceResource* below = space->GetBaseSpace();
        // A space that names itself as its base has nothing below it, so it ends as null rather
        // than using up the steps.
        space = below == space ? nullptr : below;
    }
    if (space == nullptr) return false;
    switch (space->GetFamily()) {
        case kDeviceRGB:
        case kDeviceGray:
        case kCalRGB:
        case kLab:
        case kCalGray:
            return true;
        case kICCBased: {
            auto* uniform = dynamic_cast<GOUniformColorSpace*>(space);
            // ICC spaces of one or three components count as additive; four components are taken
            // as inks.
            return uniform != nullptr && uniform->GetComponentCount() != 4;
        }
        default:
            return false;
    }
}

GOColorSpaceResource* GOColorSpaceResource::GetUnderlyingSpace(GOColorSpaceResource& start) {
    GOColorSpaceResource* space = &start;
    for (int32_t step = 0; space != nullptr; ++step) {
        const int32_t family = space->GetFamily();
        // Anything that is not one of these wrappers is the answer, start included. A pattern over
        // Indexed over DeviceRGB gives DeviceRGB, while a Separation is returned itself and not
        // its alternate.
        if (family != kIndexed && family != kShadingPattern && family != kUncoloredTilingPattern)
            return space;
        // Null stands for a chain that is too long, a base that is missing and a space that is its
        // own base, so callers must test the result.
        if (step == kMaxColorSpaceChain) return nullptr;
        GOColorSpaceResource* below = space->GetBaseSpace();
        space = below == space ? nullptr : below;
    }
    return nullptr;
}

std::unique_ptr<GOColorValue> GOColorSpaceResource::CreatePaperWhiteValue(GOColorSpaceResource& space) {
    if (!space.IsUniform()) return nullptr;
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(&space);
    if (uniform == nullptr) return nullptr;
    GArray<double> ranges;
    // The ranges come as minimum and maximum in turn: component i has its minimum at 2 * i and its
    // maximum at 2 * i + 1.
    const int32_t pairs = uniform->GetComponentRanges(ranges);
    int32_t family = space.GetFamily();
    // An ICC space is looked through only to find out whether it rests on Lab. The additive test
    // further down still gets the ICC space itself and goes by its component count.
    if (family == kICCBased) {
        GOColorSpaceResource* below = BelowICC(&space);
        family = below != nullptr ? below->GetFamily() : kUnknownFamily;
    }
    GArray<double> components;
    if (family == kLab && pairs == 3) {
        // White in Lab is full lightness with neutral a and b, so the range maximum would be wrong
        // for those two. Zero is moved into the range when it lies outside: a range of 10 to 100
        // gives 10. The std::max keeps the upper bound from falling below the lower one, which
        // std::clamp requires.
        components.Append(100.0);
        components.Append(std::clamp(0.0, ranges[2], std::max(ranges[2], ranges[3])));
        components.Append(std::clamp(0.0, ranges[4], std::max(ranges[4], ranges[5])));
    } else {
        const bool additive = IsAdditiveSpace(space);
        // Additive spaces are white at their maximum, ink spaces at their minimum: ranges of 0 to
        // 1 give {1, 1, 1} for DeviceRGB and {0, 0, 0, 0} for DeviceCMYK.
        for (int32_t i = 0; i < pairs; ++i) components.Append(additive ? ranges[2 * i + 1] : ranges[2 * i]);
    }
    if (components.IsEmpty()) return nullptr;
    return std::make_unique<GOColorNValue>(components);
}

std::unique_ptr<GOColor> GOColorSpaceResource::CreateUnderlyingColor(const GOColor& color) {
    GOColorSpaceResource* space = color.GetSpace();
    if (space == nullptr) return nullptr;
    std::unique_ptr<GOColor> result;
    switch (space->GetFamily()) {
        case kShadingPattern:
            // The new colour has the base space and no value.
            result = std::make_unique<GOColor>(space->GetBaseSpace());
            break;
        case kColoredTilingPattern:
        case kPatternFamily:
            // These patterns have no space below that carries a colour, so the result keeps the
            // pattern space and drops the value.
            return std::make_unique<GOColor>(space);
        case kUncoloredTilingPattern: {
            GOColorSpaceResource* below = space->GetBaseSpace();
            const GOColorValue* value = color.GetColorValue();
            // The value of an uncoloured pattern belongs to its base space, so a clone goes along
            // and is converted to that space by the constructor.
            result = std::make_unique<GOColor>(below, value != nullptr ? value->Clone() : nullptr);
            break;
        }
        default:
            result = std::make_unique<GOColor>(color);
            break;
    }
    // The pattern layer is off by now, so an Indexed space found here, whether it was below a
    // pattern or the colour's own, is taken one step further to its base.
    if (result->GetSpace() != nullptr && result->GetFamily() == kIndexed) return result->CreateBaseColor();
    return result;
}

bool GOColorSpaceResource::GetProcessColorantMap(GOColorSpaceResource& space, GArray<int32_t>& map,
                                                 bool& inOrder) {
    map.SetSize(0);
    inOrder = false;
    Special special;
    if (!ReadSpecial(space, special)) return false;
    for (const GBuffer& name : special.names) {
        // The map has one entry for each name, with -1 for None: {Cyan, None, Black} becomes {0,
        // -1, 3}. A spot name or All empties the map and ends in false, so a partly filled map
        // does not get out.
        const int32_t index = ProcessIndex(name);
        if (index < 0 && name != kNone) {
            map.SetSize(0);
            return false;
        }
        map.Append(index);
    }
    // True just for Cyan, Magenta, Yellow, Black in that order, when components can be used as
    // CMYK without moving them. {Black, Cyan} is a valid map but not in order.
    inOrder = map.GetCount() == 4;
    for (int32_t i = 0; inOrder && i < 4; ++i) inOrder = map[i] == i;
    return true;
}

std::unique_ptr<GOColor> GOColorSpaceResource::ConvertProcessDeviceNColor(const GOColor& color) {
    GOColorSpaceResource* space = color.GetSpace();
    if (space == nullptr) return nullptr;
    GArray<int32_t> map;
    bool inOrder = false;
    if (!GetProcessColorantMap(*space, map, inOrder)) return nullptr;
    GRef<GODeviceColorSpace> cmyk = Factory().GetDeviceSpace(space->GetObject().GetDoc(), kDeviceCMYK);
    const GOColorValue* value = color.GetColorValue();
    // The components already stand in CMYK order, so the value is handed over whole. A colour
    // without a value stays without one here, while the path below turns it into four zero inks.
    if (inOrder) return std::make_unique<GOColor>(cmyk.Get(), value != nullptr ? value->Clone() : nullptr);
    const GArray<double> components = color.GetComponents();
    double inks[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < map.GetCount() && i < components.GetCount(); ++i) {
        // For {Black, Cyan} with components {0.3, 0.6} the map is {3, 0}, and the inks become
        // {0.6, 0, 0, 0.3}. Inks without a name stay 0, None is skipped, and of a repeated name
        // the last component stays.
        if (map[i] >= 0) inks[map[i]] = components[i];
    }
    return std::make_unique<GOColor>(cmyk.Get(),
                                     std::make_unique<GOCMYKValue>(inks[0], inks[1], inks[2], inks[3]));
}

bool GOColorSpaceResource::IsZeroTintVisible(GOColorSpaceResource& space) {
    Special special;
    if (!ReadSpecial(space, special)) return false;
    std::vector<double> outputs;
    // One zero for each colorant: the question is whether the transform gives something other than
    // paper white when no ink is asked for.
    if (!Tint(special, std::vector<double>(static_cast<size_t>(special.names.GetCount()), 0.0), outputs))
        return false;
    GRef<GOColorSpaceResource> alternate = AlternateOf(special);
    if (!alternate) return false;
    const std::vector<double> white = WhiteOf(*alternate);
    for (size_t i = 0; i < outputs.size(); ++i) {
        // An output without a white component to compare with counts as visible, so an alternate
        // that has no paper white makes the first output decide.
        if (i >= white.size() || !GAlmostEqual(false, outputs[i], white[i])) return true;
    }
    return false;
}

bool GOColorSpaceResource::GetCMYKEquivalent(GOColorSpaceResource& space, double (&cmyk)[4]) {
    // A single input at full strength, which fits a space of one colorant; spaces with more need
    // the overload that takes the inputs.
    return GetCMYKEquivalent(space, std::vector<double>{1.0}, cmyk);
}

bool GOColorSpaceResource::GetCMYKEquivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                                             double (&cmyk)[4]) {
    return Equivalent(space, in, {kDeviceCMYK}, 4, cmyk);
}

bool GOColorSpaceResource::GetLabEquivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                                            double (&lab)[3]) {
    return Equivalent(space, in, {kLab}, 3, lab);
}

bool GOColorSpaceResource::GetRGBEquivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                                            double (&rgb)[3]) {
    // The numbers of a CalRGB alternate are passed on as they are, with no conversion to
    // DeviceRGB.
    return Equivalent(space, in, {kDeviceRGB, kCalRGB}, 3, rgb);
}

bool GOColorSpaceResource::GetGrayEquivalent(GOColorSpaceResource& space, const std::vector<double>& in,
                                             double& gray) {
    // The single output is written through the address of gray, which serves as an array of one.
    return Equivalent(space, in, {kDeviceGray, kCalGray}, 1, &gray);
}

bool GOColorSpaceResource::GetColorantEquivalent(GOColorSpaceResource& space, const GBuffer& colorant,
                                                 int32_t& family, std::vector<double>& out, bool& hasNone,
                                                 bool skipCMYK) {
    // The outputs are reset before the first test, so a false result does not leave values of an
    // earlier call behind.
    out.clear();
    hasNone = false;
    family = kUnknownFamily;
    Special special;
    if (!ReadSpecial(space, special) || !special.deviceN) return false;
    GRef<GOColorSpaceResource> alternate = AlternateOf(special);
    if (!alternate) return false;
    family = alternate->GetFamily();
    // The family is already set at this point, so a caller that skips CMYK can still see why it
    // got false, and the transform is not evaluated.
    if (skipCMYK && family == kDeviceCMYK) return false;
    std::vector<double> in;
    for (const GBuffer& name : special.names) {
        // Asking {Cyan, Orange} for Orange evaluates the transform at {0, 1}. A colorant the space
        // does not name gives all zeros and still succeeds if there is a transform.
        in.push_back(name == colorant ? 1.0 : 0.0);
        if (name == kNone) hasNone = true;
    }
    return Tint(special, in, out);
}

bool GOColorSpaceResource::GetColorantEquivalent(GOColorSpaceResource& space, const GBuffer& colorant,
                                                 double (&cmyk)[4]) {
    int32_t family = kUnknownFamily;
    std::vector<double> out;
    bool hasNone = false;
    if (!GetColorantEquivalent(space, colorant, family, out, hasNone, false)) return false;
    // The alternate itself must be DeviceCMYK; unlike GetCMYKEquivalent, ICC spaces are not looked
    // through. Outputs past the fourth are ignored.
    if (family != kDeviceCMYK || out.size() < 4) return false;
    std::copy(out.begin(), out.begin() + 4, cmyk);
    return true;
}

GRef<GOFunction> GOColorSpaceResource::CreateColorantTintTransform(GOColorSpaceResource& space, int32_t index,
                                                                   const GADoc& doc) {
    Special special;
    if (!ReadSpecial(space, special)) return nullptr;
    GRef<GOColorSpaceResource> alternate = AlternateOf(special);
    if (!alternate) return nullptr;
    const std::vector<double> white = WhiteOf(*alternate);
    std::vector<double> in(static_cast<size_t>(special.names.GetCount()), 0.0);
    // An index outside the names leaves every input at 0, so the function then ends at the colour
    // of no ink.
    if (index >= 0 && static_cast<size_t>(index) < in.size()) in[static_cast<size_t>(index)] = 1.0;
    std::vector<double> full;
    // Without a tint transform full stays empty. The resize brings it to the length of white,
    // filled with zeros, so that the pairing loop stays in bounds.
    Tint(special, in, full);
    full.resize(white.size(), 0.0);
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(white.size());
    // Each pair runs from paper white to the full tint of one alternate component. Over
    // DeviceCMYK, a colorant whose full tint is {0, 0.5, 1, 0} gives (0, 0), (0, 0.5), (0, 1), (0,
    // 0).
    for (size_t i = 0; i < white.size(); ++i) pairs.emplace_back(white[i], full[i]);
    return Factory().CreateType2Function(doc, pairs);
}

void GOColorSpaceResource::GetDescription(GOColorSpaceResource* space, GString& text, bool withName) {
    text = GString();
    if (space == nullptr) return;
    // Only the Separation text can include the colorant name; withName has no effect on the other
    // families.
    switch (space->GetFamily()) {
        case kDeviceN:
            GetDeviceNDescription(*space, text);
            return;
        case kSeparation:
            GetSeparationDescription(*space, text, withName);
            return;
        default:
            GetFamilyDescription(space->GetFamily(), text);
            return;
    }
}

void GOColorSpaceResource::GetSeparationDescription(GOColorSpaceResource& space, GString& text,
                                                    bool withName) {
    Special special;
    text = GString();
    if (!ReadSpecial(space, special) || special.deviceN) return;
    // The offset picks the same colorant class in both blocks of string ids below, so the two
    // blocks must keep one order. Spot is the default: Orange reads 1130512 without its name and
    // 1130502 with it.
    int32_t offset = 2;
    switch (ClassifyColorant(special.names[0])) {
        case kColorantAll:
            offset = 0;
            break;
        case kColorantProcess:
            offset = 1;
            break;
        case kColorantNone:
            offset = 3;
            break;
        default:
            break;
    }
    if (!withName) {
        SetText(text, 1130510 + offset);
        return;
    }
    SetText(text, 1130500 + offset);
    const GBuffer& name = special.names[0];
    // The string loaded just before serves as the format, so SetText has to come first. The name's
    // bytes are read as UTF-8.
    text.Format(GString::FromUTF8(name.GetData(), name.GetLength()));
}

void GOColorSpaceResource::GetDeviceNDescription(GOColorSpaceResource& space, GString& text) {
    Special special;
    text = GString();
    if (!ReadSpecial(space, special) || !special.deviceN) return;
    const int32_t base = IsNChannelSpace(space) ? 1130530 : 1130520;
    int32_t classes = 0;
    for (const GBuffer& name : special.names) {
        // A space whose names are all None leaves classes at 0 and keeps the default offset of 4.
        if (name != kNone) classes |= ClassifyColorant(name);
    }
    int32_t offset = 4;
    // The order matters: All outweighs the rest, and the mixed case has to come before the single
    // ones, which would otherwise catch it. {Cyan, Orange} in an NChannel space gives 1130530 + 3.
    if ((classes & kColorantAll) != 0)
        offset = 0;
    else if ((classes & kColorantProcess) != 0 && (classes & kColorantSpot) != 0)
        offset = 3;
    else if ((classes & kColorantProcess) != 0)
        offset = 1;
    else if ((classes & kColorantSpot) != 0)
        offset = 2;
    SetText(text, base + offset);
}

void GOColorSpaceResource::GetFamilyDescription(int32_t family, GString& text) {
    // Kept for families without a case below, so an unknown family still gets a text.
    int32_t id = 1130551;
    switch (family) {
        case kIndexed:
            id = 1130561;
            break;
        case kSeparation:
            id = 1130559;
            break;
        case kDeviceN:
            id = 1130560;
            break;
        case kDeviceRGB:
            id = 1130553;
            break;
        case kDeviceCMYK:
            id = 1130554;
            break;
        case kDeviceGray:
            id = 1130552;
            break;
        case kCalRGB:
            id = 1130556;
            break;
        case kLab:
            id = 1130557;
            break;
        case kCalGray:
            id = 1130555;
            break;
        case kICCBased:
            id = 1130558;
            break;
        case kShadingPattern:
        case kColoredTilingPattern:
        case kUncoloredTilingPattern:
        case kPatternFamily:
            id = 1130562;
            break;
        default:
            break;
    }
    SetText(text, id);
}
