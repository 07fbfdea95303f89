#include "certification/kp2/KP2PacketTree.h"

#include <QByteArray>
#include <cstring>

#include "certification/kp2/KP2Constants.h"
#include "core/xml/BoundedXml.h"

namespace KP2 {

namespace {

constexpr char kRDF[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char kXML[] = "http://www.w3.org/XML/1998/namespace";
constexpr char kMeta[] = "adobe:ns:meta/";

constexpr uint32_t kHasQualifiers = 0x10;
constexpr uint32_t kIsQualifier = 0x20;
constexpr uint32_t kHasLang = 0x40;
constexpr uint32_t kStruct = 0x100;
constexpr uint32_t kArray = 0x200;
constexpr uint32_t kOrdered = 0x400;
constexpr uint32_t kAlternate = 0x800;
constexpr uint32_t kAltText = 0x1000;
constexpr uint32_t kComposite = kStruct | kArray | kOrdered | kAlternate | kAltText;

// More fields than this in one struct are not checked for repeats here.
constexpr uint32_t kMaxFields = 64;
// Nor more items than this in one alternative.
constexpr uint32_t kMaxAlternatives = 16;

bool Is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

bool IsBlank(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') return false;
    return true;
}

// The toolkit writes these URIs back as they stand (see
// GXmpHasWritableNamespaces).
bool IsWritable(const char* uri) {
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(uri); *c; ++c)
        if (*c < 0x20 || *c == '"' || *c == '&' || *c == '<' || *c == '>' || *c == '\'' || *c == 0x7F)
            return false;
    return true;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Language tags the toolkit keeps as they are: "x-default", two or three
// lower-case letters, and those with a region of two capitals.
bool IsPlainLanguage(std::string_view lang) {
    if (lang == "x-default") return true;
    size_t primary = 0;
    while (primary < lang.size() && IsLower(lang[primary])) ++primary;
    if (primary < 2 || primary > 3) return false;
    if (primary == lang.size()) return true;
    return lang.size() == primary + 3 && lang[primary] == '-' && IsUpper(lang[primary + 1]) &&
           IsUpper(lang[primary + 2]);
}

int32_t Digits(std::string_view text, size_t at, size_t count) {
    int32_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int32_t DaysIn(int32_t year, int32_t month) {
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// The streaming pass: a frame for each open element, checked against the
// plain forms as it opens and closes.
class PacketTree::Builder : public XmlEvents {
public:
    Builder(PacketTree& tree, bool foreign) : tree(tree), foreign(foreign) {
        kp2 = Namespace(Constants::kNamespaceURI);
        gwg = Namespace(Constants::kGWGNamespaceURI);
    }

    bool StartElement(const char* uri, const char* localName, int count, const char** attributes) override {
        Frame* top = frames.empty() ? nullptr : &frames.back();
        const Kind kind = top ? top->kind : kDocument;
        switch (kind) {
            case kDocument:
                if (seenRoot) return false;
                seenRoot = true;
                if (Is(uri, kMeta) && (Is(localName, "xmpmeta") || Is(localName, "xapmeta"))) {
                    for (int i = 0; i < count; ++i)
                        if (!Is(attributes[5 * i + 2], kMeta)) return false;
                    frames.push_back({kWrapper, 0, 0});
                    return true;
                }
                return OpenRDF(uri, localName, count);
            case kWrapper:
                if (seenRDF) return false;
                return OpenRDF(uri, localName, count);
            case kRDFElement:
                return OpenDescription(uri, localName, count, attributes);
            case kDescription:
            case kStructFields:
            case kInnerDescription:
                return OpenProperty(kind == kDescription ? 0 : top->node, uri, localName, count, attributes);
            case kArrayItems:
                if (!Is(uri, kRDF) || !Is(localName, "li")) return false;
                return OpenProperty(top->node, nullptr, nullptr, count, attributes);
            case kValue:
                return OpenContainer(*top, uri, localName, count);
            case kClosed:
                return false;
        }
        return false;
    }

    bool EndElement() override {
        if (frames.empty()) return false;
        const Frame frame = frames.back();
        frames.pop_back();
        if (frame.kind == kValue) {
            Node& node = tree.nodes[frame.node];
            node.valueLength = static_cast<uint32_t>(tree.text.size() - node.valueAt);
        } else if (frame.kind == kArrayItems) {
            if (!CloseArray(frame.node)) return false;
        }
        // A property whose array or struct element closed takes nothing more.
        if ((frame.kind == kArrayItems || frame.kind == kInnerDescription) && !frames.empty())
            frames.back().kind = kClosed;
        return true;
    }

    bool Text(const char* text, int length) override {
        if (!frames.empty() && frames.back().kind == kValue) {
            if (tree.text.size() + size_t(length) > 0xFFFFFFFFu) return false;
            tree.text.append(text, static_cast<size_t>(length));
            return true;
        }
        return IsBlank(text, length);
    }

    // Only the packet's own wrapper instructions, outside its elements.
    bool Instruction(const char*) override { return frames.empty(); }
    bool Other() override { return false; }

    bool Finished() const { return seenRDF && frames.empty(); }

private:
    enum Kind {
        kDocument,
        kWrapper,
        kRDFElement,
        kDescription,
        // A property element whose content is not known yet: a simple
        // value, or one array or struct element.
        kValue,
        kStructFields,
        kArrayItems,
        kInnerDescription,
        kClosed,
    };
    struct Frame {
        Kind kind;
        uint32_t node;
        // The names below 64 that the struct's fields have.
        uint64_t names = 0;
    };

    uint32_t Namespace(const char* uri) {
        for (uint32_t i = 1; i < tree.namespaces.size(); ++i)
            if (tree.namespaces[i] == uri) return i;
        tree.namespaces.emplace_back(uri);
        tree.names.emplace_back();
        return static_cast<uint32_t>(tree.namespaces.size() - 1);
    }

    // The id of a name: libxml2 keeps one copy of each name and URI, so the
    // pair of pointers finds it again without comparing texts.
    // The id of a property's name, or kNoName for a name no property may
    // have. libxml2 keeps one copy of each name and URI, so the pair of
    // pointers finds it again without comparing texts.
    static constexpr uint32_t kNoName = 0xFFFFFFFFu;
    uint32_t Name(const char* uri, const char* localName, uint32_t& ns) {
        const size_t slot =
            (reinterpret_cast<uintptr_t>(uri) * 31 + reinterpret_cast<uintptr_t>(localName)) % kNameSlots;
        NameSlot& cached = nameSlots[slot];
        if (cached.uri != uri || cached.localName != localName) {
            cached.uri = uri;
            cached.localName = localName;
            cached.id = NameOf(uri, localName, cached.ns);
        }
        ns = cached.ns;
        return cached.id;
    }

    uint32_t NameOf(const char* uri, const char* localName, uint32_t& ns) {
        if (Is(uri, kRDF) || Is(uri, kXML) || Is(uri, kMeta) || !IsWritable(uri)) return kNoName;
        ns = Namespace(uri);
        auto& locals = tree.names[ns];
        auto added = locals.emplace(localName, static_cast<uint32_t>(namesMade));
        if (added.second) ++namesMade;
        return added.first->second;
    }

    bool OpenRDF(const char* uri, const char* localName, int count) {
        if (!Is(uri, kRDF) || !Is(localName, "RDF") || count != 0) return false;
        seenRDF = true;
        frames.push_back({kRDFElement, 0, 0});
        return true;
    }

    bool OpenDescription(const char* uri, const char* localName, int count, const char** attributes) {
        if (!Is(uri, kRDF) || !Is(localName, "Description")) return false;
        for (int i = 0; i < count; ++i) {
            const char** attribute = attributes + 5 * i;
            const char* attributeUri = attribute[2];
            if (Is(attributeUri, kRDF)) {
                // Every description of the packet describes the same thing.
                if (!Is(attribute[0], "about") || attribute[3] != attribute[4]) return false;
                continue;
            }
            const uint32_t node = AddNode(0, attributeUri, attribute[0]);
            if (node == 0) return false;
            Node& made = tree.nodes[node];
            made.valueAt = static_cast<uint32_t>(tree.text.size());
            tree.text.append(attribute[3], static_cast<size_t>(attribute[4] - attribute[3]));
            made.valueLength = static_cast<uint32_t>(tree.text.size() - made.valueAt);
        }
        frames.push_back({kDescription, 0, 0});
        return true;
    }

    // A property (uri and localName) or an array item (both null) below
    // parent.
    bool OpenProperty(uint32_t parent, const char* uri, const char* localName, int count,
                      const char** attributes) {
        const uint32_t node = uri || localName ? AddNode(parent, uri, localName) : AddItem(parent);
        if (node == 0) return false;
        bool resource = false;
        for (int i = 0; i < count; ++i) {
            const char** attribute = attributes + 5 * i;
            const std::string_view value(attribute[3], static_cast<size_t>(attribute[4] - attribute[3]));
            if (Is(attribute[2], kXML) && Is(attribute[0], "lang") && !tree.nodes[node].hasLang) {
                if (!IsPlainLanguage(value)) return false;
                Node& made = tree.nodes[node];
                made.hasLang = true;
                made.langAt = static_cast<uint32_t>(tree.text.size());
                made.langLength = static_cast<uint32_t>(value.size());
                made.options |= kHasQualifiers | kHasLang;
                tree.text.append(value);
            } else if (Is(attribute[2], kRDF) && Is(attribute[0], "parseType") && value == "Resource" &&
                       !resource) {
                resource = true;
            } else {
                return false;
            }
        }
        Node& made = tree.nodes[node];
        if (resource) {
            if (made.hasLang) return false;
            made.options |= kStruct;
            frames.push_back({kStructFields, node, 0});
            return true;
        }
        made.valueAt = static_cast<uint32_t>(tree.text.size());
        frames.push_back({kValue, node, 0});
        return true;
    }

    // The one element inside a property: an array or a struct.
    bool OpenContainer(Frame& frame, const char* uri, const char* localName, int count) {
        Node& node = tree.nodes[frame.node];
        if (node.hasLang || count != 0 || !Is(uri, kRDF)) return false;
        // What stood before the element is white space, and no value.
        if (!IsBlank(tree.text.data() + node.valueAt, static_cast<int>(tree.text.size() - node.valueAt)))
            return false;
        tree.text.resize(node.valueAt);
        node.valueAt = 0;
        if (Is(localName, "Description")) {
            node.options |= kStruct;
            frame.kind = kClosed;
            frames.push_back({kInnerDescription, frame.node, 0});
            return true;
        }
        if (Is(localName, "Bag")) {
            node.options |= kArray;
        } else if (Is(localName, "Seq")) {
            node.options |= kArray | kOrdered;
        } else if (Is(localName, "Alt")) {
            node.options |= kArray | kOrdered | kAlternate;
        } else {
            return false;
        }
        frame.kind = kClosed;
        frames.push_back({kArrayItems, frame.node, 0});
        return true;
    }

    // An alternative whose items all carry a language is a text in several
    // languages; it is taken only when the toolkit leaves it as written.
    bool CloseArray(uint32_t array) {
        Node& node = tree.nodes[array];
        if (!(node.options & kAlternate) || node.children == 0) return true;
        for (uint32_t child = node.firstChild; child; child = tree.nodes[child].next) {
            const Node& item = tree.nodes[child];
            if ((item.options & kComposite) || !item.hasLang) return true;
        }
        if (node.children > kMaxAlternatives) return false;
        node.options |= kAltText;
        uint32_t position = 0;
        uint32_t defaultItem = 0;
        for (uint32_t child = node.firstChild; child; child = tree.nodes[child].next, ++position) {
            const std::string_view lang = Lang(tree.nodes[child]);
            if (lang == "x-default") {
                if (position != 0) return false;
                defaultItem = child;
            }
            for (uint32_t other = tree.nodes[child].next; other; other = tree.nodes[other].next)
                if (Lang(tree.nodes[other]) == lang) return false;
        }
        if (defaultItem != 0 && node.children == 2) {
            const Node& second = tree.nodes[tree.nodes[defaultItem].next];
            if (tree.Value(second) != tree.Value(tree.nodes[defaultItem])) return false;
        }
        return true;
    }

    std::string_view Lang(const Node& node) const {
        return {tree.text.data() + node.langAt, node.langLength};
    }

    uint32_t AddNode(uint32_t parent, const char* uri, const char* localName) {
        if (uri == nullptr || localName == nullptr) return 0;
        uint32_t ns = 0;
        const uint32_t id = Name(uri, localName, ns);
        if (id == kNoName) return 0;
        const uint32_t name = id + 1;
        if (parent == 0) {
            if (!foreign && ns != kp2 && ns != gwg) return 0;
            if (!tree.topLevel.emplace(name, 0).second) return 0;
            const uint32_t node = Link(parent, name);
            tree.topLevel[name] = node;
            return node;
        }
        const Node& holder = tree.nodes[parent];
        if (holder.children >= kMaxFields) return 0;
        uint64_t& seenNames = frames.back().names;
        if (name < 64) {
            if (seenNames & (uint64_t(1) << name)) return 0;
            seenNames |= uint64_t(1) << name;
        } else {
            for (uint32_t child = holder.firstChild; child; child = tree.nodes[child].next)
                if (tree.nodes[child].name == name) return 0;
        }
        return Link(parent, name);
    }

    uint32_t AddItem(uint32_t array) { return Link(array, 0); }

    uint32_t Link(uint32_t parent, uint32_t name) {
        if (tree.nodes.size() >= 0xFFFFFFFFu) return 0;
        const uint32_t node = static_cast<uint32_t>(tree.nodes.size());
        tree.nodes.emplace_back();
        tree.nodes[node].name = name;
        Node& holder = tree.nodes[parent];
        if (holder.lastChild) {
            tree.nodes[holder.lastChild].next = node;
        } else {
            holder.firstChild = node;
        }
        holder.lastChild = node;
        ++holder.children;
        return node;
    }

    PacketTree& tree;
    bool foreign;
    uint32_t kp2 = 0;
    uint32_t gwg = 0;
    bool seenRoot = false;
    bool seenRDF = false;
    std::vector<Frame> frames;
    static constexpr size_t kNameSlots = 509;
    struct NameSlot {
        const char* uri = nullptr;
        const char* localName = nullptr;
        uint32_t id = 0;
        uint32_t ns = 0;
    };
    std::vector<NameSlot> nameSlots = std::vector<NameSlot>(kNameSlots);
    uint32_t namesMade = 0;
};

PacketTree::PacketTree() : nodes(1), namespaces(1), names(1) {}

PacketTree::~PacketTree() = default;

std::unique_ptr<PacketTree> PacketTree::Read(std::string_view packet, bool foreign) {
    // Packets in other encodings than UTF-8, or with a byte order mark, the
    // toolkit converts its own way: a packet starts with markup or blanks.
    if (packet.size() < 2 || (packet[0] != '<' && !IsBlank(packet.data(), 1)) || packet[1] == 0)
        return nullptr;
    if (packet.size() > size_t(INT32_MAX)) return nullptr;
    // The toolkit reads character references its own way.
    if (packet.find("&#") != std::string_view::npos) return nullptr;
    if (packet.substr(0, 5) == "<?xml") {
        const size_t end = packet.find("?>");
        const std::string_view declaration = packet.substr(0, end);
        const size_t encoding = declaration.find("encoding");
        if (encoding != std::string_view::npos) {
            const std::string_view rest = declaration.substr(encoding);
            if (rest.find("UTF-8") == std::string_view::npos && rest.find("utf-8") == std::string_view::npos)
                return nullptr;
        }
    }
    std::unique_ptr<PacketTree> tree(new PacketTree());
    tree->nodes.reserve(packet.size() / 64 + 16);
    tree->text.reserve(packet.size() / 4 + 16);
    Builder builder(*tree, foreign);
    const QByteArray bytes = QByteArray::fromRawData(packet.data(), static_cast<qsizetype>(packet.size()));
    if (!BoundedXml::ReadEvents(bytes, builder) || !builder.Finished()) return nullptr;
    return tree;
}

uint32_t PacketTree::FindNamespace(std::string_view uri) const {
    for (uint32_t i = 1; i < namespaces.size(); ++i)
        if (namespaces[i] == uri) return i;
    return 0;
}

uint32_t PacketTree::FindName(uint32_t ns, std::string_view local) const {
    if (ns == 0) return 0;
    const auto& locals = names[ns];
    auto found = locals.find(std::string(local));
    return found == locals.end() ? 0 : found->second + 1;
}

const PacketTree::Prefix& PacketTree::PrefixOf(std::string_view prefix) const {
    if (lastPrefixEntry && prefix == lastPrefix) return *lastPrefixEntry;
    const std::string key(prefix);
    auto known = prefixes.find(key);
    if (known == prefixes.end()) {
        Prefix entry;
        // A prefix the toolkit does not know is its error, not an absence.
        if (!GXmpPrefixNamespace(key, &entry.uri)) throw Unsure();
        entry.ns = FindNamespace(entry.uri);
        known = prefixes.emplace(key, std::move(entry)).first;
    }
    lastPrefix = key;
    lastPrefixEntry = &known->second;
    return known->second;
}

uint32_t PacketTree::NameOfStep(std::string_view name, size_t colon) const {
    // The few names the fields use come again and again.
    const size_t slot = (name.size() * 31 + static_cast<unsigned char>(name.back()) * 7 +
                         static_cast<unsigned char>(name[name.size() / 2])) %
                        kStepSlots;
    StepSlot& cached = stepSlots[slot];
    if (!cached.used || cached.step != name) {
        const Prefix& known = PrefixOf(name.substr(0, colon + 1));
        cached.id = FindName(known.ns, name.substr(colon + 1));
        cached.step.assign(name);
        cached.used = true;
    }
    return cached.id;
}

uint32_t PacketTree::Item(uint32_t array, int32_t index) const {
    const Node& node = nodes[array];
    if (!(node.options & kArray)) throw Unsure();
    if (index < 1 || static_cast<uint32_t>(index) > node.children) return 0;
    // Items are read in order: the last one found is the start of the walk.
    int32_t at = 1;
    uint32_t item = node.firstChild;
    if (node.cursor != 0 && node.cursorIndex <= index) {
        at = node.cursorIndex;
        item = node.cursor;
    }
    while (at < index) {
        item = nodes[item].next;
        ++at;
    }
    node.cursor = item;
    node.cursorIndex = index;
    return item;
}

uint32_t PacketTree::Step(uint32_t parent, std::string_view step) const {
    // "prefix:name", then any "[index]" and "[last()]".
    const size_t bracket = step.find('[');
    const std::string_view name = step.substr(0, bracket);
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) throw Unsure();
    const uint32_t id = NameOfStep(name, colon);
    uint32_t node = 0;
    if (id != 0) {
        if (parent == 0) {
            auto found = topLevel.find(id);
            node = found == topLevel.end() ? 0 : found->second;
        } else {
            if (!(nodes[parent].options & kStruct)) throw Unsure();
            for (uint32_t child = nodes[parent].firstChild; child; child = nodes[child].next)
                if (nodes[child].name == id) {
                    node = child;
                    break;
                }
        }
    } else if (parent != 0 && !(nodes[parent].options & kStruct)) {
        throw Unsure();
    }
    std::string_view rest = bracket == std::string_view::npos ? std::string_view() : step.substr(bracket);
    while (!rest.empty()) {
        const size_t close = rest.find(']');
        if (rest[0] != '[' || close == std::string_view::npos) throw Unsure();
        const std::string_view inside = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        if (node == 0) continue;
        if (inside == "last()") {
            if (!(nodes[node].options & kArray)) throw Unsure();
            node = nodes[node].lastChild;
            continue;
        }
        if (inside.empty() || inside.size() > 9) throw Unsure();
        const int32_t index = Digits(inside, 0, inside.size());
        if (index < 1) throw Unsure();
        node = Item(node, index);
    }
    return node;
}

uint32_t PacketTree::Resolve(const std::string& ns, const std::string& path, bool& lang) const {
    lang = false;
    std::string_view steps(path);
    if (steps.empty() || steps.front() == '/' || steps.back() == '/') throw Unsure();
    // The schema of the first step is the one asked for.
    const size_t colon = steps.find(':');
    if (colon == std::string_view::npos) throw Unsure();
    const std::string_view schemaPrefix = steps.substr(0, colon + 1);
    if (&ns != lastSchema || schemaPrefix != lastSchemaPrefix) {
        if (PrefixOf(schemaPrefix).uri != ns) throw Unsure();
        lastSchema = &ns;
        lastSchemaPrefix.assign(schemaPrefix);
    }
    const size_t slash = steps.rfind('/');
    std::string_view last = steps;
    uint32_t parent = 0;
    if (slash != std::string_view::npos) {
        const std::string_view parentPath = steps.substr(0, slash);
        last = steps.substr(slash + 1);
        if (parentPath == lastParentPath && !lastParentPath.empty()) {
            parent = lastParent;
        } else {
            parent = Resolve(ns, std::string(parentPath), lang);
            if (lang) throw Unsure();
            lastParentPath.assign(parentPath);
            lastParent = parent;
        }
        if (parent == 0) return 0;
    }
    if (last.empty()) throw Unsure();
    if (last[0] == '?') {
        if (last != "?xml:lang" || slash == std::string_view::npos) throw Unsure();
        lang = true;
        return nodes[parent].hasLang ? parent : 0;
    }
    return Step(parent, last);
}

bool PacketTree::Answer(const Node& node, std::string* value, uint32_t* options) const {
    // Structs and arrays have an empty value, as in the toolkit.
    if (value) {
        if (node.options & kComposite) {
            value->clear();
        } else {
            value->assign(Value(node));
        }
    }
    if (options) *options = node.options;
    return true;
}

bool PacketTree::GetProperty(const std::string& ns, const std::string& path, std::string* value,
                             uint32_t* options) const {
    bool lang = false;
    const uint32_t found = Resolve(ns, path, lang);
    if (found == 0) return false;
    if (lang) {
        const Node& node = nodes[found];
        if (value) value->assign(text.data() + node.langAt, node.langLength);
        if (options) *options = kIsQualifier;
        return true;
    }
    return Answer(nodes[found], value, options);
}

bool PacketTree::GetPropertyDate(const std::string& ns, const std::string& path, XmpDateTime* value) const {
    std::string text;
    uint32_t options = 0;
    if (!GetProperty(ns, path, &text, &options)) return false;
    if (options & (kComposite | kIsQualifier)) throw Unsure();
    // Only "YYYY-MM-DDThh:mm:ssZ"; the toolkit reads the other forms.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        throw Unsure();
    const int32_t year = Digits(text, 0, 4);
    const int32_t month = Digits(text, 5, 2);
    const int32_t day = Digits(text, 8, 2);
    const int32_t hour = Digits(text, 11, 2);
    const int32_t minute = Digits(text, 14, 2);
    const int32_t second = Digits(text, 17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw Unsure();
    if (value) {
        *value = XmpDateTime{};
        value->year = year;
        value->month = month;
        value->day = day;
        value->hour = hour;
        value->minute = minute;
        value->second = second;
    }
    return true;
}

bool PacketTree::GetPropertyInt32(const std::string& ns, const std::string& path, int32_t* value) const {
    std::string text;
    uint32_t options = 0;
    if (!GetProperty(ns, path, &text, &options)) return false;
    if (options & (kComposite | kIsQualifier)) throw Unsure();
    // Only an optional minus and up to nine digits.
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= sign || text.size() - sign > 9) throw Unsure();
    const int32_t number = Digits(text, sign, text.size() - sign);
    if (number < 0) throw Unsure();
    if (value) *value = sign ? -number : number;
    return true;
}

bool PacketTree::GetArrayItem(const std::string& ns, const std::string& path, int32_t index,
                              std::string* value, uint32_t* options) const {
    bool lang = false;
    const uint32_t array = Resolve(ns, path, lang);
    if (lang) throw Unsure();
    if (array == 0) return false;
    if (index < 1) throw Unsure();
    const uint32_t found = Item(array, index);
    if (found == 0) return false;
    return Answer(nodes[found], value, options);
}

int32_t PacketTree::CountArrayItems(const std::string& ns, const std::string& path) const {
    bool lang = false;
    const uint32_t array = Resolve(ns, path, lang);
    if (lang) throw Unsure();
    if (array == 0 || !(nodes[array].options & kArray)) return 0;
    return static_cast<int32_t>(nodes[array].children);
}

}  // namespace KP2
