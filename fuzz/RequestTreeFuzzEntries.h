#pragma once

// The body of the request tree's fuzz target, shared with the test that
// replays its seeds. It answers false when an invariant breaks.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <cstddef>
#include <cstdint>

#include "base/filehandler/GBQTree.h"

namespace vandrelfuzz {

inline int CountNodes(const Orvanta::GBQTree& tree) { return 1 + tree.findDescendants(QString()).size(); }

// Reads a tree from the bytes: whatever the counts claim, the tree holds no
// more nodes than the bytes can describe; a clean read writes back to bytes
// that read to the same tree and write again to the same bytes.
inline bool FuzzRequestTree(const uint8_t* data, size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Orvanta::GBQTree tree;
    QDataStream in(bytes);
    tree.read(in);
    if (static_cast<size_t>(CountNodes(tree)) > size / 16 + 1) return false;
    if (in.status() != QDataStream::Ok) return true;

    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        tree.write(out);
    }
    // Repeated keys and negative counts shrink, nothing grows.
    if (static_cast<size_t>(written.size()) > size) return false;
    Orvanta::GBQTree again;
    QDataStream back(written);
    again.read(back);
    if (back.status() != QDataStream::Ok || !back.atEnd() || !(again == tree) || !(tree == again))
        return false;
    QByteArray rewritten;
    {
        QDataStream out(&rewritten, QIODevice::WriteOnly);
        again.write(out);
    }
    Orvanta::GBQTree copy(tree);
    return rewritten == written && copy == tree;
}

}  // namespace vandrelfuzz
