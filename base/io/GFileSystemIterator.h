#pragma once

#include <cstdint>
#include <memory>

#include "base/platform/PMacFileSystemIteratorImp.h"

class GPathName;

// Walks the entries of a folder and hands out one path per entry: pre-order,
// folders before their contents, optionally descending into subfolders and
// following links (a walk enters each folder once at most). Return mask: 1
// files, 2 folders, 4 aliases, 8 hidden entries too. Descent mask: 2 folders,
// 4 aliases (through their targets), 8 hidden ones too.
//
//     for (GFileSystemIterator it(folder, -1, 0); it.HasCurrent(); it.Next())
//         Use(*it.GetCurrent());
//
// An iterator belongs to one thread.
class GFileSystemIterator : public PMacFileSystemIteratorImp {
public:
    // The end iterator.
    GFileSystemIterator();
    // At the first entry that passes; the end iterator when the folder does
    // not exist or nothing passes. A relative path throws 40068.
    GFileSystemIterator(const GPathName& folder, int32_t returnMask, int32_t descentMask);
    ~GFileSystemIterator() override;

    void Next();
    // The iterator's current entry, changed by Next; null at the end.
    const GPathName* GetCurrent() const { return current.get(); }
    bool HasCurrent() const { return current != nullptr; }

    // Two end iterators are equal; an end iterator differs from any other;
    // others are equal when their entries are equal as paths (ignoring case)
    // and their walk states are equal.
    bool IsNotEqual(const GFileSystemIterator& other) const;
    bool IsEqual(const GFileSystemIterator& other) const { return !IsNotEqual(other); }
    bool operator==(const GFileSystemIterator& other) const { return IsEqual(other); }
    bool operator!=(const GFileSystemIterator& other) const { return IsNotEqual(other); }

    // The process-wide end iterator.
    static const GFileSystemIterator& GetEnd();

private:
    std::unique_ptr<GPathName> current;
};
