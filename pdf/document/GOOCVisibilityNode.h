#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"

class GOOCGroup;
class GString;

// One node of an optional-content visibility expression: a group leaf, an
// operator over its children, or an empty node (a leaf whose group was
// removed, or an operator left without operands). A node owns its
// children. None of the operations recurses on the expression's depth.
struct GOOCVisibilityNode {
    enum Kind : int32_t { kEmpty = 0, kGroup = 1, kNot = 2, kAnd = 3, kOr = 4 };

    GOOCVisibilityNode() = default;
    GOOCVisibilityNode(GOOCVisibilityNode* parent, int32_t kind, GOOCGroup* group = nullptr)
        : parent(parent), kind(kind), group(group) {}
    // Deletes the subtree, deepest nodes first, without recursion.
    ~GOOCVisibilityNode();
    GOOCVisibilityNode(const GOOCVisibilityNode&) = delete;
    GOOCVisibilityNode& operator=(const GOOCVisibilityNode&) = delete;

    // The expression below node as a top-level text: "A AND B",
    // "NOT ( A OR B )", "( A AND B ) OR C"; with quoteGroups the group
    // names stand in single quotes.
    static void GetText(const GOOCVisibilityNode* node, GString& text, bool quoteGroups = false);
    // The group's display text for a group node; "NOT", "AND" or "OR"
    // (1130540, 1130542, 1130541 of the current language) for an operator;
    // empty otherwise.
    static void GetLabel(const GOOCVisibilityNode* node, GString& text);
    // Removes the group's leaves below node; an operator left without
    // children becomes empty. True when something was removed.
    static bool RemoveGroup(GOOCVisibilityNode* node, const GOOCGroup* group);
    // Deletes the child at index with its subtree, keeping the others'
    // order.
    static void RemoveChild(GArray<std::unique_ptr<GOOCVisibilityNode>>& children, int32_t index);

    // Not owned.
    GOOCVisibilityNode* parent = nullptr;
    int32_t kind = kEmpty;
    // The group of a group node; not owned.
    GOOCGroup* group = nullptr;
    GArray<std::unique_ptr<GOOCVisibilityNode>> children;
};
