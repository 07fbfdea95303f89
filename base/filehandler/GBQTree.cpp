/*
 * Keeps a tree of named values in memory and moves it to and from a QDataStream. Nodes own their
 * children through unique_ptr, so copying, assigning and destroying act on whole subtrees, while
 * the find methods hand out plain pointers that the tree still owns. write and readNode walk the
 * tree recursively and must agree on the order of fields. Reading checks the stream's status after
 * each step and tests counts and depth before acting on them, so damaged input ends the read
 * early.
 */
#include "base/filehandler/GBQTree.h"

#include <QDataStream>
#include <QIODevice>
#include <utility>

namespace Orvanta {

namespace {

// The least a record takes in the stream: two strings of four bytes each
// (null or empty) for a pair, and two strings and two counts for a node.
constexpr qint64 kMinPairBytes = 8;
constexpr qint64 kMinNodeBytes = 16;

// Whether count records of at least minBytes each fit in what the stream has
// left. A sequential device cannot tell; there the read stops at the first
// record that is not there.
bool CountFits(QDataStream& stream, qint32 count, qint64 minBytes) {
    // With 100 bytes left, at most 100 / 16 = 6 nodes can follow, so a count of 7 is refused
    // before any of them is read.
    QIODevice* device = stream.device();
    if (!device || device->isSequential()) return true;
    return static_cast<qint64>(count) <= device->bytesAvailable() / minBytes;
}

}  // namespace

GBQTree::GBQTree(const QString& name, const QString& value) : name(name), value(value) {}

GBQTree::GBQTree(const GBQTree& other) : name(other.name), value(other.value), attributes(other.attributes) {
    children.reserve(other.children.size());
    for (const auto& child : other.children) children.push_back(std::make_unique<GBQTree>(*child));
}

GBQTree& GBQTree::operator=(const GBQTree& other) {
    if (this != &other) {
        // The copy is complete before anything of this node changes, so a throwing copy leaves it
        // as it was, and assigning a node's own descendant to it works. The old contents end up in
        // copy and die with it.
        GBQTree copy(other);
        std::swap(name, copy.name);
        std::swap(value, copy.value);
        std::swap(children, copy.children);
        std::swap(attributes, copy.attributes);
    }
    return *this;
}

GBQTree::~GBQTree() {
    // Iterative, so that a deep tree does not exhaust the stack.
    std::vector<std::unique_ptr<GBQTree>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<GBQTree> node = std::move(pending.back());
        pending.pop_back();
        // The children move to pending before node dies at the end of the pass. Its own destructor
        // then finds none, so nested destructor calls do not grow with the depth.
        for (auto& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

GBQTree* GBQTree::addChild(const QString& childName, const QString& childValue) {
    // Each node has its own heap block, so the returned pointer survives later growth of children.
    // It dangles once this node is destroyed or assigned to.
    children.push_back(std::make_unique<GBQTree>(childName, childValue));
    return children.back().get();
}

int GBQTree::childCount() const { return static_cast<int>(children.size()); }

GBQTree* GBQTree::findChild(const QString& childName) const {
    for (const auto& child : children) {
        if (childName.isEmpty() || child->name == childName) return child.get();
    }
    return nullptr;
}

GBQTree* GBQTree::findLastChild(const QString& childName) const {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (childName.isEmpty() || (*it)->name == childName) return it->get();
    }
    return nullptr;
}

QList<GBQTree*> GBQTree::findChildren(const QString& childName) const {
    QList<GBQTree*> found;
    for (const auto& child : children) {
        if (childName.isEmpty() || child->name == childName) found.append(child.get());
    }
    return found;
}

QList<GBQTree*> GBQTree::findDescendants(const QString& childName) const {
    QList<GBQTree*> found;
    appendDescendants(childName, found);
    return found;
}

void GBQTree::appendDescendants(const QString& childName, QList<GBQTree*>& found) const {
    for (const auto& child : children) {
        if (childName.isEmpty() || child->name == childName) found.append(child.get());
        // The search goes on below a child whether or not it matched. With children A (holding B)
        // and C, an empty name yields A, B, C.
        child->appendDescendants(childName, found);
    }
}

void GBQTree::setAttribute(const QString& key, const QString& attributeValue) {
    // An existing value under the same key is replaced.
    attributes.insert(key, attributeValue);
}

QString GBQTree::getAttribute(const QString& key, const QString& defaultValue) const {
    auto it = attributes.constFind(key);
    return it == attributes.constEnd() ? defaultValue : it.value();
}

void GBQTree::write(QDataStream& stream) const {
    stream << name << value;
    // Counts are written as qint32 ahead of their records; readNode relies on exactly this layout,
    // so the two have to change together.
    stream << static_cast<qint32>(attributes.size());
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        stream << it.key() << it.value();
    stream << static_cast<qint32>(children.size());
    for (const auto& child : children) child->write(stream);
}

void GBQTree::read(QDataStream& stream) { readNode(stream, 0); }

bool GBQTree::readNode(QDataStream& stream, int depth) {
    if (stream.status() != QDataStream::Ok) return false;
    // Read into locals first, so a stream that fails here leaves the node's name and value
    // untouched.
    QString readName;
    QString readValue;
    stream >> readName >> readValue;
    if (stream.status() != QDataStream::Ok) return false;
    name = readName;
    value = readValue;

    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok) return false;
    if (count > 0 && !CountFits(stream, count, kMinPairBytes)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // A negative count passes the check above and runs no pass, so it reads as no attributes. A
    // key the node already has takes the value from the stream.
    for (qint32 i = 0; i < count; ++i) {
        QString key;
        QString text;
        stream >> key >> text;
        if (stream.status() != QDataStream::Ok) return false;
        attributes.insert(key, text);
    }

    stream >> count;
    if (stream.status() != QDataStream::Ok) return false;
    // The root has depth 0, so a node at depth 256 may still be read but may not have children.
    // This bounds the recursion, also on sequential devices, where CountFits cannot refuse
    // anything.
    if (count > 0 && (depth >= kMaxReadDepth || !CountFits(stream, count, kMinNodeBytes))) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        // A child read in part stays: the caller sees the stream's status.
        GBQTree* child = addChild(QString(), QString());
        if (!child->readNode(stream, depth + 1)) return false;
    }
    return true;
}

bool GBQTree::operator==(const GBQTree& other) const {
    if (name != other.name || value != other.value || attributes != other.attributes ||
        children.size() != other.children.size()) {
        return false;
    }
    // The sizes were found equal above, so one index serves both lists. Children in a different
    // order make the trees unequal.
    for (size_t i = 0; i < children.size(); ++i) {
        if (!(*children[i] == *other.children[i])) return false;
    }
    return true;
}

}  // namespace Orvanta
