#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/content/GOException.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"

class GOContentObject;
class GOMarkedContentState;
class GOPageSignature;

// Writes the signature of what it is accepted by (a page, normally through
// GOPage::ComputeSignature) into the caller's signature, which it empties
// first. It enters page and form contents and the subpaths of paths and
// clip paths, nothing else; clips are recorded by the generator itself, a
// clip met again by the index of its first record. A visit that fails is
// dropped and counted, and the walk goes on; the count reaches the
// signature when the generator is destroyed. One generator serves one
// walk, on one thread; the traversal context must be free for it.
class GOVPageSignatureGenerator : public GOVDefault {
public:
    explicit GOVPageSignatureGenerator(GOPageSignature& signature);
    ~GOVPageSignatureGenerator() override;

    using GOVDefault::EndVisit;
    using GOVDefault::Visit;

    void Visit(GOClippingGroup& object) override;
    void EndVisit(GOClippingGroup& object) override;
    void Visit(GOTextClippingGroup& object) override;
    void EndVisit(GOTextClippingGroup& object) override;
    void Visit(GOClipPath& object) override;
    void Visit(GOClipText& object) override;
    // An image, a PostScript XObject or one of no more specific kind.
    void Visit(GOXObject& object) override;
    void Visit(GOForm& object) override;
    void EndVisit(GOForm& object) override;
    void Visit(GOFormContent& object) override;
    void EndVisit(GOFormContent& object) override;
    void Visit(GOPage& object) override;
    void EndVisit(GOPage& object) override;
    void Visit(GOPageContent& object) override;
    void EndVisit(GOPageContent& object) override;
    void Visit(GOPath& object) override;
    void Visit(GOSubPath& object) override;
    void Visit(GOText& object) override;
    void Visit(GOInlineImage& object) override;
    void Visit(GOInlinePS& object) override;
    void Visit(GOMark& object) override;
    void Visit(GOShading& object) override;
    void Visit(GOUnknownObject& object) override;

    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }

    // The generator's walk: the content strategy's behaviour, entering only
    // page contents, form contents and subpaths.
    class ProcessingStrategy : public GOProcStrategyGenerator {
    public:
        ProcessingStrategy();
        bool ShouldProcess(const GOObjectKindSet& kinds) const override;
    };

private:
    void Append(int32_t code, int32_t value = -1, GOObject* object = nullptr);
    // The records an element's clip adds: none for the clip of the element
    // before, a first record of the clip, or its index.
    void RecordClip(GOElement& element);
    // Records a clipping object once (code and value), or its index when it
    // was recorded before; whether it was new.
    bool RecordObject(GOClippingObject& object, int32_t code, int32_t value);
    // The state change of a group's first leaf; the records appended.
    int32_t RecordFirstLeafState(GOClippingObject& object);
    // The compatibility and marked-content changes from the object recorded
    // before; the records appended.
    int32_t RecordStateChange(const GOContentObject& object);
    int32_t RecordMarkedContentChange(const GOContentObject& object);
    // The clip, the state change and the record of an element.
    void RecordElement(GOElement& element, int32_t code, int32_t value = -1);
    void BeginGroup(GOClippingGroup& group, int32_t code);
    void EndGroup(const GOClippingGroup& group, int32_t code);
    void BeginContent(int32_t code, GOContent& content);
    void EndContent(int32_t code, GOContent& content);

    GOPageSignature& signature;
    const GOClippingObject* lastClip = nullptr;
    // Every clipping object recorded, to the index of its first record.
    GHashMap<const GOObject*, int32_t> objectMap;
    GArray<const GOClippingObject*> openGroups;
    // One entry per entered content, over a bottom entry that is never
    // popped: the state and depth of the last object recorded in it.
    GArray<GRef<GOMarkedContentState>> markedContentStates;
    GArray<int32_t> compatibilityDepths;
    ProcessingStrategy strategy;
    GODefaultExHandler handler;
    const GOPath* currentPath = nullptr;
    const GOClipPath* currentClipPath = nullptr;
};
