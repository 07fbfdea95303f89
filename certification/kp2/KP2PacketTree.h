#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/core/GXmpToolkit.h"

namespace KP2 {

// The properties of an XMP packet as a read-only tree, read in one
// streaming pass and answering as the XMP toolkit answers for the same
// packet. It takes only the plain forms the toolkit writes (and the
// benchmarks' and tests' packets use): property elements, rdf:parseType
// "Resource" and nested rdf:Description structs, rdf:Bag, rdf:Seq and
// rdf:Alt arrays, simple values with an xml:lang. Any other form, a form
// the toolkit would change while it reads (language tags it normalises,
// alternatives it reorders), or a packet it may refuse, is not taken: Read
// then answers null and the toolkit reads the packet. A lookup whose answer
// the tree cannot give as the toolkit would throws Unsure, for the same.
class PacketTree {
public:
    // Thrown by a lookup the tree cannot answer as the toolkit would.
    struct Unsure {};

    // foreign: whether top-level properties of other namespaces than the
    // version-2 and GWG ones are taken:
    // for packets that the toolkit itself wrote from an object it had read,
    // which its aliases and repairs of known schemas no longer change.
    static std::unique_ptr<PacketTree> Read(std::string_view packet, bool foreign);

    ~PacketTree();
    PacketTree(const PacketTree&) = delete;
    PacketTree& operator=(const PacketTree&) = delete;

    // The toolkit's lookups of GXmpMeta, for the paths that the typed fields
    // compose: "prefix:name" steps, "[index]" and "[last()]" items, and a
    // last "?xml:lang" step.
    bool GetProperty(const std::string& ns, const std::string& path, std::string* value,
                     uint32_t* options) const;
    bool GetPropertyDate(const std::string& ns, const std::string& path, XmpDateTime* value) const;
    bool GetPropertyInt32(const std::string& ns, const std::string& path, int32_t* value) const;
    bool GetArrayItem(const std::string& ns, const std::string& path, int32_t index, std::string* value,
                      uint32_t* options) const;
    int32_t CountArrayItems(const std::string& ns, const std::string& path) const;

    struct Node {
        uint32_t name = 0;  // 0: an array item
        uint32_t options = 0;
        uint32_t valueAt = 0;
        uint32_t valueLength = 0;
        uint32_t langAt = 0;
        uint32_t langLength = 0;
        uint32_t firstChild = 0;  // 0: none
        uint32_t lastChild = 0;
        uint32_t next = 0;
        uint32_t children = 0;
        // The last item found in an array, and its index: items are read
        // in order.
        mutable uint32_t cursor = 0;
        mutable int32_t cursorIndex = 0;
        bool hasLang = false;
    };

private:
    class Builder;
    // A prefix as the toolkit keeps it (with the colon): its namespace and
    // the namespace's id in the packet (0: unused there).
    struct Prefix {
        std::string uri;
        uint32_t ns = 0;
    };
    PacketTree();

    // A namespace's id, or 0 when the packet does not use it.
    uint32_t FindNamespace(std::string_view uri) const;
    uint32_t FindName(uint32_t ns, std::string_view local) const;
    // The node at path (0: absent); lang tells a last "?xml:lang" step.
    uint32_t Resolve(const std::string& ns, const std::string& path, bool& lang) const;
    uint32_t Step(uint32_t parent, std::string_view step) const;
    // The name id of "prefix:name" (colon: where its colon stands), or 0.
    uint32_t NameOfStep(std::string_view name, size_t colon) const;
    uint32_t Item(uint32_t array, int32_t index) const;
    // What a lookup that found the node answers.
    bool Answer(const Node& node, std::string* value, uint32_t* options) const;
    std::string_view Value(const Node& node) const { return {text.data() + node.valueAt, node.valueLength}; }

    std::vector<Node> nodes;  // 0 is the root
    std::string text;
    std::vector<std::string> namespaces;  // 0 unused
    // Names by namespace id and local name.
    std::vector<std::unordered_map<std::string, uint32_t>> names;
    std::unordered_map<uint32_t, uint32_t> topLevel;
    const Prefix& PrefixOf(std::string_view prefix) const;
    mutable std::unordered_map<std::string, Prefix> prefixes;
    // The last parent path resolved, and the last prefix.
    mutable std::string lastParentPath;
    mutable uint32_t lastParent = 0;
    mutable std::string lastPrefix;
    mutable const Prefix* lastPrefixEntry = nullptr;
    // The schema and first prefix last found to agree.
    mutable const std::string* lastSchema = nullptr;
    mutable std::string lastSchemaPrefix;
    static constexpr size_t kStepSlots = 127;
    struct StepSlot {
        std::string step;
        uint32_t id = 0;
        bool used = false;
    };
    mutable std::vector<StepSlot> stepSlots = std::vector<StepSlot>(kStepSlots);
};

}  // namespace KP2
