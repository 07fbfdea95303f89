#pragma once

#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOObject.h"

class GOContainer;
class GOContent;

// An object that can stand in a content stream; it belongs to at most one
// content at a time and reports its changes to it.
class GOContentObject : public GOObject, public GOMarkable {
public:
    GOContentObject() = default;
    // Keeps the selection, the flags, the marked-content state (shared) and
    // the compatibility level; no parent.
    GOContentObject(const GOContentObject& other) : GOObject(other), GOMarkable(other) {}
    // The same, with the marked-content state cloned through strategy.
    GOContentObject(const GOContentObject& other, GOCloneStrategy* strategy)
        : GOObject(other), GOMarkable(other, strategy) {}
    ~GOContentObject() override;

    // {object, content object}.
    const GOObjectKindSet& GetKindSet() const override;

    virtual void SetParent(GOContent* content) { parent = content; }
    virtual GOContent* GetParent() { return parent; }
    virtual const GOContent* GetParent() const { return parent; }
    // Marks the holding content modified.
    virtual void NotifyChanged();
    GOContent* GetContent() const override { return parent; }

    // The container part of a nested form; null for other objects.
    virtual GOContainer* GetNestedContainer() { return nullptr; }

private:
    GOContent* parent = nullptr;
};

// The place of an operator the interpreter did not know, inside BX ... EX:
// it keeps neither the operator nor its operands.
class GOUnknownObject : public GOContentObject {
public:
    GOUnknownObject() = default;
    ~GOUnknownObject() override;

    // {object, content object, unknown object}.
    const GOObjectKindSet& GetKindSet() const override;
    // Keeps the selection, flags, level and the shared state; no parent.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's unknown-object operation; its GException goes to the
    // visitor's exception handler.
    void Accept(GOVisitor* visitor) override;

private:
    GOUnknownObject(const GOUnknownObject& other) = default;
};
