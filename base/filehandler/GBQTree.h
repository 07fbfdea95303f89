#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class QDataStream;

namespace Orvanta {

// A tree of named text values: the form in which server requests and their
// answers travel. Each node owns its children; attributes are kept in
// ascending key order.
class GBQTree {
public:
    // The deepest tree read accepts; requests nest a few levels at most.
    static constexpr int kMaxReadDepth = 256;

    explicit GBQTree(const QString& name = QString(), const QString& value = QString());
    // A deep copy: children and attributes alike.
    GBQTree(const GBQTree& other);
    GBQTree& operator=(const GBQTree& other);
    virtual ~GBQTree();

    QString getName() const { return name; }
    QString getValue() const { return value; }
    void setName(const QString& text) { name = text; }
    void setValue(const QString& text) { value = text; }

    // The new node belongs to this one.
    GBQTree* addChild(const QString& childName, const QString& childValue);
    int childCount() const;
    // With an empty name, the first (last) child; null when none matches.
    GBQTree* findChild(const QString& childName) const;
    GBQTree* findLastChild(const QString& childName) const;
    bool hasChild(const QString& childName) const { return findChild(childName) != nullptr; }
    // Direct children with that name (all with an empty name), in order.
    QList<GBQTree*> findChildren(const QString& childName) const;
    // Every node below this one with that name, depth first, each node before
    // its own descendants.
    QList<GBQTree*> findDescendants(const QString& childName) const;

    int attributeCount() const { return static_cast<int>(attributes.size()); }
    void setAttribute(const QString& key, const QString& attributeValue);
    bool hasAttribute(const QString& key) const { return attributes.contains(key); }
    QString getAttribute(const QString& key, const QString& defaultValue = QString()) const;

    // Name, value, attribute count and pairs, child count and children; the
    // stream's version and byte order are the caller's.
    void write(QDataStream& stream) const;
    // Reads a node into this one: name and value replace its own, attributes
    // join its own, children follow its own. A damaged stream stops the read
    // with what was read so far and leaves the stream's status other than Ok;
    // counts the remaining bytes cannot hold, and nesting deeper than
    // kMaxReadDepth, mark it ReadCorruptData.
    void read(QDataStream& stream);

    // Names, values, attribute maps and children (in order) all equal.
    bool operator==(const GBQTree& other) const;
    bool operator!=(const GBQTree& other) const { return !(*this == other); }

private:
    bool readNode(QDataStream& stream, int depth);
    void appendDescendants(const QString& childName, QList<GBQTree*>& found) const;

    QString name;
    QString value;
    std::vector<std::unique_ptr<GBQTree>> children;
    QMap<QString, QString> attributes;
};

}  // namespace Orvanta
