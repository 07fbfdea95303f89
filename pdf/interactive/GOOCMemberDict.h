#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "pdf/document/GOOCVisibilityNode.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/objects/GACloneStrategies.h"

class GAArray;

// The P entry of a membership dictionary.
enum GOOCVisibilityPolicy : int32_t {
    kGOOCAllOn = 1,
    kGOOCAnyOn = 2,
    kGOOCAnyOff = 3,
    kGOOCAllOff = 4,
};

// An optional-content membership dictionary (Type OCMD): a policy over
// groups or a visibility expression, read into a tree once.
//
// Without usable operands (no VE, and OCGs missing, empty or naming no
// group of the document) there is no tree and the dictionary is visible.
// Expression walks stop at depth 64 and at an array met twice on one path;
// such an expression gives no tree.
class GOOCMemberDict final : public GOOCGroupBase {
public:
    // Reads the tree; a VE that is no array and a P that is no name fail
    // with the object layer's wrong-type error.
    GOOCMemberDict(GOOCProperties* owner, const GADict& dict);
    ~GOOCMemberDict() override;

    // The tree; null when there is none.
    const GOOCVisibilityNode* GetExpression() const { return root.get(); }
    // The groups the tree names, each once, in first-seen order.
    const GArray<GOOCGroup*>& GetGroups() const { return groups; }

    bool IsMembershipDict() const override { return true; }
    // "( 'A' AND 'B' ) OR ( NOT 'C' )"; empty without a tree.
    void Describe(GString& text) const override;
    // True without a tree.
    bool IsVisible(const GOOCGroupStates& states) const override;
    bool Uses(const GOOCGroup* group) const override;
    void CollectGroups(GArray<GOOCGroup*>& groups) const override;

    // P = policy (removed for another value), OCGs = the group or an array
    // of them, VE removed; the tree is read again.
    void SetMembership(const GArray<GOOCGroup*>& members, int32_t policy);
    // VE = the tree (a group root is written as [/Or group]); P and OCGs
    // removed; the tree is read again. A null tree removes VE.
    void SetExpression(const GOOCVisibilityNode* expression);
    // A copy of the dictionary in its document that shares the groups.
    GOOCMemberDict* Clone() const;
    // A deep copy of the tree with the same groups; null without a tree.
    std::unique_ptr<GOOCVisibilityNode> CopyExpression() const;

private:
    void Build();
    std::unique_ptr<GOOCVisibilityNode> ParseExpression(const GAArray& ve);
    void AddGroup(GOOCGroup* group);

    GArray<GOOCGroup*> groups;
    std::unique_ptr<GOOCVisibilityNode> root;
};

// Copies a membership dictionary in full but shares the group dictionaries
// (Type OCG) it names.
class GAOCMDCloneStrategy final : public GADeepCloneStrategy {
public:
    int32_t DecideElement(const GAObject& element) override;
    int32_t DecideEntry(const GName& key, const GAObject& value) override;
};
