#include "presets/database/GfmDatabaseLinks.h"

#include <set>
#include <string>

#include "base/io/GEncoding.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmPaths.h"

namespace {

using Change = GfmEntryTree::Change;

std::string KeyOf(const GPathName& path) { return GfmPaths::Key(path); }

GfmFileBase* EntryOf(const GfmEntryNode* node) { return node ? node->GetEntry().Get() : nullptr; }

}  // namespace

GfmDatabaseLinks::GfmDatabaseLinks(GfmFileDatabase& database, GfmEntryTree& tree)
    : database(database), tree(tree) {}

void GfmDatabaseLinks::CollectLinksTo(const GPathName& path, std::vector<GPathName>& out) {
    GObservedTreeIterator<GRef<GfmFileBase>> walk(tree.GetRoot());
    while (walk.Next()) {
        const GfmFileBase* entry = EntryOf(walk.GetCurrent());
        if (entry && entry->GetKind() == GfmEntryKind::Link &&
            GfmPaths::IsInside(static_cast<const GfmFileLink*>(entry)->GetOriginalPath(), path))
            out.push_back(entry->GetPath());
    }
}

bool GfmDatabaseLinks::LeadsTo(const GPathName& path, const GPathName& link) {
    GPathName at = path;
    for (int32_t hops = 0; hops <= GfmFileDatabase::kMaxLinkHops; ++hops) {
        if (GfmPaths::IsEqual(at, link)) return true;
        GRef<GfmFileLink> next = database.FindLink(at);
        if (!next) return false;
        at = next->GetOriginalPath();
    }
    return true;
}

bool GfmDatabaseLinks::RetargetLink(const GPathName& link, const GPathName& target) {
    GObservedTreePosition position;
    if (!database.GetPosition(link, position)) return false;
    GRef<GfmFileBase> entry = database.FindEntry(target, false);
    if (!entry || LeadsTo(target, link)) return false;
    GRef<GfmFileLink> rewritten = GfmFileBaseFactory::WriteLink(link, *entry);
    if (!rewritten) return false;
    Change change(Change::kReplace, GObservedTreePosition(), position);
    change.holder = GfmEntryTree::Holder(std::make_unique<GfmEntryNode>(GRef<GfmFileBase>(rewritten)));
    tree.Apply(change);
    return true;
}

void GfmDatabaseLinks::UpdateLinksTo(const GPathName& path) {
    std::vector<GPathName> work;
    CollectLinksTo(path, work);
    // Each link once per update: links pointing at each other cannot keep
    // the rounds going.
    std::set<std::string> handled;
    while (!work.empty()) {
        std::vector<GPathName> next;
        for (const GPathName& linkPath : work) {
            if (!handled.insert(KeyOf(linkPath)).second) continue;
            GRef<GfmFileLink> link = database.FindLink(linkPath);
            if (!link) continue;
            GRef<GfmFileBase> target = database.FindEntry(link->GetOriginalPath(), false);
            GRef<GfmFileLink> fresh;
            if (target && link->MatchesOriginal(*target)) {
                if (!link->IsBroken()) continue;
                fresh = GfmFileBaseFactory::ReadLink(linkPath, link->GetFileType(), false);
            } else if (target) {
                if (LeadsTo(link->GetOriginalPath(), linkPath)) continue;
                fresh = GfmFileBaseFactory::WriteLink(linkPath, *target);
            } else {
                if (link->IsBroken()) continue;
                fresh = GfmFileBaseFactory::ReadLink(linkPath, link->GetFileType(), true);
            }
            if (!fresh) continue;
            GObservedTreePosition position;
            if (!database.GetPosition(linkPath, position)) continue;
            Change change(Change::kReplace, GObservedTreePosition(), position);
            change.holder = GfmEntryTree::Holder(std::make_unique<GfmEntryNode>(GRef<GfmFileBase>(fresh)));
            tree.Apply(change);
            CollectLinksTo(linkPath, next);
            GObservedTreePosition parent(position);
            parent.RemoveLast();
            if (std::unique_ptr<GfmSortStrategy> strategy = database.CreateSortStrategy(parent))
                strategy->OnChildAdded(position[position.GetCount() - 1]);
        }
        work = std::move(next);
    }
}

void GfmDatabaseLinks::AfterChange(Change& change) {
    switch (change.kind) {
        case Change::kReplace: {
            const GfmFileBase* old = EntryOf(change.holder.Get());
            const GfmFileBase* now = EntryOf(tree.NodeAt(change.target));
            if (!old || !now) break;
            if (old->GetKind() == GfmEntryKind::File) {
                UpdateLinksTo(old->GetPath());
            } else if (old->GetKind() == GfmEntryKind::Collection &&
                       !GfmPaths::IsEqual(old->GetPath(), now->GetPath())) {
                std::vector<GPathName> links;
                CollectLinksTo(old->GetPath(), links);
                const GBuffer oldPrefix = old->GetPath().GetPathString().ToBuffer(GEncoding::GetUTF8());
                for (const GPathName& linkPath : links) {
                    GRef<GfmFileLink> link = database.FindLink(linkPath);
                    if (!link || database.FindEntry(link->GetOriginalPath(), false)) continue;
                    const GBuffer original =
                        link->GetOriginalPath().GetPathString().ToBuffer(GEncoding::GetUTF8());
                    if (original.GetLength() <= oldPrefix.GetLength()) continue;
                    GPathName rebased(now->GetPath());
                    rebased.AppendString(GString(original.GetData() + oldPrefix.GetLength() + 1,
                                                 original.GetLength() - oldPrefix.GetLength() - 1,
                                                 GEncoding::GetUTF8(), true));
                    if (database.FindEntry(rebased, false)) RetargetLink(linkPath, rebased);
                }
            }
            break;
        }
        case Change::kRemove: {
            std::vector<GPathName> files;
            GObservedTreeIterator<GRef<GfmFileBase>> walk(change.holder.Get());
            while (walk.Next()) {
                const GfmFileBase* entry = EntryOf(walk.GetCurrent());
                if (entry && entry->GetKind() == GfmEntryKind::File) files.push_back(entry->GetPath());
            }
            for (const GPathName& file : files) UpdateLinksTo(file);
            break;
        }
        case Change::kInsert:
            if (const GfmFileBase* entry = EntryOf(tree.NodeAt(change.target)))
                UpdateLinksTo(entry->GetPath());
            break;
        default:
            break;
    }
}
