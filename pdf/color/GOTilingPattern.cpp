#include "pdf/color/GOTilingPattern.h"

#include <utility>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GTraceSettings.h"
#include "base/io/GEncoding.h"
#include "pdf/color/GOColorSpaceAccess.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOException.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

namespace C = GOExceptionCode;

const GName kBBox("BBox");
const GName kMatrix("Matrix");
const GName kPaintType("PaintType");
const GName kResources("Resources");
// The entries a stream's dictionary holds about its own data.
const GName kDataKeys[] = {GName("Length"), GName("Filter"),  GName("DecodeParms"), GName("DL"),
                           GName("F"),      GName("FFilter"), GName("FDecodeParms")};

constexpr int32_t kUnknownColorSpace = 1112030;

// The object as an element of another array: itself when indirect, else a
// shallow copy (a direct object has one place).
GAObject Placeable(const GAObject& object, const GADoc& doc) {
    if (object.IsIndirect()) return object;
    GAObject copy = object;
    GAShallowCloneStrategy shallow;
    copy.Clone(shallow, doc);
    return copy;
}

// What a destructor or a rebinding could not write goes to the trace.
// Inside a handler (failed), the line ends with why the write-back failed.
void TraceUnwritten(const char* text, bool failed) noexcept {
    try {
        if (GTraceSettings* settings = GTraceSettings::GetInstance()) {
            GBuffer line(text);
            if (failed) line += GCurrentExceptionCause().ToBuffer(GEncoding::GetUTF8());
            settings->Trace(GBuffer("GOTilingColorSpace"),
                            GTraceLocation{__FILE__, "WriteBackResources", __LINE__}, line);
        }
    } catch (...) {
    }
}

bool SameObject(const GAObject& a, const GAObject& b) { return a.IsValid() && b.IsValid() && a.IsSame(b); }

// The space of object through the factory, or made here without one.
GRef<GOColorSpaceResource> SpaceOf(const GAObject& object) {
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) return factory->GetColorSpace(object);
    throw GOSimpleException(kUnknownColorSpace);
}

GRef<GOTilingPatternResource> PatternOf(const GAStream& stream) {
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) return factory->GetTilingPattern(stream);
    return GMakeRef<GOTilingPatternResource>(stream);
}

}  // namespace

// Pattern resource.

GOTilingPatternResource::~GOTilingPatternResource() = default;

const GOObjectKindSet& GOTilingPatternResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kTilingPatternResource);
    return kinds;
}

GOObject* GOTilingPatternResource::Clone(GOCloneStrategy* strategy) {
    GAObject stream = GetObject();
    MapObject(stream, strategy, false);
    return new GOTilingPatternResource(GAStream(stream));
}

void GOTilingPatternResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(static_cast<GOResource&>(*this)); });
}

GOResource* GOTilingPatternResource::ResourceForObject(const GAObject& object) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    return factory->GetTilingPattern(GAStream(object)).Get();
}

GRect GOTilingPatternResource::GetBBox() const {
    return GOWithCode(C::kMissingTilingBBox, [&] {
        const GAObject value = GetStream().GetDict().Get(kBBox);
        if (!value.IsValid() || value.GetType() != kGAArrayType)
            throw GOSimpleException(C::kMissingTilingBBox);
        const GAArray array(value);
        if (array.GetCount() < 4) throw GOSimpleException(C::kMissingTilingBBox);
        GRect box;
        GAGetRectangle(array, box);
        return box;
    });
}

GMatrix GOTilingPatternResource::GetMatrix() const {
    GMatrix matrix;
    const GAObject value = GetStream().GetDict().Get(kMatrix);
    if (value.IsValid() && value.GetType() == kGAArrayType) GAGetMatrix(GAArray(value), matrix);
    return matrix;
}

void GOTilingPatternResource::SetMatrix(const GMatrix& matrix) {
    GADict dict = GetStream().GetDict();
    GAArray array(dict.GetDoc(), kGADirect);
    GASetMatrix(matrix, array);
    dict.Put(kMatrix, array);
}

bool GOTilingPatternResource::IsColored() const {
    return GOWithCode(C::kTilingColored, [&] {
        const GAObject value = GetStream().GetDict().Get(kPaintType);
        if (!value.IsValid() || value.GetType() != kGANumberType) throw GOSimpleException(C::kTilingColored);
        return GANumber(value).GetValue() == 1.0;
    });
}

// Cell content.

GOTilingPatternContent::~GOTilingPatternContent() = default;

const GOObjectKindSet& GOTilingPatternContent::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContent::GetKindSet() | GOObjectKindSet(GOObjectKind::kTilingPatternContent);
    return kinds;
}

GOObject* GOTilingPatternContent::Clone(GOCloneStrategy* strategy) {
    return new GOTilingPatternContent(*this, strategy);
}

void GOTilingPatternContent::Accept(GOVisitor* visitor) {
    GOTraversalScope entered(GOTraversalContext::PushContent(this));
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    visitor->GetProcessingStrategy()->ProcessContent(this, visitor);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

// Tiling base space.

GOTilingBaseSpace::~GOTilingBaseSpace() = default;

const GOObjectKindSet& GOTilingBaseSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOUniformColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kTilingBaseSpace);
    return kinds;
}

GOObject* GOTilingBaseSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOTilingBaseSpace(object), own);
}

void GOTilingBaseSpace::Accept(GOVisitor* visitor) {
    GOColorSpaceResource::Accept(visitor);
    GOProcessBelow(*this, visitor, [&] { return GetBaseSpace(); });
}

void GOTilingBaseSpace::GetFamilyName(GBuffer& name) const { name = GBuffer("TilingBaseSpace"); }

GOUniformColorSpace* GOTilingBaseSpace::Base() const {
    if (!base) base = SpaceOf(GAArray(GetObject()).Get(1));
    if (!base->IsUniform() || !base->GetKindSet().Contains(GOObjectKind::kUniformColorSpace)) {
        base.Reset();
        throw GOSimpleException(kUnknownColorSpace);
    }
    return static_cast<GOUniformColorSpace*>(base.Get());
}

GOColorSpaceResource* GOTilingBaseSpace::GetBaseSpace() { return Base(); }

void GOTilingBaseSpace::NormalizeValue(GOColorValue& value) const { Base()->NormalizeValue(value); }

std::unique_ptr<GOColorValue> GOTilingBaseSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    return Base()->ConvertValue(std::move(value));
}

std::unique_ptr<GOColorValue> GOTilingBaseSpace::CreateDefaultValue() const {
    return Base()->CreateDefaultValue();
}

int32_t GOTilingBaseSpace::GetComponentCount() const { return Base()->GetComponentCount(); }

int32_t GOTilingBaseSpace::GetComponentRanges(GArray<double>& ranges) const {
    return Base()->GetComponentRanges(ranges);
}

// Tiling spaces.

GOTilingColorSpace::~GOTilingColorSpace() {
    try {
        WriteBackResources(false);
    } catch (...) {
        TraceUnwritten("Resources not written back", true);
    }
    DropCell();
}

const GOObjectKindSet& GOTilingColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds = GOPatternColorSpace::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kTilingColorSpace) |
                                         GOContainer::GetKindSet();
    return kinds;
}

void GOTilingColorSpace::DropCell() {
    content.reset();
    manager.reset();
}

void GOTilingColorSpace::WriteBackResources(bool keepsPattern) {
    if (!manager || !manager->IsModified() || !manager->HasResourcesDict() || !pattern) return;
    const GADict written = manager->GetResourcesDict();
    if (SameObject(pattern->GetStream().GetDict().Get(kResources), written)) {
        manager->ResetModified();
        return;
    }
    if (!keepsPattern && pattern->GetObject().IsIndirect()) {
        // A copy would be the pattern of no one.
        manager->ResetModified();
        TraceUnwritten("Resources not written back: the pattern stream may be shared", false);
        return;
    }
    GRef<GOResource> target = pattern->PrepareObjectForChange();
    GAStream(target->GetObject()).GetDict().Put(kResources, written);
    if (target.Get() != pattern.Get()) {
        GAArray own(GetObject());
        own.Put(1, Placeable(target->GetObject(), own.GetDoc()));
        pattern.Reset(static_cast<GOTilingPatternResource*>(target.Get()));
    }
    manager->ResetModified();
}

void GOTilingColorSpace::ClearCachedState() {
    WriteBackResources(true);
    const GOGraphicState* fresh = GOGraphicState::GetDefault();
    patternState = fresh != nullptr ? *fresh : GOGraphicState();
    DropCell();
}

GRect GOTilingColorSpace::GetBBox() {
    GOTilingPatternResource* resource = GetPatternResource();
    if (resource == nullptr) throw GOSimpleException(C::kMissingTilingBBox);
    return resource->GetBBox();
}

GMatrix GOTilingColorSpace::GetMatrix() {
    GOTilingPatternResource* resource = GetPatternResource();
    if (resource == nullptr) throw GOSimpleException(C::kMissingTilingMatrix);
    return resource->GetMatrix();
}

GOTilingPatternResource* GOTilingColorSpace::GetPatternResource() {
    if (pattern) return pattern.Get();
    const GAArray array(GetObject());
    if (array.GetCount() < 2) return nullptr;
    const GAObject stream = array.Get(1);
    if (!stream.IsValid() || stream.GetType() != kGAStreamType) return nullptr;
    pattern = PatternOf(GAStream(stream));
    return pattern.Get();
}

void GOTilingColorSpace::SetPatternResource(GOTilingPatternResource* resource) {
    WriteBackResources(resource == pattern.Get());
    GAArray array(GetObject());
    const GAObject element =
        resource != nullptr ? Placeable(resource->GetObject(), array.GetDoc()) : GAObject(GANull());
    if (array.GetCount() < 2)
        array.Append(element);
    else
        array.Put(1, element);
    pattern.Reset(resource);
    DropCell();
}

void GOTilingColorSpace::SetPatternGraphicState(const GOGraphicState& state) {
    if (content) return;
    patternState = state;
    patternState.SetMatrix(GMatrix());
    patternState.SetClip(nullptr);
    patternState.SetSoftMask(nullptr);
}

void GOTilingColorSpace::GetInitialGraphicState(GOGraphicState& state) const { state = patternState; }

void GOTilingColorSpace::Process(GOVisitor* visitor) { Accept(visitor); }

GOResourceManager* GOTilingColorSpace::GetResourceManager() {
    if (manager) return manager.get();
    GOWithCode(C::kTilingResources, [&] {
        GOTilingPatternResource* resource = GetPatternResource();
        if (resource == nullptr) return;
        const GAStream stream = resource->GetStream();
        const GAObject resources = stream.GetDict().Get(kResources);
        if (resources.IsValid() && resources.GetType() == kGADictType)
            manager = std::make_unique<GOResourceManager>(GADict(resources));
        else
            manager = std::make_unique<GOResourceManager>(stream.GetDoc());
    });
    return manager.get();
}

GOContent* GOTilingColorSpace::GetContent() {
    if (content) return content.get();
    GOTilingPatternResource* resource = GetPatternResource();
    if (resource == nullptr) return nullptr;
    GOResourceManager* resources = GetResourceManager();
    // Kept before the parse: a failure leaves the objects made so far.
    content = std::make_unique<GOTilingPatternContent>(this);
    GArray<GAStream> streams;
    streams.Append(resource->GetStream());
    GOContentInterpreter interpreter;
    interpreter.Interpret(streams, resources, content.get());
    return content.get();
}

GRef<GOTilingColorSpace> GOTilingColorSpace::AcceptCell(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy == nullptr || !strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kTilingPatternContent)))
        return nullptr;
    GOContent* cell = GetContent();
    if (cell == nullptr) return nullptr;
    cell->Accept(visitor);
    return Regenerate(strategy);
}

GRef<GOTilingColorSpace> GOTilingColorSpace::Regenerate(GOProcessingStrategy* strategy) {
    if (!content || !content->IsModified()) return nullptr;
    GOTilingPatternResource* old = GetPatternResource();
    GOResourceManager* resources = GetResourceManager();
    if (old == nullptr || resources == nullptr) return nullptr;
    const GAStream oldStream = old->GetStream();
    const GADict oldDict = oldStream.GetDict();
    const GADoc doc = oldStream.GetDoc();
    if (GODocument* document = GOTraversalContext::GetCurrentDocument()) {
        document->CheckPermissions(GOPermission::kModify);
    } else {
        // Outside a walk the stream's own document decides, by the same rule.
        const uint32_t word = static_cast<uint32_t>(doc.GetPermissions());
        if ((word & GOPermission::kOwner) == 0 && (word & GOPermission::kModify) == 0)
            throw GOSimpleException(C::kNoModifyPermission);
    }

    GADict fresh(doc, kGADirect);
    resources->SetResourcesDict(fresh);
    const GAObject oldResources = oldDict.Get(kResources);
    if (oldResources.IsValid() && oldResources.GetType() == kGADictType)
        resources->AddResourcesFrom(GADict(oldResources));

    GBuffer data;
    {
        GOContentGenerator generator(resources);
        content->Accept(&generator);
        data = generator.GetResult();
    }
    content->ClearModified();

    GArray<GAFilter> filters;
    filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    // A shallow copy of the dictionary without the entries of the old data.
    GADict dict(Placeable(oldDict, doc));
    for (const GName& key : kDataKeys) dict.Remove(key);
    dict.Put(kResources, fresh);
    const GAStream made(doc, dict, data, filters, false);
    GRef<GOTilingPatternResource> replacement = PatternOf(made);

    GRef<GOTilingColorSpace> space;
    if (strategy != nullptr) {
        strategy->ResourceReplaced(old, replacement.Get(), false);
        GRef<GOResource> copy = strategy->CloneResource(this);
        if (copy && copy->GetKindSet().Contains(GOObjectKind::kTilingColorSpace))
            space.Reset(static_cast<GOTilingColorSpace*>(copy.Get()));
    }
    if (!space) {
        GAArray array(doc, kGADirect);
        const GAArray own(GetObject());
        for (int32_t i = 0; i < own.GetCount(); ++i)
            array.Append(i == 1 ? GAObject(made) : Placeable(own.Get(i), doc));
        GRef<GOColorSpaceResource> made2 = SpaceOf(array);
        if (!made2->GetKindSet().Contains(GOObjectKind::kTilingColorSpace))
            throw GOSimpleException(kUnknownColorSpace);
        space.Reset(static_cast<GOTilingColorSpace*>(made2.Get()));
    }
    if (!space->content) space->SetPatternGraphicState(patternState);
    space->DropCell();
    space->content = std::move(content);
    space->content->SetContainer(space.Get());
    space->manager = std::move(manager);
    space->UpdateDefaultColorSpaces();
    return space;
}

// Coloured tiling spaces.

GOColoredTilingColorSpace::~GOColoredTilingColorSpace() = default;

const GOObjectKindSet& GOColoredTilingColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOTilingColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kColoredTilingColorSpace);
    return kinds;
}

GOObject* GOColoredTilingColorSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOColoredTilingColorSpace(object), own);
}

void GOColoredTilingColorSpace::Accept(GOVisitor* visitor) {
    GOColorSpaceResource::Accept(visitor);
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy == nullptr) return;
    GOVisitGuarded(visitor, [&] {
        GRef<GOTilingColorSpace> made = AcceptCell(visitor);
        if (made) strategy->ResourceReplaced(this, made.Get(), false);
    });
}

void GOColoredTilingColorSpace::GetFamilyName(GBuffer& name) const { name = GBuffer("TilingPattern"); }

std::unique_ptr<GOColorValue> GOColoredTilingColorSpace::ConvertValue(std::unique_ptr<GOColorValue>) const {
    return nullptr;
}

GOColorSpaceResource* GOColoredTilingColorSpace::GetBaseSpace() {
    throw GOSimpleException(C::kTilingColored);
}

GAArray GOColoredTilingColorSpace::MakeArray(const GAStream& stream) {
    const GADoc doc = stream.GetDoc();
    GAArray array(doc, kGADirect);
    array.Append(GAName(doc, GBuffer("ColoredPattern"), kGADirect));
    array.Append(Placeable(stream, doc));
    return array;
}

// Uncoloured tiling spaces.

GOUncoloredTilingColorSpace::~GOUncoloredTilingColorSpace() { tilingBase.Reset(); }

const GOObjectKindSet& GOUncoloredTilingColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOTilingColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kUncoloredTilingColorSpace);
    return kinds;
}

GOObject* GOUncoloredTilingColorSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOUncoloredTilingColorSpace(object), own);
}

void GOUncoloredTilingColorSpace::Accept(GOVisitor* visitor) {
    GOColorSpaceResource::Accept(visitor);
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy == nullptr) return;
    bool replaced = false;
    GOVisitGuarded(visitor, [&] { replaced = strategy->ProcessResource(GetTilingBaseSpace(), visitor); });
    GRef<GOTilingColorSpace> made;
    GOVisitGuarded(visitor, [&] { made = AcceptCell(visitor); });
    if (made) {
        strategy->ResourceReplaced(this, made.Get(), false);
        return;
    }
    if (!replaced) return;
    GOVisitGuarded(visitor, [&] {
        GRef<GOResource> copy = strategy->CloneResource(this);
        if (!copy) return;
        if (copy->GetKindSet().Contains(GOObjectKind::kTilingColorSpace))
            static_cast<GOTilingColorSpace*>(copy.Get())->SetPatternGraphicState(GetPatternGraphicState());
        strategy->ResourceReplaced(this, copy.Get(), false);
    });
}

void GOUncoloredTilingColorSpace::ClearCachedState() {
    GOTilingColorSpace::ClearCachedState();
    tilingBase.Reset();
}

void GOUncoloredTilingColorSpace::GetFamilyName(GBuffer& name) const {
    name = GBuffer("UncoloredTilingPattern");
}

GOTilingBaseSpace* GOUncoloredTilingColorSpace::GetTilingBaseSpace() const {
    if (tilingBase) return tilingBase.Get();
    const GAArray array(GetObject());
    if (array.GetCount() < 3) throw GOSimpleException(kUnknownColorSpace);
    GRef<GOColorSpaceResource> space = SpaceOf(array.Get(2));
    if (!space->GetKindSet().Contains(GOObjectKind::kTilingBaseSpace))
        throw GOSimpleException(kUnknownColorSpace);
    tilingBase.Reset(static_cast<GOTilingBaseSpace*>(space.Get()));
    return tilingBase.Get();
}

void GOUncoloredTilingColorSpace::NormalizeValue(GOColorValue& value) const {
    GetTilingBaseSpace()->NormalizeValue(value);
}

std::unique_ptr<GOColorValue> GOUncoloredTilingColorSpace::ConvertValue(
    std::unique_ptr<GOColorValue> value) const {
    return GetTilingBaseSpace()->ConvertValue(std::move(value));
}

std::unique_ptr<GOColorValue> GOUncoloredTilingColorSpace::CreateDefaultValue() const {
    return GetTilingBaseSpace()->CreateDefaultValue();
}

GOColorSpaceResource* GOUncoloredTilingColorSpace::GetBaseSpace() {
    return GetTilingBaseSpace()->GetBaseSpace();
}

GOColorSpaceResource* GOUncoloredTilingColorSpace::GetResolvedSpace() {
    return GetBaseSpace()->GetResolvedSpace();
}

GAArray GOUncoloredTilingColorSpace::MakeArray(const GAObject& stream, const GAObject& base) {
    const GADoc doc = base.GetDoc();
    GAArray array(doc, kGADirect);
    array.Append(GAName(doc, GBuffer("UncoloredPattern"), kGADirect));
    if (stream.IsValid() && stream.GetType() == kGAStreamType)
        array.Append(Placeable(stream, doc));
    else
        array.Append(GANull());
    array.Append(Placeable(base, doc));
    return array;
}
