/*
 * Writes an optional-content visibility expression as text, removes a group from it and tears it
 * down, each with an explicit stack so that deep nesting cannot exhaust the call stack. GetText
 * expands nodes into pieces and asks GetLabel for the wording of groups and operators. RemoveGroup
 * finishes children before their operator and uses RemoveChild to delete what became empty. Child
 * pointers must not be null, since the walks read through them unchecked.
 */
#include "pdf/document/GOOCVisibilityNode.h"

#include <utility>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "pdf/interactive/GOOCGroup.h"

namespace {

// The ids run Not, Or, And while Kind runs kNot, kAnd, kOr, so an id cannot be computed from a
// kind by adding an offset.
constexpr int32_t kNotText = 1130540;
constexpr int32_t kOrText = 1130541;
constexpr int32_t kAndText = 1130542;

using Node = GOOCVisibilityNode;

bool IsOperator(const Node* node) { return node->kind >= Node::kNot && node->kind <= Node::kOr; }

// One step of the text: a node to write (at top level or not), a node's
// label, or a piece of text.
struct Piece {
    enum Kind { kNode, kLabel, kText } kind;
    const Node* node;
    bool top;
    const char* text;
};

}  // namespace

GOOCVisibilityNode::~GOOCVisibilityNode() {
    std::vector<std::unique_ptr<Node>> doomed;
    for (auto& child : children) doomed.push_back(std::move(child));
    children = GArray<std::unique_ptr<Node>>();
    while (!doomed.empty()) {
        std::unique_ptr<Node> node = std::move(doomed.back());
        doomed.pop_back();
        // The children move to the heap list before their owner goes, so a node is destroyed ahead
        // of its descendants and the destructor must not read parent.
        for (auto& child : node->children) doomed.push_back(std::move(child));
        // Moved-from pointers are null; left in the array, they would be queued by the node's own
        // destructor and dereferenced there.
        node->children = GArray<std::unique_ptr<Node>>();
    }
}

void GOOCVisibilityNode::GetLabel(const Node* node, GString& text) {
    text = GString();
    if (node == nullptr) return;
    if (node->group != nullptr) {
        node->group->GetText(text);
        return;
    }
    switch (node->kind) {
        case kNot:
            text = GStringFileManager::GetString(kNotText);
            break;
        case kAnd:
            text = GStringFileManager::GetString(kAndText);
            break;
        case kOr:
            text = GStringFileManager::GetString(kOrText);
            break;
        default:
            break;
    }
}

void GOOCVisibilityNode::GetText(const Node* root, GString& text, bool quoteGroups) {
    text = GString();
    if (root == nullptr) return;
    // Taken from the back: each operator pushes its parts last first.
    std::vector<Piece> pending{{Piece::kNode, root, true, nullptr}};
    std::vector<Piece> parts;
    GString label;
    while (!pending.empty()) {
        const Piece piece = pending.back();
        pending.pop_back();
        if (piece.kind == Piece::kText) {
            text += GString(piece.text);
            continue;
        }
        const Node* node = piece.node;
        if (piece.kind == Piece::kLabel || !IsOperator(node)) {
            GetLabel(node, label);
            const bool quoted = quoteGroups && node->group != nullptr;
            if (quoted) text += GString("'");
            text += label;
            if (quoted) text += GString("'");
            continue;
        }
        const int32_t count = node->children.GetCount();
        if (count == 0) continue;
        parts.clear();
        if (node->kind == kNot) {
            if (!piece.top) parts.push_back({Piece::kText, nullptr, false, "( "});
            parts.push_back({Piece::kLabel, node, false, nullptr});
            parts.push_back({Piece::kText, nullptr, false, " "});
            parts.push_back({Piece::kNode, node->children[0].get(), false, nullptr});
            if (!piece.top) parts.push_back({Piece::kText, nullptr, false, " )"});
        } else {
            const bool parens = count > 1 && !piece.top;
            // A single operand inherits the top level, as no joiner is written beside it: an AND
            // whose one child is A OR B gives A OR B without parentheses.
            const bool childTop = piece.top && count == 1;
            if (parens) parts.push_back({Piece::kText, nullptr, false, "( "});
            for (int32_t i = 0; i < count; ++i) {
                if (i > 0) {
                    parts.push_back({Piece::kText, nullptr, false, " "});
                    parts.push_back({Piece::kLabel, node, false, nullptr});
                    parts.push_back({Piece::kText, nullptr, false, " "});
                }
                parts.push_back({Piece::kNode, node->children[i].get(), childTop, nullptr});
            }
            if (parens) parts.push_back({Piece::kText, nullptr, false, " )"});
        }
        // Reversed, so that the first part is popped first. For ( A AND B ) OR C the root pushes
        // C, space, OR, space and the AND node; the AND node is popped next and its seven parts
        // are written before OR comes up.
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    }
}

// Each frame holds an operator and the child index it has reached; a finished child hands answer
// to its parent's frame. Taking B out of A AND B: index 1 matches and is deleted, index 0 does not
// match, and the AND stays with A alone and answers true.
bool GOOCVisibilityNode::RemoveGroup(Node* root, const GOOCGroup* group) {
    if (root == nullptr) return false;
    if (!IsOperator(root)) {
        if (group == nullptr || root->group != group) return false;
        root->kind = kEmpty;
        root->group = nullptr;
        return true;
    }
    struct Frame {
        Node* node;
        int32_t next;
        bool removed;
    };
    std::vector<Frame> frames{{root, root->children.GetCount() - 1, false}};
    // What the last finished child answered, for its parent's frame.
    bool answer = false;
    bool haveAnswer = false;
    while (true) {
        Frame& frame = frames.back();
        if (haveAnswer) {
            haveAnswer = false;
            if (answer) {
                frame.removed = true;
                // Going from the last index down, a deletion shifts only children already visited.
                if (frame.node->children[frame.next]->kind == kEmpty)
                    RemoveChild(frame.node->children, frame.next);
            }
            --frame.next;
        }
        if (frame.next >= 0) {
            Node* child = frame.node->children[frame.next].get();
            if (IsOperator(child)) {
                // push_back may move the frames, so frame must not be used after it.
                frames.push_back({child, child->children.GetCount() - 1, false});
                continue;
            }
            answer = group != nullptr && child->group == group;
            if (answer) {
                child->kind = kEmpty;
                child->group = nullptr;
            }
            haveAnswer = true;
            continue;
        }
        if (frame.node->children.GetCount() == 0) {
            frame.node->kind = kEmpty;
            frame.node->group = nullptr;
        }
        answer = frame.removed;
        frames.pop_back();
        if (frames.empty()) return answer;
        haveAnswer = true;
    }
}

void GOOCVisibilityNode::RemoveChild(GArray<std::unique_ptr<Node>>& children, int32_t index) {
    if (index < 0 || index >= children.GetCount()) return;
    // Holding the child until the function ends lets its subtree be destroyed after the array has
    // closed the gap.
    std::unique_ptr<Node> doomed = std::move(children[index]);
    children.RemoveAt(index);
}
