#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GPathName.h"

// One listed entry of a folder and its three flags.
struct PMacFileSystemEntry {
    GPathName path;
    bool isFolder = false;
    bool isHidden = false;
    // A symbolic link (the aliases of this platform), whatever it leads to.
    bool isAlias = false;
};

// The identities (device and inode) of the folders a walk has entered, so that
// a walk that follows links never enters a folder twice and cannot loop.
class PMacVisitedFolders {
public:
    // False when the folder (the item behind any links) was entered before. A
    // folder whose identity cannot be read is let through: its listing
    // decides.
    bool Enter(const GPathName& folder);
    void Clear() { folders.clear(); }

private:
    std::set<std::pair<uint64_t, uint64_t>> folders;
};

// The walk over the entries of a folder, under the base library's folder
// iterator (GFileSystemIterator). Entries of one folder come in the order the
// system lists them; a folder is handed out before its contents (pre-order)
// and an alias before its target.
//
// Return flags: 1 files, 2 folders, 4 aliases, 8 hidden items too. Walk flags:
// 2 descend into folders, 4 follow aliases, 8 also descend into hidden
// folders and follow hidden aliases. An item is hidden when its name starts
// with '.' or the file system marks it hidden.
//
// A walk enters every folder once at most: it keeps the identity (device and
// inode) of each folder it entered, so links that lead back into the tree
// cannot make it walk for ever.
//
// A walk belongs to one thread. Each folder is listed once, when the walk
// enters it: later changes are not seen.
class PMacFileSystemIteratorImp {
public:
    enum State : int32_t {
        kListing = 0,
        kInChild = 1,
        kAliasPending = 2,
        kEnded = 3,
    };

    // An ended walk.
    PMacFileSystemIteratorImp();
    virtual ~PMacFileSystemIteratorImp();
    PMacFileSystemIteratorImp(const PMacFileSystemIteratorImp&) = delete;
    PMacFileSystemIteratorImp& operator=(const PMacFileSystemIteratorImp&) = delete;

    // Lists the folder (links along its path resolved) when it exists; false,
    // and ended, when it does not or cannot be listed. A relative path throws
    // 40068.
    bool Start(const GPathName& folder, int32_t returnFlags, int32_t walkFlags);
    // The next entry that the flags let through; false, with out cleared, when
    // the walk is over. Following an alias whose target is gone throws 40010.
    bool Next(GPathName& out);
    void End();
    int32_t GetState() const { return state; }

    // Replaces the entries by the folder's listing; false (entries kept) when
    // the folder cannot be opened. A failure while reading the listing throws
    // GCustomException 40275 with the system's text.
    bool ListFolder(const GPathName& folder);

private:
    bool StartWalk(const GPathName& folder, int32_t returnFlags, int32_t walkFlags,
                   PMacVisitedFolders* shared);
    // Decides the next state; true when the entry is handed out.
    // Whether an item's hidden state can change what the walk gives.
    bool HiddenMatters() const;
    bool ProcessEntry(const GPathName& path, bool isFolder, bool isHidden, bool isAlias);
    void DropChild();

    int32_t state;
    int32_t returnFlags;
    int32_t walkFlags;
    GPathName pendingAlias;
    std::unique_ptr<PMacFileSystemIteratorImp> child;
    GArray<PMacFileSystemEntry> entries;
    int32_t index;
    // The folders entered by this walk and all its children: the outermost
    // walk's, which the children borrow.
    GMaybeOwned<PMacVisitedFolders> visited;
};
