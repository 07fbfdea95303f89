/*
 * Pins down how GBQTree nodes are written to and read from a QDataStream, then how they are
 * searched, compared, copied and destroyed. Most stream tests turn a tree into bytes with Written,
 * or build a hostile stream by hand, then read it into a fresh tree and look at both the stream's
 * status and the resulting nodes. The layout is recursive: name, value, attribute count, key and
 * value pairs, child count, children. Expected bytes come from a literal array, from QDataStream
 * and from a Python script, so a mistake shared by write and read can't hide behind a round trip.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <string>

#include "base/filehandler/GBQTree.h"
#include "support/ToolTestSupport.h"

using Orvanta::GBQTree;

namespace {

// The defaults fix the version and byte order, so the expected bytes don't shift with the Qt
// release the tests are built against. Tests that compare other formats pass both explicitly.
QByteArray Written(const GBQTree& tree, QDataStream::Version version = QDataStream::Qt_6_0,
                   QDataStream::ByteOrder order = QDataStream::BigEndian) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out.setByteOrder(order);
    tree.write(out);
    return bytes;
}

// R = 1 {Id: 7} with one child C = 2.
GBQTree Sample() {
    GBQTree root("R", "1");
    root.setAttribute("Id", "7");
    root.addChild("C", "2");
    return root;
}

// Each one-letter string takes 6 bytes: a 4-byte length of 2, counted in bytes rather than
// characters, then one UTF-16 unit. Two strings make 12, and the two 4-byte zero counts for
// attributes and children bring the total to 20.
TEST(GBQTreeStreamTest, SingleNodeIsTwentyBytes) {
    const unsigned char expected[] = {0, 0, 0, 2, 0, 0x52, 0, 0, 0, 2, 0, 0x31, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Written(GBQTree("R", "1")), QByteArray(reinterpret_cast<const char*>(expected), 20));
}

// The same values written field by field with QDataStream itself, in each
// version and byte order a sender might pick.
TEST(GBQTreeStreamTest, BytesMatchQDataStreamFieldByField) {
    struct Case {
        QDataStream::Version version;
        QDataStream::ByteOrder order;
    };
    const Case cases[] = {{QDataStream::Qt_6_0, QDataStream::BigEndian},
                          {QDataStream::Qt_6_4, QDataStream::BigEndian},
                          {QDataStream::Qt_6_4, QDataStream::LittleEndian},
                          {QDataStream::Qt_5_15, QDataStream::BigEndian}};
    // The tree mixes the awkward strings: a null value, an empty attribute value, a null child
    // name, and a text whose emoji needs a surrogate pair. That last text is three UTF-16 units,
    // so its length field must say 6.
    GBQTree root("Request", QString());
    root.setAttribute("b", "1");
    root.setAttribute("a", QString(""));
    GBQTree* child = root.addChild("C", QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80"));
    child->addChild(QString(), "leaf");
    for (const Case& c : cases) {
        QByteArray expected;
        QDataStream out(&expected, QIODevice::WriteOnly);
        out.setVersion(c.version);
        out.setByteOrder(c.order);
        // Attributes were set as b then a, but are expected as a then b. The root's null value and
        // the empty value of a must also differ here: null is written as the length 0xFFFFFFFF,
        // empty as the length 0.
        out << QString("Request") << QString() << qint32(2) << QString("a") << QString("") << QString("b")
            << QString("1") << qint32(1);
        out << QString("C") << QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80") << qint32(0) << qint32(1);
        out << QString() << QString("leaf") << qint32(0) << qint32(0);
        EXPECT_EQ(Written(root, c.version, c.order).toHex(), expected.toHex()) << c.version << c.order;
    }
}

// An encoder of the layout written independently in Python: UTF-16BE strings
// behind a byte count, 0xFFFFFFFF for a null string, signed 32-bit counts.
TEST(GBQTreeStreamTest, BytesMatchPythonEncoder) {
    if (!tooltest::RequireTool("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string script =
        "import struct\n"
        "def s(t):\n"
        "    if t is None: return struct.pack('>I', 0xFFFFFFFF)\n"
        "    b = t.encode('utf-16-be'); return struct.pack('>I', len(b)) + b\n"
        "def node(n, v, attrs, kids):\n"
        "    out = s(n) + s(v) + struct.pack('>i', len(attrs))\n"
        "    for k in sorted(attrs, key=lambda k: k.encode('utf-16-be')): out += s(k) + s(attrs[k])\n"
        "    out += struct.pack('>i', len(kids))\n"
        "    for k in kids: out += k\n"
        "    return out\n"
        "leaf = node('Leaf', None, {}, [])\n"
        "mid = node('Mid', '\\u00e9', {'z': '', 'Z': 'x'}, [leaf, leaf])\n"
        "print(node('R', '1', {'Id': '7'}, [mid, node('', '', {}, [])]).hex())\n";
    std::string output;
    ASSERT_TRUE(tooltest::RunTool("python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\"", output));
    while (!output.empty() && output.back() == '\n') output.pop_back();

    GBQTree root("R", "1");
    root.setAttribute("Id", "7");
    GBQTree* mid = root.addChild("Mid", QString::fromUtf8("\xc3\xa9"));
    // Set in the order z, Z but sorted by code unit when written: Z is 0x5A and z is 0x7A, so Z
    // comes first. A case-insensitive or locale-aware order would break the match with the script.
    mid->setAttribute("z", "");
    mid->setAttribute("Z", "x");
    mid->addChild("Leaf", QString());
    mid->addChild("Leaf", QString());
    root.addChild("", "");
    EXPECT_EQ(Written(root).toHex().toStdString(), output);
}

// Compares the trees and also writes the second one again, so a difference that equality might
// overlook still shows up in the bytes. The five E nodes form a chain, each the child of the one
// before, with values 0 to 4.
TEST(GBQTreeStreamTest, RoundTripsNestedTrees) {
    GBQTree root = Sample();
    GBQTree* c = root.findChild("C");
    c->setAttribute(QString::fromUtf8("\xe2\x82\xac"), QString());
    GBQTree* deep = c->addChild("D", QString());
    for (int i = 0; i < 5; ++i) deep = deep->addChild("E", QString::number(i));
    QByteArray bytes = Written(root);

    GBQTree back;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    back.read(in);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back, root);
    EXPECT_EQ(Written(back), bytes);
    // Null and empty texts keep apart through the stream.
    EXPECT_TRUE(back.findChild("C")->findChild("D")->getValue().isNull());
    // The first E found is the outermost one, with the value "0", which must not come back as
    // null.
    EXPECT_FALSE(back.findDescendants("E").front()->getValue().isNull());
}

// The expected stream is built with the default version and byte order while Written uses Qt_6_0,
// which works because strings and 32-bit integers are laid out alike in both.
TEST(GBQTreeStreamTest, AttributesGoInKeyOrder) {
    GBQTree tree("N", "v");
    tree.setAttribute("b", "1");
    tree.setAttribute("a", "2");
    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out << QString("N") << QString("v") << qint32(2) << QString("a") << QString("2") << QString("b")
        << QString("1") << qint32(0);
    EXPECT_EQ(Written(tree), expected);
}

// A read merges into the node instead of clearing it first. Name and value are replaced,
// attributes are set by key, and children are appended. The stream holds the sample twice, so two
// reads give two C children, while Id is simply set again and Keep survives, which makes two
// attributes.
TEST(GBQTreeStreamTest, ReadingTwiceAppendsChildrenAndKeepsOneOfEachAttribute) {
    QByteArray bytes = Written(Sample());
    bytes += bytes;
    GBQTree tree("old", "x");
    tree.setAttribute("Keep", "k");
    QDataStream in(bytes);
    tree.read(in);
    tree.read(in);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(tree.getName(), "R");
    EXPECT_EQ(tree.childCount(), 2);
    EXPECT_EQ(tree.attributeCount(), 2);
    EXPECT_EQ(tree.getAttribute("Keep"), "k");
    EXPECT_EQ(tree.getAttribute("Id"), "7");
}

// A negative count is taken as zero and isn't an error: after -5 attributes and -1 children the
// status stays Ok and the node equals a plain N with the value v.
TEST(GBQTreeStreamTest, NegativeCountsReadNothing) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QString("N") << QString("v") << qint32(-5) << qint32(-1);
    GBQTree tree;
    QDataStream in(bytes);
    tree.read(in);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(tree, GBQTree("N", "v"));
}

// Every cut of a good stream stops the read without a fault, with the status
// telling so and no node beyond those the cut held; only the whole stream
// reads clean.
TEST(GBQTreeStreamTest, TruncatedStreamsStop) {
    GBQTree root = Sample();
    root.findChild("C")->addChild("D", "3")->setAttribute("k", "v");
    QByteArray bytes = Written(root);
    // The whole stream is 86 bytes: 34 for the root's own fields, 20 for C and 32 for D. The cuts
    // run from 0 to 85, so even the empty stream and one that lacks only its last byte must report
    // a failure. The bound of 2 is the number of descendants, C and D, in the full tree.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        GBQTree tree;
        QDataStream in(bytes.left(cut));
        tree.read(in);
        EXPECT_NE(in.status(), QDataStream::Ok) << cut;
        EXPECT_LE(tree.findDescendants(QString()).size(), 2) << cut;
    }
}

// Counts are checked against the bytes left before a record is added, so a huge count can't drive
// a long loop or a large allocation. Only two null strings, 8 bytes, follow the child count, while
// the smallest child takes 16: two string lengths and two counts. Even a count of 3 is therefore
// refused, and the node keeps no attributes or children.
TEST(GBQTreeStreamTest, CountsBeyondTheRemainingBytesAreRefused) {
    struct Case {
        const char* what;
        qint32 attributes;
        qint32 children;
    };
    const Case cases[] = {{"attributes", 0x7fffffff, 0}, {"children", 0, 0x7fffffff}, {"few children", 0, 3}};
    for (const Case& c : cases) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QString("N") << QString() << c.attributes << c.children << QString() << QString();
        GBQTree tree;
        QDataStream in(bytes);
        tree.read(in);
        EXPECT_EQ(in.status(), QDataStream::ReadCorruptData) << c.what;
        EXPECT_EQ(tree.childCount(), 0) << c.what;
        EXPECT_EQ(tree.attributeCount(), 0) << c.what;
    }
}

TEST(GBQTreeStreamTest, NestingIsCapped) {
    // Writes depth nodes that each announce one child, then a leaf to end the chain, so the leaf
    // sits depth levels below the root. With null strings every level costs just 16 bytes, which
    // lets a small stream ask for very deep recursion.
    auto chain = [](int depth) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (int i = 0; i < depth; ++i) out << QString() << QString() << qint32(0) << qint32(1);
        out << QString() << QString() << qint32(0) << qint32(0);
        return bytes;
    };
    {
        GBQTree tree;
        QDataStream in(chain(GBQTree::kMaxReadDepth));
        tree.read(in);
        EXPECT_EQ(in.status(), QDataStream::Ok);
    }
    {
        GBQTree tree;
        // Every count in this chain is honest, so the check against the remaining bytes lets it
        // through, and the depth limit has to stop it.
        QDataStream in(chain(100000));
        tree.read(in);
        EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    }
}

// A device that cannot tell how much is left: the read still stops at the
// first missing record.
class TrickleDevice : public QIODevice {
public:
    explicit TrickleDevice(QByteArray bytes) : bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    // Being sequential is what matters here: QIODevice then reports only what it has buffered as
    // available, so the reader can't use that figure to reject a count.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override {
        qint64 n = qMin<qint64>(max, bytes.size() - offset);
        // For a sequential device, -1 tells QIODevice that no more data will come, whereas 0 would
        // mean that none is there yet.
        if (n <= 0) return -1;
        memcpy(data, bytes.constData() + offset, static_cast<size_t>(n));
        offset += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes;
    qint64 offset = 0;
};

TEST(GBQTreeStreamTest, SequentialDevicesStopAtTheEnd) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Announces 0x7fffffff children but delivers one complete child, C, and then ends.
    out << QString("N") << QString() << qint32(0) << qint32(0x7fffffff) << QString("C") << QString("1")
        << qint32(0) << qint32(0);
    TrickleDevice device(bytes);
    QDataStream in(&device);
    GBQTree tree;
    tree.read(in);
    EXPECT_NE(in.status(), QDataStream::Ok);
    // The assertion also guards the next line, which dereferences the first child. The upper bound
    // of 2 allows for a second child that was begun before the end was noticed.
    ASSERT_GE(tree.childCount(), 1);
    EXPECT_EQ(*tree.findChild(QString()), GBQTree("C", "1"));
    EXPECT_LE(tree.childCount(), 2);
}

// A null name matches every node, and names are compared with case. The expectations compare
// addresses, so lookups must return the tree's own nodes, and those must stay where they are while
// siblings are added. Descendants come in pre-order: innerB, inside the first A, is listed before
// its parent's sibling b.
TEST(GBQTreeTest, FindsChildrenByName) {
    GBQTree empty;
    EXPECT_EQ(empty.findChild(QString()), nullptr);
    EXPECT_EQ(empty.findLastChild(QString()), nullptr);
    EXPECT_TRUE(empty.findChildren(QString()).isEmpty());

    GBQTree root("root", QString());
    GBQTree* a = root.addChild("A", "1");
    GBQTree* innerB = a->addChild("B", "inner");
    GBQTree* b = root.addChild("B", "2");
    GBQTree* a2 = root.addChild("A", "3");
    EXPECT_EQ(root.findChild(QString()), a);
    EXPECT_EQ(root.findLastChild(QString()), a2);
    EXPECT_EQ(root.findChild("A"), a);
    EXPECT_EQ(root.findLastChild("A"), a2);
    EXPECT_EQ(root.findChild("a"), nullptr);
    EXPECT_FALSE(root.hasChild("b"));
    EXPECT_TRUE(root.hasChild("B"));
    EXPECT_EQ(root.findChildren("A"), (QList<GBQTree*>{a, a2}));
    EXPECT_EQ(root.findChildren(QString()), (QList<GBQTree*>{a, b, a2}));
    EXPECT_EQ(root.findDescendants("B"), (QList<GBQTree*>{innerB, b}));
    EXPECT_EQ(root.findDescendants(QString()), (QList<GBQTree*>{a, innerB, b, a2}));
}

TEST(GBQTreeTest, Attributes) {
    GBQTree tree;
    EXPECT_EQ(tree.attributeCount(), 0);
    EXPECT_EQ(tree.getAttribute("k", "default"), "default");
    tree.setAttribute("k", "1");
    tree.setAttribute("k", "2");
    EXPECT_TRUE(tree.hasAttribute("k"));
    EXPECT_FALSE(tree.hasAttribute("K"));
    EXPECT_EQ(tree.attributeCount(), 1);
    EXPECT_EQ(tree.getAttribute("k", "default"), "2");
}

// Equality looks at both attribute maps, so it holds both ways or neither.
TEST(GBQTreeTest, EqualityIsSymmetric) {
    struct Case {
        const char* what;
        void (*left)(GBQTree&);
        void (*right)(GBQTree&);
        bool equal;
    };
    // In the second case both sides have one attribute, so counting can't tell them apart. Looking
    // up k on the right would yield an empty text, equal to the left's value, unless a missing key
    // is told from an empty one. The other direction, j with x, would differ anyway, so a
    // one-sided comparison would depend on the operand order.
    const Case cases[] = {
        {"alike", [](GBQTree&) {}, [](GBQTree&) {}, true},
        {"missing key against empty value", [](GBQTree& t) { t.setAttribute("k", ""); },
         [](GBQTree& t) { t.setAttribute("j", "x"); }, false},
        {"extra attribute", [](GBQTree&) {}, [](GBQTree& t) { t.setAttribute("j", ""); }, false},
        {"child name", [](GBQTree& t) { t.addChild("C", "1"); }, [](GBQTree& t) { t.addChild("D", "1"); },
         false},
        {"grandchild attribute",
         [](GBQTree& t) { t.addChild("C", "1")->addChild("G", "")->setAttribute("a", "b"); },
         [](GBQTree& t) { t.addChild("C", "1")->addChild("G", ""); }, false},
        {"child order", [](GBQTree& t) { t.addChild("A", ""), t.addChild("B", ""); },
         [](GBQTree& t) { t.addChild("B", ""), t.addChild("A", ""); }, false},
    };
    for (const Case& c : cases) {
        GBQTree left("R", "1");
        GBQTree right("R", "1");
        c.left(left);
        c.right(right);
        EXPECT_EQ(left == right, c.equal) << c.what;
        EXPECT_EQ(right == left, c.equal) << c.what;
    }
    EXPECT_NE(GBQTree("R", "1"), GBQTree("R", "2"));
    EXPECT_NE(GBQTree("R", "1"), GBQTree("S", "1"));
}

TEST(GBQTreeTest, CopiesAreDeepAndKeepAttributes) {
    GBQTree root = Sample();
    root.findChild("C")->setAttribute("x", "y");
    GBQTree copy(root);
    EXPECT_EQ(copy, root);
    EXPECT_EQ(copy.getAttribute("Id"), "7");
    EXPECT_NE(copy.findChild("C"), root.findChild("C"));
    copy.findChild("C")->setValue("changed");
    EXPECT_EQ(root.findChild("C")->getValue(), "2");

    GBQTree assigned("other", "v");
    // Assignment must replace the old content, so this child has to vanish for the trees to
    // compare equal.
    assigned.addChild("gone", "");
    assigned = root;
    EXPECT_EQ(assigned, root);
    // Self-assignment must leave the tree intact; clearing the target before copying would wipe
    // out the source as well.
    assigned = assigned;
    EXPECT_EQ(assigned, root);
}

// Each pass goes one level down, giving a chain of 200000 nodes. A destructor that called itself
// for each level could exhaust the stack, so the test passes simply by returning from the delete.
TEST(GBQTreeTest, DeepTreesAreDestroyedWithoutRecursion) {
    auto* root = new GBQTree("root", QString());
    GBQTree* node = root;
    for (int i = 0; i < 200000; ++i) node = node->addChild("n", QString());
    delete root;
}

}  // namespace
