#include "pdf/color/GODeviceNSpace.h"

#include <initializer_list>
#include <utility>

#include "base/core/GException.h"
#include "base/core/GName.h"
#include "pdf/color/GOColorSpaceAccess.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOSeparationSpace.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOMixingHints.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int32_t kNoComponentCount = 1112009;
constexpr int32_t kNoColorantNames = 1112011;
constexpr int32_t kColorantNamesNotSet = 1112012;
constexpr int32_t kColorantsNotSet = 1112028;
constexpr int32_t kSubtypeNotSet = 1112029;

constexpr int32_t kNamesElement = 1;
constexpr int32_t kAttributesElement = 4;
constexpr int32_t kElementsWithAttributes = 5;

const GName kSubtype("Subtype");
const GName kColorants("Colorants");
const GName kProcess("Process");
const GName kMixingHints("MixingHints");
const GName kColorSpace("ColorSpace");
const GName kComponents("Components");
const GName kSolidities("Solidities");
const GName kDotGain("DotGain");

const GBuffer kNChannel("NChannel");
const GBuffer kNone("None");
const GBuffer kICCBasedName("ICCBased");
const GBuffer kDeviceCMYKName("DeviceCMYK");

// The components a standard Process definition lists for its space.
struct StandardProcess {
    const char* space;
    std::initializer_list<const char*> components;
};

const StandardProcess kStandardProcesses[] = {
    {"DeviceGray", {"Gray"}},
    {"DeviceRGB", {"Red", "Green", "Blue"}},
    {"DeviceCMYK", {"Cyan", "Magenta", "Yellow", "Black"}},
};

const char* const kCMYKNames[] = {"Cyan", "Magenta", "Yellow", "Black"};

bool IsName(const GAObject& object, const GBuffer& bytes) {
    return object.GetType() == kGANameType && GAName(object).IsEqual(bytes);
}

GName KeyOf(const GBuffer& bytes) {
    GName key;
    key.Assign(bytes);
    return key;
}

// Whether renaming the present names by map gives one name twice: a name
// renamed onto one that stays, or two names onto one.
bool Collides(const GArray<GBuffer>& present, const GOColorantRenameMap& map) {
    GSet<GBuffer> kept;
    GSet<GBuffer> renamed;
    GSet<GBuffer> targets;
    for (int32_t i = 0; i < present.GetCount(); ++i) {
        const GBuffer* to = map.Find(present[i]);
        if (to == nullptr || *to == present[i]) {
            kept.Insert(present[i]);
        } else if (renamed.Insert(present[i]) && !targets.Insert(*to)) {
            return true;
        }
    }
    bool collides = false;
    targets.ForEach([&](const GBuffer& target) {
        if (kept.Find(target)) collides = true;
    });
    return collides;
}

// The keys of the entries that are not null.
GArray<GBuffer> KeysOf(const GADict& dict) {
    GArray<GBuffer> keys;
    GADictIterator entries(dict);
    GName key;
    GAObject value;
    while (entries.Next(key, value)) {
        if (value.GetType() != kGANullType) keys.Append(key.GetText());
    }
    return keys;
}

std::optional<GADict> DictOf(const GAObject& object) {
    if (object.GetType() != kGADictType) return std::nullopt;
    return GADict(object);
}

GAName NewName(const GADoc& doc, const GBuffer& bytes) { return GAName(doc, bytes, kGADirect); }

}  // namespace

GODeviceNSpace::~GODeviceNSpace() = default;

const GOObjectKindSet& GODeviceNSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOSpecialColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kDeviceNSpace);
    return kinds;
}

GOObject* GODeviceNSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GODeviceNSpace(object, count), own);
}

void GODeviceNSpace::Accept(GOVisitor* visitor) {
    const GOTraversalScope scope(GOTraversalContext::PushDeviceNSpace(this));
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    GArray<GBuffer> names;
    GetColorantNames(names);
    bool replaced = false;
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        const GRef<GOSeparationSpace> space = GetColorantSpace(names[i]);
        if (space && strategy->ProcessResource(space.Get(), visitor)) replaced = true;
    }
    if (replaced) GORecordReplacedCopy(*strategy, *this);
}

void GODeviceNSpace::ClearCachedState() {
    GOSpecialColorSpace::ClearCachedState();
    count = 0;
}

void GODeviceNSpace::NormalizeValue(GOColorValue& value) const {
    ClampComponents(value, GetComponentCount());
}

std::unique_ptr<GOColorValue> GODeviceNSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    if (!value) return nullptr;
    int32_t n = 0;
    try {
        n = GetComponentCount();
    } catch (const GAException&) {
        // A space without names takes no value.
        return nullptr;
    }
    if (value->GetComponentCount() != n) return nullptr;
    if (value->GetKind() == GOColorValue::kColorN) return value;
    return std::make_unique<GOColorNValue>(value->GetComponentArray());
}

std::unique_ptr<GOColorValue> GODeviceNSpace::CreateDefaultValue() const {
    const int32_t n = GetComponentCount();
    GArray<double> ones;
    ones.SetSize(n);
    for (int32_t i = 0; i < n; ++i) ones[i] = 1.0;
    return std::make_unique<GOColorNValue>(ones);
}

bool GODeviceNSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    if (other.GetFamily() != kDeviceN) return false;
    const auto* deviceN = dynamic_cast<const GODeviceNSpace*>(&other);
    if (deviceN == nullptr) return false;
    GArray<GBuffer> mine;
    GArray<GBuffer> theirs;
    GetColorantNames(mine);
    deviceN->GetColorantNames(theirs);
    if (mine.GetCount() != theirs.GetCount()) return false;
    for (int32_t i = 0; i < mine.GetCount(); ++i) {
        if (mine[i] != theirs[i]) return false;
    }
    if (IsNChannel() != deviceN->IsNChannel()) return false;
    const bool ownProcess = HasNonStandardProcess();
    if (ownProcess != deviceN->HasNonStandardProcess()) return false;
    if (!ownProcess) return true;
    // Process spaces may be DeviceN spaces with process spaces of their own.
    thread_local int32_t depth = 0;
    const Nesting nesting(depth);
    if (nesting.IsTooDeep()) return false;
    try {
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        if (factory == nullptr) return false;
        const GRef<GOColorSpaceResource> space =
            factory->GetColorSpace(GADict(GetProcess()).Get(kColorSpace));
        const GRef<GOColorSpaceResource> otherSpace =
            factory->GetColorSpace(GADict(deviceN->GetProcess()).Get(kColorSpace));
        if (!space || !otherSpace || !space->IsEquivalent(*otherSpace)) return false;
    } catch (const GAException&) {
        return false;
    }
    GArray<GBuffer> components;
    GArray<GBuffer> otherComponents;
    GetProcessComponents(components);
    deviceN->GetProcessComponents(otherComponents);
    if (components.GetCount() != otherComponents.GetCount()) return false;
    for (int32_t i = 0; i < components.GetCount(); ++i) {
        if (components[i] != otherComponents[i]) return false;
    }
    return true;
}

std::unique_ptr<GOColor> GODeviceNSpace::CreateResolvedColor(const GOColorValue& value) {
    if (value.GetKind() != GOColorValue::kColorN) return nullptr;
    return ResolveComponents(value);
}

int32_t GODeviceNSpace::GetComponentCount() const {
    if (count != 0) return count;
    try {
        const GAObject names = GetArray().Get(kNamesElement);
        if (names.GetType() == kGAArrayType) {
            count = GAArray(names).GetCount();
            return count;
        }
    } catch (const GAException&) {
        // Reported below.
    }
    throw GOSimpleException(kNoComponentCount);
}

int32_t GODeviceNSpace::GetComponentRanges(GArray<double>& ranges) const {
    const int32_t n = GetComponentCount();
    ranges.SetSize(0);
    for (int32_t i = 0; i < n; ++i) {
        ranges.Append(0.0);
        ranges.Append(1.0);
    }
    return n;
}

void GODeviceNSpace::GetColorantNames(GArray<GBuffer>& names) const {
    names.SetSize(0);
    try {
        const GAObject element = GetArray().Get(kNamesElement);
        if (element.GetType() == kGAArrayType) {
            const GAArray array(element);
            const int32_t n = array.GetCount();
            names.SetSize(n);
            for (int32_t i = 0; i < n; ++i) GAName(array.Get(i)).GetBytes(names[i]);
            return;
        }
    } catch (const GAException&) {
        // Reported below.
    }
    names.SetSize(0);
    throw GOSimpleException(kNoColorantNames);
}

void GODeviceNSpace::SetColorantNames(const GArray<GBuffer>& names) {
    CheckPreparedForChange();
    try {
        GAArray array = GetArray();
        const GADoc doc = array.GetDoc();
        GAArray made(doc, kGADirect);
        for (int32_t i = 0; i < names.GetCount(); ++i) made.Append(NewName(doc, names[i]));
        GAObject stored = made;
        GAImportInto(stored, doc, array.GetImp()->IsInline());
        array.Put(kNamesElement, stored);
    } catch (const GAException&) {
        throw GOSimpleException(kColorantNamesNotSet);
    }
    count = names.GetCount();
}

bool GODeviceNSpace::RenameDictionaryKeys(GADict& dict, const GOColorantRenameMap& map) {
    GArray<std::pair<GBuffer, GAObject>> moved;
    try {
        const GArray<GBuffer> keys = KeysOf(dict);
        if (Collides(keys, map)) throw GOSimpleException(kColorantNamesNotSet);
        for (int32_t i = 0; i < keys.GetCount(); ++i) {
            const GBuffer* to = map.Find(keys[i]);
            if (to == nullptr || *to == keys[i]) continue;
            const GName key = KeyOf(keys[i]);
            moved.Append({*to, dict.Get(key)});
        }
        if (moved.GetCount() == 0) return false;
        CheckPreparedForChange();
        for (int32_t i = 0; i < keys.GetCount(); ++i) {
            const GBuffer* to = map.Find(keys[i]);
            if (to != nullptr && *to != keys[i]) dict.Remove(KeyOf(keys[i]));
        }
        for (int32_t i = 0; i < moved.GetCount(); ++i) dict.Put(KeyOf(moved[i].first), moved[i].second);
    } catch (const GOSimpleException&) {
        throw;
    } catch (const GAException&) {
        throw GOSimpleException(kColorantNamesNotSet);
    }
    return true;
}

bool GODeviceNSpace::RenameColorants(const GOColorantRenameMap& map) {
    try {
        GAArray array = GetArray();
        const GADoc doc = array.GetDoc();
        GAArray names(array.Get(kNamesElement));
        const int32_t n = names.GetCount();
        GArray<GBuffer> present;
        present.SetSize(n);
        for (int32_t i = 0; i < n; ++i) GAName(names.Get(i)).GetBytes(present[i]);

        // Everything is read and checked before the first write.
        const std::optional<GADict> attributes = GetAttributes();
        std::optional<GADict> colorants;
        std::optional<GADict> process;
        std::optional<GADict> hints;
        if (attributes) {
            colorants = DictOf(attributes->Get(kColorants));
            process = DictOf(attributes->Get(kProcess));
            hints = DictOf(attributes->Get(kMixingHints));
        }
        std::optional<GADict> solidities;
        std::optional<GADict> dotGain;
        std::optional<GArray<GBuffer>> order;
        if (hints) {
            solidities = GOMixingHints::GetSolidities(*hints);
            dotGain = GOMixingHints::GetDotGain(*hints);
            order = GOMixingHints::GetPrintingOrder(*hints);
        }
        if (Collides(present, map)) throw GOSimpleException(kColorantNamesNotSet);
        for (const std::optional<GADict>* keyed : {&colorants, &solidities, &dotGain}) {
            if (*keyed && Collides(KeysOf(**keyed), map)) throw GOSimpleException(kColorantNamesNotSet);
        }
        // The Separation arrays of the renamed colorants.
        GArray<std::pair<int32_t, GAArray>> separations;
        GArray<int32_t> renamedPositions;
        for (int32_t i = 0; i < n; ++i) {
            const GBuffer* to = map.Find(present[i]);
            if (to == nullptr || *to == present[i]) continue;
            renamedPositions.Append(i);
            if (!colorants) continue;
            const GAObject entry = colorants->Get(KeyOf(present[i]));
            if (entry.GetType() != kGANullType) separations.Append({i, GAArray(entry)});
        }
        GAArray components;
        GArray<GBuffer> componentNames;
        if (process) {
            const GAObject value = process->Get(kComponents);
            if (value.GetType() == kGAArrayType) {
                components = GAArray(value);
                componentNames.SetSize(components.GetCount());
                for (int32_t i = 0; i < components.GetCount(); ++i)
                    GAName(components.Get(i)).GetBytes(componentNames[i]);
            }
        }
        bool orderChanged = false;
        if (order) {
            for (int32_t i = 0; i < order->GetCount(); ++i) {
                const GBuffer* to = map.Find((*order)[i]);
                if (to == nullptr || *to == (*order)[i]) continue;
                (*order)[i] = *to;
                orderChanged = true;
            }
        }
        bool componentsChanged = false;
        for (int32_t i = 0; i < componentNames.GetCount(); ++i) {
            const GBuffer* to = map.Find(componentNames[i]);
            if (to != nullptr && *to != componentNames[i]) componentsChanged = true;
        }
        bool keysChanged = false;
        for (const std::optional<GADict>* keyed : {&colorants, &solidities, &dotGain}) {
            if (!*keyed) continue;
            const GArray<GBuffer> keys = KeysOf(**keyed);
            for (int32_t i = 0; i < keys.GetCount(); ++i) {
                const GBuffer* to = map.Find(keys[i]);
                if (to != nullptr && *to != keys[i]) keysChanged = true;
            }
        }
        const bool namesChanged = renamedPositions.GetCount() > 0;
        if (!namesChanged && !orderChanged && !componentsChanged && !keysChanged) return false;

        CheckPreparedForChange();
        for (int32_t i = 0; i < renamedPositions.GetCount(); ++i) {
            const int32_t at = renamedPositions[i];
            names.Put(at, NewName(doc, *map.Find(present[at])));
        }
        for (int32_t i = 0; i < separations.GetCount(); ++i) {
            GAArray& separation = separations[i].second;
            separation.Put(1, NewName(separation.GetDoc(), *map.Find(present[separations[i].first])));
        }
        if (order && (namesChanged || orderChanged)) GOMixingHints::SetPrintingOrder(*hints, *order);
        for (int32_t i = 0; i < componentNames.GetCount(); ++i) {
            const GBuffer* to = map.Find(componentNames[i]);
            if (to != nullptr && *to != componentNames[i])
                components.Put(i, NewName(components.GetDoc(), *to));
        }
        if (colorants) RenameDictionaryKeys(*colorants, map);
        if (solidities) RenameDictionaryKeys(*solidities, map);
        if (dotGain) RenameDictionaryKeys(*dotGain, map);
        return true;
    } catch (const GOSimpleException&) {
        throw;
    } catch (const GAException&) {
        throw GOSimpleException(kColorantNamesNotSet);
    }
}

GRef<GOSeparationSpace> GODeviceNSpace::GetColorantSpace(const GBuffer& name) {
    try {
        const GAObject colorants = GetColorants();
        if (colorants.GetType() != kGADictType) return nullptr;
        const GAObject entry = GADict(colorants).Get(KeyOf(name));
        if (entry.GetType() != kGAArrayType) return nullptr;
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        if (factory == nullptr) return nullptr;
        const GRef<GOColorSpaceResource> space = factory->GetColorSpace(entry);
        if (!space || space->GetFamily() != kSeparation) return nullptr;
        return GRef<GOSeparationSpace>(dynamic_cast<GOSeparationSpace*>(space.Get()));
    } catch (const GAException&) {
        return nullptr;
    }
}

std::optional<GADict> GODeviceNSpace::GetAttributes() const {
    try {
        const GAArray array = GetArray();
        if (array.GetCount() != kElementsWithAttributes) return std::nullopt;
        return DictOf(array.Get(kAttributesElement));
    } catch (const GAException&) {
        return std::nullopt;
    }
}

bool GODeviceNSpace::IsNChannel() const {
    try {
        const std::optional<GADict> attributes = GetAttributes();
        return attributes && IsName(attributes->Get(kSubtype), kNChannel);
    } catch (const GAException&) {
        return false;
    }
}

GAObject GODeviceNSpace::GetProcess() const {
    try {
        if (const std::optional<GADict> attributes = GetAttributes()) return attributes->Get(kProcess);
    } catch (const GAException&) {
        // Absent.
    }
    return GANull();
}

GAObject GODeviceNSpace::GetColorants() const {
    try {
        if (const std::optional<GADict> attributes = GetAttributes()) return attributes->Get(kColorants);
    } catch (const GAException&) {
        // Absent.
    }
    return GANull();
}

std::optional<GADict> GODeviceNSpace::GetMixingHints() const {
    try {
        if (const std::optional<GADict> attributes = GetAttributes())
            return DictOf(attributes->Get(kMixingHints));
    } catch (const GAException&) {
        // Absent.
    }
    return std::nullopt;
}

bool GODeviceNSpace::GetProcessComponents(GArray<GBuffer>& components) const {
    try {
        const std::optional<GADict> process = DictOf(GetProcess());
        if (!process) return false;
        const GAObject value = process->Get(kComponents);
        if (value.GetType() != kGAArrayType) return false;
        const GAArray array(value);
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            const GAObject element = array.Get(i);
            if (element.GetType() == kGANameType) components.Append(GAName(element).GetBytes());
        }
        return true;
    } catch (const GAException&) {
        return false;
    }
}

bool GODeviceNSpace::HasNonStandardProcess() const {
    try {
        const std::optional<GADict> process = DictOf(GetProcess());
        if (!process) return false;
        const GAObject space = process->Get(kColorSpace);
        if (space.GetType() == kGAArrayType) return true;
        if (space.GetType() != kGANameType) return false;
        const StandardProcess* standard = nullptr;
        for (const StandardProcess& row : kStandardProcesses) {
            if (IsName(space, GBuffer(row.space))) standard = &row;
        }
        if (standard == nullptr) return true;
        const GAObject value = process->Get(kComponents);
        if (value.GetType() != kGAArrayType) return false;
        const GAArray components(value);
        if (components.GetCount() != static_cast<int32_t>(standard->components.size())) return true;
        int32_t at = 0;
        for (const char* expected : standard->components) {
            const GAObject element = components.Get(at++);
            if (element.GetType() != kGANameType) continue;
            if (!IsName(element, GBuffer(expected)) && !IsName(element, kNone)) return true;
        }
        return false;
    } catch (const GAException&) {
        return false;
    }
}

bool GODeviceNSpace::HasColorant(const GBuffer& name) const {
    GArray<GBuffer> names;
    GetColorantNames(names);
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        if (names[i] == name) return true;
    }
    return false;
}

void GODeviceNSpace::AddColorantSpace(GOSeparationSpace* space) {
    if (space == nullptr) throw GOSimpleException(kColorantsNotSet);
    GBuffer name;
    space->GetColorantName(name);
    CheckPreparedForChange();
    try {
        GAArray array = GetArray();
        const GADoc doc = array.GetDoc();
        if (GetColorants().GetType() == kGANullType) {
            if (array.GetCount() <= kAttributesElement) array.Append(GADict(doc, kGAIndirect));
            GADict attributes(array.Get(kAttributesElement));
            if (!attributes.Has(kColorants)) attributes.Put(kColorants, GADict(doc, kGAIndirect));
        }
        GADict colorants(GADict(array.Get(kAttributesElement)).Get(kColorants));
        GAObject separation = space->GetObject();
        GAImportInto(separation, doc, false);
        colorants.Put(KeyOf(name), separation);
    } catch (const GAException&) {
        throw GOSimpleException(kColorantsNotSet);
    }
}

void GODeviceNSpace::RemoveColorantSpace(const GBuffer& name) {
    const GAObject colorants = GetColorants();
    if (colorants.GetType() != kGADictType) return;
    CheckPreparedForChange();
    GADict(colorants).Remove(KeyOf(name));
}

void GODeviceNSpace::ReplaceColorants(const GOColorantSpaceMap& spaces) {
    GOColorantRenameMap names;
    spaces.ForEach([&](const GBuffer& old, const GRef<GOSeparationSpace>& space) {
        if (!space) return;
        GBuffer name;
        space->GetColorantName(name);
        names.Set(old, name);
    });
    RenameColorants(names);
    spaces.ForEach([&](const GBuffer&, const GRef<GOSeparationSpace>& space) {
        if (space) AddColorantSpace(space.Get());
    });
}

void GODeviceNSpace::SetSubtypeDeviceN() {
    try {
        const GAArray array = GetArray();
        if (array.GetCount() != kElementsWithAttributes) return;
        GADict attributes(array.Get(kAttributesElement));
        const GAObject subtype = attributes.Get(kSubtype);
        if (subtype.GetType() == kGANullType) return;
        if (!GAName(subtype).IsEqual(kNChannel)) return;
        CheckPreparedForChange();
        static const GBuffer kDeviceNName("DeviceN");
        attributes.Put(kSubtype, NewName(attributes.GetDoc(), kDeviceNName));
    } catch (const GAException&) {
        throw GOSimpleException(kSubtypeNotSet);
    }
}

void GODeviceNSpace::RenameProcessToCMYK(const GADict& process) {
    const GAObject value = process.Get(kComponents);
    if (value.GetType() != kGAArrayType) return;
    const GAArray components(value);
    GOColorantRenameMap map;
    for (int32_t i = 0; i < 4; ++i) map.Set(GAName(components.Get(i)).GetBytes(), GBuffer(kCMYKNames[i]));
    RenameColorants(map);
}

int32_t GODeviceNSpace::MergeCMYKProcess() {
    if (!IsNChannel()) return 0;
    const std::optional<GADict> process = DictOf(GetProcess());
    if (!process) return 0;
    const GAObject space = process->Get(kColorSpace);
    if (space.GetType() == kGANameType) {
        if (!IsName(space, kDeviceCMYKName)) return -1;
    } else if (space.GetType() == kGAArrayType) {
        const GAObject family = GAArray(space).Get(0);
        if (family.GetType() != kGANameType) return 0;
        if (!IsName(family, kICCBasedName)) return -1;
        int32_t components = -1;
        try {
            GOObjectFactory* factory = GOObjectFactory::GetInstance();
            const GRef<GOColorSpaceResource> made = factory ? factory->GetColorSpace(space) : nullptr;
            if (auto* uniform = dynamic_cast<GOUniformColorSpace*>(made.Get()))
                components = uniform->GetComponentCount();
            else
                components = GAGetColorComponentCount(space);
        } catch (const GAException&) {
            components = -1;
        }
        if (components != 4) return -1;
    } else {
        return 0;
    }
    RenameProcessToCMYK(*process);
    CheckPreparedForChange();
    GetAttributes()->Remove(kProcess);
    return 1;
}

int32_t GODeviceNSpace::ConvertToDeviceN() {
    const int32_t merged = MergeCMYKProcess();
    if (merged == -1) return -1;
    bool changed = merged == 1;
    std::optional<GADict> attributes = GetAttributes();
    if (!attributes) return changed ? 1 : 0;
    for (const GName* key : {&kProcess, &kMixingHints}) {
        if (!attributes->Has(*key)) continue;
        CheckPreparedForChange();
        attributes->Remove(*key);
        changed = true;
    }
    if (IsName(attributes->Get(kSubtype), kNChannel)) {
        CheckPreparedForChange();
        attributes->Remove(kSubtype);
        changed = true;
    }
    return changed ? 1 : 0;
}
