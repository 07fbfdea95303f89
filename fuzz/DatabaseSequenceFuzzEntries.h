#pragma once

// A fuzzed series of database operations on a scratch root: after every
// step the tree and the disk must hold the same items, and a rescan must
// find nothing to change.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "base/core/GException.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/PresetTestSupport.h"  // tests/, the test preset kind

namespace vandrelfuzz {

// Every item below folder, hidden ones too, by path relative to it.
inline std::set<std::string> SequenceDiskItems(const std::string& folder) {
    std::set<std::string> items;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        items.insert(it->path().string().substr(folder.size()));
    return items;
}

// Every entry below the root, by path relative to folder, in tree order:
// the order of each collection's children.
inline std::vector<std::string> SequenceTreeOrder(GfmFileDatabase& db, const std::string& folder) {
    std::vector<std::string> items;
    GObservedTreeIterator<GRef<GfmFileBase>> walk(db.GetRootNode()->GetChild(0));
    while (walk.Next()) {
        const GfmFileBase* entry = walk.GetCurrent()->GetEntry().Get();
        if (!entry) continue;
        const GBuffer bytes = entry->GetPath().GetNativeBytes();
        const std::string path(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
        if (path.size() > folder.size()) items.push_back(path.substr(folder.size()));
    }
    return items;
}

inline std::set<std::string> SequenceTreeItems(GfmFileDatabase& db, const std::string& folder) {
    const std::vector<std::string> order = SequenceTreeOrder(db, folder);
    return std::set<std::string>(order.begin(), order.end());
}

// Counts the tree changes a rescan makes, re-sorting moves left out.
class SequenceChangeCounter : public GObserverT<> {
public:
    explicit SequenceChangeCounter(GfmFileDatabase& db) : db(db) {}
    void Update(Subject*, int32_t aspect) override {
        if (aspect == GfmFileDatabase::kAspectChanging && db.GetCurrentChange() &&
            db.GetCurrentChange()->kind != GfmEntryTree::Change::kMove) {
            ++changes;
        }
    }
    GfmFileDatabase& db;
    int changes = 0;
};

inline GString SequenceName(uint8_t pick) {
    static const char* const names[] = {"", "Proof", "A/B", "..", ".", "x:y*z", "Proof (2)", "Set", "n"};
    return GString(names[pick % (sizeof names / sizeof names[0])]);
}

// The bytes drive up to 48 operations: one byte picks the operation, the
// next ones its entries and names.
inline bool FuzzDatabaseSequence(const uint8_t* data, size_t size) {
    // Inside the process's scratch folder, which goes at exit.
    static const std::string scratch = [] {
        if (FuzzScratch().empty()) std::abort();
        const std::string folder = FuzzScratch() + "/sequence";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) std::abort();
        ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        return folder;
    }();
    static bool registered = [] {
        GfmFileBaseFactory::RegisterClient(
            GFileTypeRegistry::FindByID(42),
            std::make_unique<GfmFileBaseFactoryClientT<presettest::TestPresetFile>>(), true);
        // Removals delete at once, so the trash does not grow run by run.
        GfmFileCollection::SetVolumeKindQuery([](const GPathName&) { return 2; });
        return true;
    }();
    (void)registered;
    const std::string root = scratch + "/root";
    const std::string cache = scratch + "/cfg.txt";
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::remove(cache, ignored);
    std::filesystem::remove(scratch + "/cfg_SortingInfo.txt", ignored);
    std::filesystem::create_directories(root + "/Set", ignored);
    std::filesystem::create_directories(root + "/Other", ignored);

    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    GFileType* type = GFileTypeRegistry::FindByID(42);
    auto open = [&] {
        auto opened = std::make_unique<GfmFileDatabase>();
        opened->AddRootFolder(GPathName(root.c_str()), type, GPathName(cache.c_str()), true);
        opened->GetRootNode();
        return opened;
    };
    std::unique_ptr<GfmFileDatabase> owned = open();
    GfmFileDatabase& db = *owned;
    auto entries = [&] {
        std::vector<GObservedTreePosition> all;
        GfmEntryNode* top = db.GetRootNode()->GetChild(0);
        GObservedTreeIterator<GRef<GfmFileBase>> walk(top);
        while (walk.Next()) {
            GObservedTreePosition p;
            db.GetTree().PathOf(walk.GetCurrent(), p);
            all.push_back(p);
        }
        return all;
    };
    auto pick = [&](uint8_t byte) {
        std::vector<GObservedTreePosition> all = entries();
        return all[byte % all.size()];
    };
    // A place inside (or at the end of) the collection nearest to position.
    auto placeIn = [&](GObservedTreePosition p) {
        GfmEntryNode* node = db.GetNodeAt(p, false);
        if (!node->GetEntry() || node->GetEntry()->GetKind() != GfmEntryKind::Collection) {
            p.RemoveLast();
            node = db.GetNodeAt(p, false);
        }
        p.Append(node->GetChildCount());
        return p;
    };
    for (int step = 0; step < 48 && at < size; ++step) {
        const uint8_t op = next();
        const GObservedTreePosition a = pick(next());
        const GObservedTreePosition b = pick(next());
        const GString name = SequenceName(next());
        GPathName out;
        switch (op % 8) {
            case 0:
                db.CreatePresetFile(placeIn(a), name, out);
                break;
            case 1:
                db.CreateCollection(placeIn(a), name, out);
                break;
            case 2:
                db.CopyEntry(a, placeIn(b), out);
                break;
            case 3:
                db.MoveEntry(a, placeIn(b), out);
                break;
            case 4:
                db.RenameEntry(a, name, out);
                break;
            case 5:
                db.CreateLink(placeIn(b), a, out);
                break;
            case 6:
                if (a.GetCount() > 1) db.RemoveEntry(a, (op & 8) != 0);
                break;
            default:
                db.CopyEntry(a, b, out);
                break;
        }
        if (SequenceTreeItems(db, root) != SequenceDiskItems(root)) return false;
    }
    // Neither a rescan nor a new database on the same files changes the
    // order of any collection.
    const std::vector<std::string> order = SequenceTreeOrder(db, root);
    SequenceChangeCounter counter(db);
    db.AttachWithoutRescan(&counter);
    db.Rescan(true);
    db.Detach(&counter);
    if (counter.changes != 0 || SequenceTreeItems(db, root) != SequenceDiskItems(root) ||
        SequenceTreeOrder(db, root) != order)
        return false;
    owned.reset();
    return SequenceTreeOrder(*open(), root) == order;
}

}  // namespace vandrelfuzz
