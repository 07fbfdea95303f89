#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "presets/database/GObservedTree.h"
#include "presets/database/GfmFileBase.h"

class GBin2TextStream;
class GText2BinStream;

using GfmEntryTree = GObservedTree<GRef<GfmFileBase>>;
using GfmEntryNode = GObservedTreeNode<GRef<GfmFileBase>>;

// The sorting information of one folder: its mode and the last path
// components of its items in their manual order. New records are manual
// with an empty list.
class GfmSortingInfo {
public:
    enum : int32_t { kManual = 0, kAlphabetic = 1 };

    int32_t GetSortMode() const { return sortMode; }
    void SetSortMode(int32_t mode) { sortMode = mode; }
    GArray<GString>& GetOrderList() { return orderList; }
    const GArray<GString>& GetOrderList() const { return orderList; }
    // The list becomes the last path component of each child, in order.
    void CaptureOrder(const GfmEntryNode& node);
    // "sortmode" ("manual", "alphabetic") and "orderlist" (the table text as
    // a UTF-16 writer makes it, beginning with U+FEFF).
    void WriteInfo(GfmInfoDict& dict) const;
    // Fails only for a missing or unknown "sortmode".
    bool ReadInfo(const GfmInfoDict& dict);

private:
    int32_t sortMode = kManual;
    GArray<GString> orderList;
};

// The "#BEGINTABLE" text of a list of texts: one quoted, escaped text a line.
void GfmWriteTable(GText2BinStream& out, const GArray<GString>& table);
// Empties table and reads one table; a malformed one keeps the texts read
// before the fault.
void GfmReadTable(GBin2TextStream& in, GArray<GString>& table);

// The sorting information of the folders below one root, by folder path
// (compared as the preset layer compares paths), in the order first stored.
class GfmSortingInfoMap {
public:
    GfmSortingInfoMap() = default;
    GfmSortingInfoMap(const GfmSortingInfoMap&) = delete;
    GfmSortingInfoMap& operator=(const GfmSortingInfoMap&) = delete;

    GfmSortingInfo& GetOrCreate(const GPathName& folder);
    // Null when the folder has no record.
    GfmSortingInfo* Find(const GPathName& folder) const;
    int32_t GetCount() const { return static_cast<int32_t>(records.size()); }
    void Clear();
    // Moves the records of a folder and of every folder below it to the
    // folder's new path (rename, move), into target: this map, or another
    // root's. A record already there for a new path is replaced.
    void MoveFolder(const GPathName& from, const GPathName& to, GfmSortingInfoMap& target);
    void Rekey(const GPathName& from, const GPathName& to) { MoveFolder(from, to, *this); }

    // Empties the map, then reads a sorting-info file; true when the header
    // ("InfoType" "SortingInfo", "Version" below 2) is good and no block
    // failed. Exceptions from opening the file pass.
    bool Read(const GPathName& file);
    // Writes a new file beside the target and renames it over, so a failed
    // write keeps the old orders; false on failure.
    bool Write(const GPathName& file) const;
    // Drops the records of folders that no longer exist.
    void Purge();

    // Test seam and fuzz entry: the same reading over bytes.
    bool ReadBytes(const GBuffer& bytes);
    GBuffer WriteBytes() const;

private:
    struct Record {
        GPathName folder;
        std::unique_ptr<GfmSortingInfo> info;
    };
    static std::string KeyOf(const GPathName& folder);
    bool ReadFrom(GBin2TextStream& in);
    void WriteTo(GText2BinStream& out) const;
    void Reindex();

    std::vector<Record> records;
    std::unordered_map<std::string, size_t> index;
};

// Keeps the children of one tree node in order and is told of insertions,
// renamings and moves. Moves go through the tree's change records when a
// tree is given, so that its observers hear of them.
class GfmSortStrategy {
public:
    GfmSortStrategy(GfmEntryNode& node, GfmEntryTree* tree) : node(node), tree(tree) {}
    GfmSortStrategy(const GfmSortStrategy&) = delete;
    GfmSortStrategy& operator=(const GfmSortStrategy&) = delete;
    virtual ~GfmSortStrategy();

    virtual void OnChildAdded(int32_t index) = 0;
    virtual void OnChildRenamed(int32_t index) = 0;
    virtual void MoveChild(int32_t from, int32_t to) = 0;
    virtual void Sort() = 0;

    // The child holding entry (by identity), searched circularly from the
    // index after start; -1 when absent.
    int32_t FindChild(const GfmFileBase* entry, int32_t start) const;
    void MoveChildInTree(int32_t from, int32_t to);

protected:
    GfmEntryNode& node;
    GfmEntryTree* tree;
};

class GfmAlphabeticSortStrategy : public GfmSortStrategy {
public:
    using GfmSortStrategy::GfmSortStrategy;
    void OnChildAdded(int32_t index) override;
    void OnChildRenamed(int32_t index) override;
    // The order stays alphabetic: the move is not made.
    void MoveChild(int32_t from, int32_t to) override;
    // By the shown names, localised and case-sensitive.
    void Sort() override;
};

class GfmManualSortStrategy : public GfmSortStrategy {
public:
    GfmManualSortStrategy(GfmEntryNode& node, GfmEntryTree* tree, GfmSortingInfo& info)
        : GfmSortStrategy(node, tree), info(info) {}
    void OnChildAdded(int32_t index) override;
    void OnChildRenamed(int32_t index) override;
    void MoveChild(int32_t from, int32_t to) override;
    // Named children first in the list's order, the others after them. When
    // every name was found but the count differs, the list is taken from
    // the result; names no child matches stay in the list, and the children
    // it does not name are added at its end.
    void Sort() override;

    // The child whose path is the folder's path with name appended, byte for
    // byte, searched circularly from the index after start; failing that,
    // the first whose name is the same text once both are composed (NFC), as
    // a name read back from a UTF-16 file is; -1 when absent.
    int32_t FindChildByName(const GString& name, int32_t start) const;

private:
    GfmSortingInfo& info;
};
