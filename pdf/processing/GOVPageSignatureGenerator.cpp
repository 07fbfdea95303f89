#include "pdf/processing/GOVPageSignatureGenerator.h"

#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/processing/GOPageSignature.h"
#include "pdf/resources/GOForm.h"

using Code = GOPageSignature::Code;

GOVPageSignatureGenerator::ProcessingStrategy::ProcessingStrategy() {
    EditKindSet() = GOObjectKindSet(GOObjectKind::kPageContent) |
                    GOObjectKindSet(GOObjectKind::kFormContent) | GOObjectKindSet(GOObjectKind::kSubPath);
}

bool GOVPageSignatureGenerator::ProcessingStrategy::ShouldProcess(const GOObjectKindSet& kinds) const {
    return kinds.Intersects(GetKindSet());
}

GOVPageSignatureGenerator::GOVPageSignatureGenerator(GOPageSignature& signature) : signature(signature) {
    signature.Clear();
    markedContentStates.Append(GMakeRef<GOMarkedContentState>());
    compatibilityDepths.Append(0);
}

GOVPageSignatureGenerator::~GOVPageSignatureGenerator() {
    signature.SetDroppedCount(handler.GetDroppedCount());
}

void GOVPageSignatureGenerator::Append(int32_t code, int32_t value, GOObject* object) {
    signature.Append(code, value, object);
}

void GOVPageSignatureGenerator::Visit(GOClippingGroup& object) { BeginGroup(object, Code::kClippingGroup); }

void GOVPageSignatureGenerator::EndVisit(GOClippingGroup& object) {
    EndGroup(object, Code::kClippingGroupEnd);
}

void GOVPageSignatureGenerator::Visit(GOTextClippingGroup& object) {
    BeginGroup(object, Code::kTextClippingGroup);
}

void GOVPageSignatureGenerator::EndVisit(GOTextClippingGroup& object) {
    EndGroup(object, Code::kTextClippingGroupEnd);
}

void GOVPageSignatureGenerator::BeginGroup(GOClippingGroup& group, int32_t code) {
    if (RecordObject(group, code, group.GetCount())) openGroups.Append(&group);
}

void GOVPageSignatureGenerator::EndGroup(const GOClippingGroup& group, int32_t code) {
    // A group recorded before was not opened again.
    if (openGroups.IsEmpty() || openGroups[openGroups.GetCount() - 1] != &group) return;
    Append(code);
    openGroups.RemoveLast();
}

void GOVPageSignatureGenerator::Visit(GOClipPath& object) {
    currentClipPath = nullptr;
    RecordObject(object, Code::kClipPath, object.GetSubPathCount());
}

void GOVPageSignatureGenerator::Visit(GOClipText& object) {
    RecordStateChange(object);
    RecordObject(object, Code::kClipText, object.GetGlyphCount());
}

void GOVPageSignatureGenerator::Visit(GOXObject& object) {
    const GOObjectKindSet& kinds = object.GetKindSet();
    RecordElement(object, kinds.Contains(GOObjectKind::kImage)       ? Code::kImage
                          : kinds.Contains(GOObjectKind::kPSXObject) ? Code::kPSXObject
                                                                     : Code::kXObject);
}

void GOVPageSignatureGenerator::Visit(GOForm& object) { RecordElement(object, Code::kForm); }

void GOVPageSignatureGenerator::EndVisit(GOForm&) { Append(Code::kFormEnd); }

void GOVPageSignatureGenerator::Visit(GOFormContent& object) { BeginContent(Code::kFormContent, object); }

void GOVPageSignatureGenerator::EndVisit(GOFormContent& object) { EndContent(Code::kFormContentEnd, object); }

void GOVPageSignatureGenerator::Visit(GOPage& object) {
    signature.SetPage(&object);
    Append(Code::kPage, object.GetStoredIndex(), &object);
}

void GOVPageSignatureGenerator::EndVisit(GOPage&) { Append(Code::kPageEnd); }

void GOVPageSignatureGenerator::Visit(GOPageContent& object) { BeginContent(Code::kPageContent, object); }

void GOVPageSignatureGenerator::EndVisit(GOPageContent& object) { EndContent(Code::kPageContentEnd, object); }

void GOVPageSignatureGenerator::Visit(GOPath& object) {
    // The first subpath recorded the path's clip and state already.
    if (currentPath != nullptr)
        currentPath = nullptr;
    else
        RecordClip(object);
    if (object.GetSubPathCount() > 0) Append(Code::kPath, object.GetSubPathCount(), &object);
}

void GOVPageSignatureGenerator::Visit(GOSubPath& object) {
    GOPathBase* owner = object.GetOwner();
    GOContentObject* holder = owner != nullptr ? owner->GetContentObject() : nullptr;
    if (holder == nullptr) return;
    const GOObjectKindSet& kinds = holder->GetKindSet();
    if (kinds.Contains(GOObjectKind::kClipPath)) {
        auto* clip = static_cast<GOClipPath*>(holder);
        if (currentClipPath == nullptr) {
            currentClipPath = clip;
            RecordStateChange(*clip);
        }
        if (!objectMap.Contains(clip)) Append(Code::kClipSubPath, -1, &object);
    } else if (kinds.Contains(GOObjectKind::kPath)) {
        auto* path = static_cast<GOPath*>(holder);
        if (currentPath == nullptr) {
            currentPath = path;
            RecordClip(*path);
            RecordStateChange(*path);
        }
        Append(Code::kSubPath, -1, &object);
    }
}

void GOVPageSignatureGenerator::Visit(GOText& object) {
    RecordElement(object, Code::kText, object.GetGlyphCount());
}

void GOVPageSignatureGenerator::Visit(GOInlineImage& object) { RecordElement(object, Code::kInlineImage); }

void GOVPageSignatureGenerator::Visit(GOShading& object) { RecordElement(object, Code::kShading); }

void GOVPageSignatureGenerator::Visit(GOInlinePS& object) {
    RecordStateChange(object);
    Append(Code::kInlinePS, -1, &object);
}

void GOVPageSignatureGenerator::RecordElement(GOElement& element, int32_t code, int32_t value) {
    RecordClip(element);
    RecordStateChange(element);
    Append(code, value, &element);
}

void GOVPageSignatureGenerator::Visit(GOMark& object) {
    RecordStateChange(object);
    if (object.IsSequence() != 0) {
        Append(Code::kMarkedContentBegin, -1, &object);
        Append(Code::kMarkedContentBodyBegin);
        Append(Code::kMarkedContentBodyEnd);
        Append(Code::kMarkedContentEnd);
    } else {
        Append(Code::kMarkPoint, -1, &object);
    }
}

void GOVPageSignatureGenerator::Visit(GOUnknownObject& object) {
    RecordStateChange(object);
    Append(Code::kUnknown, -1, &object);
}

void GOVPageSignatureGenerator::RecordClip(GOElement& element) {
    GOClippingObject* clip = element.GetClip();
    if (clip == lastClip) return;
    if (clip == nullptr) {
        Append(Code::kNoClip);
    } else if (const int32_t* index = objectMap.Find(clip)) {
        const int32_t first = *index;
        RecordFirstLeafState(*clip);
        Append(Code::kClipAgain, first);
    } else {
        // Held while its visits record it: a failing visit may drop it.
        GRef<GOClippingObject> held(clip);
        clip->Accept(this);
    }
    lastClip = clip;
}

bool GOVPageSignatureGenerator::RecordObject(GOClippingObject& object, int32_t code, int32_t value) {
    if (const int32_t* index = objectMap.Find(&object)) {
        const int32_t first = *index;
        RecordFirstLeafState(object);
        Append(Code::kClipAgain, first);
        return false;
    }
    int32_t index = signature.GetCount();
    if (code == Code::kClipPath && value > 0) {
        // The clip path's subpaths came just before it.
        index -= value;
    } else if (code == Code::kClippingGroup || code == Code::kTextClippingGroup) {
        index += RecordFirstLeafState(object);
    }
    objectMap.Set(&object, index);
    Append(code, value, &object);
    return true;
}

int32_t GOVPageSignatureGenerator::RecordFirstLeafState(GOClippingObject& object) {
    const GOClippingObject* leaf = &object;
    while (leaf->GetKindSet().Contains(GOObjectKind::kClippingGroup)) {
        const auto* group = static_cast<const GOClippingGroup*>(leaf);
        if (group->GetCount() == 0) return 0;
        leaf = group->GetAt(0);
    }
    return RecordStateChange(*leaf);
}

int32_t GOVPageSignatureGenerator::RecordStateChange(const GOContentObject& object) {
    const int32_t depth = object.GetCompatibilityLevel();
    int32_t& top = compatibilityDepths[compatibilityDepths.GetCount() - 1];
    if (depth > top) {
        const int32_t n = RecordMarkedContentChange(object);
        Append(Code::kCompatibilityUp);
        compatibilityDepths[compatibilityDepths.GetCount() - 1] = depth;
        return n + 1;
    }
    if (depth < top) {
        Append(Code::kCompatibilityDown);
        compatibilityDepths[compatibilityDepths.GetCount() - 1] = depth;
        return RecordMarkedContentChange(object) + 1;
    }
    return RecordMarkedContentChange(object);
}

int32_t GOVPageSignatureGenerator::RecordMarkedContentChange(const GOContentObject& object) {
    GRef<GOMarkedContentState> state = object.GetMarkedContentState();
    GRef<GOMarkedContentState>& top = markedContentStates[markedContentStates.GetCount() - 1];
    if (state == top) return 0;
    static const GOMarkedContentProperties kNone;
    const GOMarkedContentProperties& now = state ? state->GetProperties() : kNone;
    const GOMarkedContentProperties& before = top ? top->GetProperties() : kNone;
    int32_t common = 0;
    while (common < now.GetCount() && common < before.GetCount() && now[common] == before[common]) ++common;
    const int32_t start = signature.GetCount();
    for (int32_t i = common; i < before.GetCount(); ++i) {
        Append(Code::kMarkedContentBodyEnd);
        Append(Code::kMarkedContentEnd);
    }
    for (int32_t i = common; i < now.GetCount(); ++i) {
        Append(Code::kMarkedContentBegin);
        Append(Code::kMarkedContentBodyBegin);
    }
    top = state;
    return signature.GetCount() - start;
}

void GOVPageSignatureGenerator::BeginContent(int32_t code, GOContent& content) {
    markedContentStates.Append(GMakeRef<GOMarkedContentState>());
    compatibilityDepths.Append(0);
    Append(code, -1, &content);
}

void GOVPageSignatureGenerator::EndContent(int32_t code, GOContent& content) {
    for (int32_t i = compatibilityDepths[compatibilityDepths.GetCount() - 1]; i > 0; --i)
        Append(Code::kCompatibilityDown);
    if (compatibilityDepths.GetCount() > 1) compatibilityDepths.RemoveLast();
    const GRef<GOMarkedContentState>& top = markedContentStates[markedContentStates.GetCount() - 1];
    for (int32_t i = top ? top->GetProperties().GetCount() : 0; i > 0; --i) {
        Append(Code::kMarkedContentBodyEnd);
        Append(Code::kMarkedContentEnd);
    }
    if (markedContentStates.GetCount() > 1) markedContentStates.RemoveLast();
    Append(code);
    signature.Watch(&content);
}
