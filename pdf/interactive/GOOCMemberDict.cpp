/*
 * Decides whether content tied to a membership dictionary is visible, by reading the dictionary
 * into a tree of Not, And and Or nodes with groups as leaves. Build makes the tree and the flat
 * group list from VE, or from P and OCGs when there is no VE. IsVisible evaluates the tree against
 * the caller's states, while Uses and CollectGroups answer from the list. SetMembership and
 * SetExpression write the dictionary first and then run Build; an edit that bypasses them is not
 * seen by the tree. The groups are plain pointers to objects that the owning GOOCProperties keeps.
 */
#include "pdf/interactive/GOOCMemberDict.h"

#include <utility>
#include <vector>

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"

namespace {

const GName kOCGs("OCGs");
const GName kP("P");
const GName kVE("VE");
const GName kType("Type");
const GBuffer kOCGName("OCG");

using Node = GOOCVisibilityNode;

// Expressions nest no deeper than this.
constexpr int32_t kMaxDepth = 64;

bool IsOfType(const GAObject& value, GAObjectType type) { return value.IsValid() && value.GetType() == type; }

// Null for a value outside the four policies; SetMembership takes that as the sign to remove P.
const char* PolicyName(int32_t policy) {
    switch (policy) {
        case kGOOCAllOn:
            return "AllOn";
        case kGOOCAnyOn:
            return "AnyOn";
        case kGOOCAnyOff:
            return "AnyOff";
        case kGOOCAllOff:
            return "AllOff";
        default:
            return nullptr;
    }
}

// The comparison is case-sensitive. A first element that is no name, or an unknown one, gives
// kEmpty, and ParseExpression then drops the whole array.
int32_t OperatorOf(const GAObject& first) {
    if (!IsOfType(first, kGANameType)) return Node::kEmpty;
    const GBuffer name = GAName(first).GetBytes();
    if (name == GBuffer("Not")) return Node::kNot;
    if (name == GBuffer("And")) return Node::kAnd;
    if (name == GBuffer("Or")) return Node::kOr;
    return Node::kEmpty;
}

// And and Or stop at the first child that settles the result. For Not(And(A, B)) with A on and B
// off, And gives false at B and Not turns it into true.
bool Evaluate(const Node* node, const GOOCGroupStates& states, int32_t depth) {
    if (depth > kMaxDepth) throw GAExWrongObjectType();
    if (node->kind == Node::kGroup) return node->group == nullptr || node->group->IsVisible(states);
    const int32_t count = node->children.GetCount();
    // An operator without operands is true whatever its kind, so an empty Or inside a Not makes
    // that Not false.
    if (count == 0) return true;
    switch (node->kind) {
        case Node::kNot:
            // Not looks at its first child and ignores further ones.
            return !Evaluate(node->children[0].get(), states, depth + 1);
        case Node::kAnd:
            for (int32_t i = 0; i < count; ++i)
                if (!Evaluate(node->children[i].get(), states, depth + 1)) return false;
            return true;
        case Node::kOr:
            for (int32_t i = 0; i < count; ++i)
                if (Evaluate(node->children[i].get(), states, depth + 1)) return true;
            return false;
        default:
            return true;
    }
}

std::unique_ptr<Node> Copy(const Node* node, Node* parent, int32_t depth) {
    if (depth > kMaxDepth) throw GAExWrongObjectType();
    // The children get the address of the new node as their parent; it stays valid when the
    // unique_ptr is returned, because the node itself does not move.
    auto copy = std::make_unique<Node>(parent, node->kind, node->group);
    for (const auto& child : node->children) copy->children.Append(Copy(child.get(), copy.get(), depth + 1));
    return copy;
}

// The tree as a VE value; an empty node writes nothing (invalid).
GAObject Write(const Node* node, const GADoc& doc, int32_t depth) {
    if (depth > kMaxDepth) throw GAExWrongObjectType();
    if (node->kind == Node::kGroup)
        return node->group != nullptr ? GAObject(node->group->GetDict()) : GAObject();
    const char* name = node->kind == Node::kNot ? "Not" : node->kind == Node::kAnd ? "And" : "Or";
    if (node->kind != Node::kNot && node->kind != Node::kAnd && node->kind != Node::kOr) return GAObject();
    GAArray array(doc, kGADirect);
    array.Append(GAName(doc, GBuffer(name), kGADirect));
    for (const auto& child : node->children) {
        const GAObject value = Write(child.get(), doc, depth + 1);
        // Children that write nothing are left out, but the operator stays: an And whose children
        // all vanish is still written as [/And].
        if (value.IsValid()) array.Append(value);
    }
    return array;
}

}  // namespace

GOOCMemberDict::GOOCMemberDict(GOOCProperties* owner, const GADict& dict) : GOOCGroupBase(owner, dict) {
    Build();
}

GOOCMemberDict::~GOOCMemberDict() = default;

void GOOCMemberDict::AddGroup(GOOCGroup* group) { groups.AddUnique(group); }

void GOOCMemberDict::Build() {
    // The old tree goes first, so if reading throws, no outdated tree is left behind.
    root.reset();
    groups = GArray<GOOCGroup*>();
    const GADict& dict = GetDict();
    // VE takes precedence: when it is present, P and OCGs are not looked at.
    if (dict.Has(kVE)) {
        root = ParseExpression(dict.GetArray(kVE));
        return;
    }
    if (!dict.Has(kOCGs)) return;
    // Any-on holds when P is missing and also when its name matches none of the four policies.
    int32_t policy = kGOOCAnyOn;
    if (dict.Has(kP)) {
        const GBuffer name = dict.GetName(kP).GetBytes();
        for (int32_t p = kGOOCAllOn; p <= kGOOCAllOff; ++p)
            if (name == GBuffer(PolicyName(p))) policy = p;
    }
    // The two off policies are built as negations: AnyOff is Not(And(...)) and AllOff is
    // Not(Or(...)). With A on and B off, AnyOff gives Not(false), so visible, and AllOff gives
    // Not(true), so hidden.
    const bool negated = policy == kGOOCAnyOff || policy == kGOOCAllOff;
    const int32_t op = policy == kGOOCAllOn || policy == kGOOCAnyOff ? Node::kAnd : Node::kOr;
    auto top = std::make_unique<Node>(nullptr, negated ? Node::kNot : op);
    Node* operands = top.get();
    if (negated) {
        top->children.Append(std::make_unique<Node>(top.get(), op));
        // Operands belong under the inner operator, so add can fill either shape through the same
        // pointer.
        operands = top->children[0].get();
    }
    const GAObject list = dict.Get(kOCGs);
    // Dictionaries count as operands, listed groups or not; null and
    // deleted references do not.
    int32_t candidates = 0;
    auto add = [&](const GAObject& element) {
        if (IsOfType(element, kGADictType)) ++candidates;
        GOOCGroup* group = GetOwner() != nullptr ? GetOwner()->GetGroupOfObject(element) : nullptr;
        if (group == nullptr) return;
        operands->children.Append(std::make_unique<Node>(operands, Node::kGroup, group));
        // The tree keeps repeats but the group list does not: OCGs [A A] gives two leaves and one
        // entry in groups.
        AddGroup(group);
    };
    if (IsOfType(list, kGAArrayType)) {
        const GAArray array(list);
        for (int32_t i = 0; i < array.GetCount(); ++i) add(array.Get(i));
    } else if (IsOfType(list, kGADictType)) {
        add(list);
    }
    // No operand leaves the dictionary without effect: visible.
    if (candidates == 0) return;
    root = std::move(top);
}

// Walks nested arrays with an explicit stack instead of recursion. For [/Or A [/Not B]] it opens
// Or, adds leaf A, opens Not below Or, adds leaf B, then pops Not and Or.
std::unique_ptr<Node> GOOCMemberDict::ParseExpression(const GAArray& ve) {
    struct Frame {
        Node* node;
        GAArray array;
        int32_t next;
    };
    GOPageTree::VisitedSet seen;
    std::vector<Frame> frames;
    std::unique_ptr<Node> top;
    auto open = [&](const GAArray& array, Node* parent) -> Node* {
        // The number of open frames is the nesting level of the array about to be opened, 0 for VE
        // itself.
        const int32_t depth = static_cast<int32_t>(frames.size());
        if (depth > kMaxDepth || !seen.TryEnter(array, depth)) throw GAExWrongObjectType();
        const int32_t op = array.GetCount() > 0 ? OperatorOf(array.Get(0)) : Node::kEmpty;
        // An array without a known operator adds no node and is skipped with its contents. At the
        // top level this means no tree, so the dictionary is visible.
        if (op == Node::kEmpty) return nullptr;
        auto node = std::make_unique<Node>(parent, op);
        Node* raw = node.get();
        if (parent == nullptr)
            top = std::move(node);
        else
            parent->children.Append(std::move(node));
        // Element 0 is the operator, so operands start at index 1.
        frames.push_back({raw, array, 1});
        return raw;
    };
    if (open(ve, nullptr) == nullptr) return nullptr;
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next >= frame.array.GetCount()) {
            frames.pop_back();
            continue;
        }
        const GAObject element = frame.array.Get(frame.next++);
        // Taken out of the frame because open may grow the vector, after which the frame reference
        // is no longer valid.
        Node* node = frame.node;
        if (IsOfType(element, kGAArrayType)) {
            open(GAArray(element), node);
            continue;
        }
        GOOCGroup* group = GetOwner() != nullptr ? GetOwner()->GetGroupOfObject(element) : nullptr;
        // Whatever resolves to no group, such as a number or a dictionary not listed in OCGs, is
        // passed over without an error.
        if (group == nullptr) continue;
        AddGroup(group);
        node->children.Append(std::make_unique<Node>(node, Node::kGroup, group));
    }
    return top;
}

void GOOCMemberDict::Describe(GString& text) const {
    GOOCProperties::CheckKept(GetOwner());
    GOOCVisibilityNode::GetText(root.get(), text, true);
}

bool GOOCMemberDict::IsVisible(const GOOCGroupStates& states) const {
    GOOCProperties::CheckKept(GetOwner());
    return root == nullptr || Evaluate(root.get(), states, 0);
}

bool GOOCMemberDict::Uses(const GOOCGroup* group) const {
    GOOCProperties::CheckKept(GetOwner());
    return groups.Contains(const_cast<GOOCGroup*>(group));
}

void GOOCMemberDict::CollectGroups(GArray<GOOCGroup*>& out) const {
    GOOCProperties::CheckKept(GetOwner());
    for (GOOCGroup* group : groups) out.AddUnique(group);
}

void GOOCMemberDict::SetMembership(const GArray<GOOCGroup*>& members, int32_t policy) {
    GOOCProperties::CheckKept(GetOwner());
    GADict dict = GetDict();
    const GADoc doc = dict.GetDoc();
    if (const char* name = PolicyName(policy))
        dict.Put(kP, GAName(doc, GBuffer(name), kGADirect));
    else
        dict.Remove(kP);
    // An empty list is written as an empty array; Build then finds no operand and the dictionary
    // is visible.
    if (members.GetCount() == 1) {
        dict.Put(kOCGs, members[0]->GetDict());
    } else {
        GAArray list(doc, kGADirect);
        for (GOOCGroup* group : members) list.Append(group->GetDict());
        dict.Put(kOCGs, list);
    }
    // VE has to go before Build runs, since Build would prefer it to the new policy and groups.
    dict.Remove(kVE);
    Build();
}

void GOOCMemberDict::SetExpression(const GOOCVisibilityNode* expression) {
    GOOCProperties::CheckKept(GetOwner());
    GADict dict = GetDict();
    const GADoc doc = dict.GetDoc();
    GAObject ve;
    if (expression != nullptr) {
        // Written out before the dictionary is touched, so a tree that is too deep throws with the
        // entries still as they were.
        ve = Write(expression, doc, 0);
        // A group alone is written as an Or of that group: VE is an array.
        if (ve.IsValid() && ve.GetType() != kGAArrayType) {
            GAArray wrapped(doc, kGADirect);
            wrapped.Append(GAName(doc, GBuffer("Or"), kGADirect));
            wrapped.Append(ve);
            ve = wrapped;
        }
    }
    if (ve.IsValid())
        dict.Put(kVE, ve);
    else
        dict.Remove(kVE);
    dict.Remove(kP);
    dict.Remove(kOCGs);
    Build();
}

// Needs an owner, as the copy is registered through GetMemberDict and belongs to the owner.
GOOCMemberDict* GOOCMemberDict::Clone() const {
    GOOCProperties::CheckKept(GetOwner());
    GAOCMDCloneStrategy strategy;
    GAObject copy = GetDict();
    copy.Clone(strategy, GetDict().GetDoc());
    return GetOwner()->GetMemberDict(GADict(copy));
}

std::unique_ptr<GOOCVisibilityNode> GOOCMemberDict::CopyExpression() const {
    GOOCProperties::CheckKept(GetOwner());
    if (root == nullptr) return nullptr;
    return Copy(root.get(), nullptr, 0);
}

// Returning 1 for a group dictionary keeps the reference to the same group. A copied group would
// not be listed in OCGs, and GetGroup would give null for it.
int32_t GAOCMDCloneStrategy::DecideElement(const GAObject& element) {
    if (IsOfType(element, kGADictType)) {
        const GAObject type = GADict(element).Get(kType);
        if (IsOfType(type, kGANameType) && GAName(type).GetBytes() == kOCGName) return 1;
    }
    return GADeepCloneStrategy::DecideElement(element);
}

// Entries follow the same rule as array elements, since OCGs may hold a single group directly
// instead of an array.
int32_t GAOCMDCloneStrategy::DecideEntry(const GName&, const GAObject& value) { return DecideElement(value); }
