#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "presets/database/GObservedTree.h"
#include "presets/database/GfmFileBase.h"

class GFileType;

// A link file inside a database folder that stands for a preset file or
// folder elsewhere (its original). The path is the link file's own; the
// digest (MD5 of the original's bytes, 32 lower-case hexadecimal digits)
// lets the database find the original again after it moved.
class GfmFileLink : public GfmFileDescribed {
public:
    // For reading a record: dated 1 January 1901, broken.
    GfmFileLink();
    // For reading a link file: dated now, broken.
    GfmFileLink(const GPathName& linkFile, bool external);
    // A new link to original: dated now, not broken; the digest is computed
    // from the original.
    GfmFileLink(const GPathName& linkFile, const GPathName& original, GFileType* type, const GString& name,
                const GString& author, const GString& company, const GString& description,
                const GfmInfoDict& extra);
    ~GfmFileLink() override;

    GfmEntryKind GetKind() const override;
    // Never for an external link; else the link file is newer than stored.
    bool IsOutdated() const override;
    // Broken or external.
    bool IsBroken() const override;
    // The full forms.
    void WriteInfo(GfmInfoDict& dict) const override;
    bool ReadInfo(const GfmInfoDict& dict) override;

    // The full form adds "PathName", "ModificationDate" and "Broken"; the
    // short form is the content of link files.
    virtual bool ReadInfo(const GfmInfoDict& dict, bool full);
    virtual void WriteInfo(GfmInfoDict& dict, bool full) const;

    // Takes the link file's date again; broken unless the original exists
    // and this process may read it.
    void Refresh();
    // The entry has the link's name and its file the stored digest.
    bool MatchesOriginal(const GfmFileBase& entry) const;
    void SetExternal(bool value) { external = value; }
    bool IsExternal() const { return external; }
    const GPathName& GetOriginalPath() const { return original; }
    const GBuffer& GetOriginalDigest() const { return digest; }
    const GDateValue& GetDate() const { return date; }
    bool IsMarkedBroken() const { return broken; }

private:
    bool broken = true;
    bool external = false;
    GPathName original;
    GBuffer digest;
};

// Empties out; for a path that names a file, its MD5 as 32 lower-case
// hexadecimal digits. Never throws (empty on failure).
void GfmComputeFileDigest(const GPathName& path, GBuffer& out);

// Link files larger than this are not read.
constexpr int32_t kGfmMaxLinkFileSize = 1 << 20;
// The database's entries (presets, profiles, pictures) and the originals of
// links are read a chunk at a time, for their digests and working copies;
// a file larger than this is none of them.
constexpr int64_t kGfmMaxEntryBytes = int64_t(4) << 30;

// A link file: one UTF-8 dictionary block with CR line ends, the short link
// record. These belong to the factory functions.
namespace GfmFileBaseFactory {

// Writes a link to entry at linkFile (replacing a file there) and answers
// the refreshed link. File-system exceptions pass.
GRef<GfmFileLink> WriteLink(const GPathName& linkFile, const GfmFileBase& entry);
// The link of a link file of type, or none: a missing, unreadable or too
// large file, one that does not begin with "#BEGINDICT", a record without
// its keys or of another type, any base-library exception.
GRef<GfmFileLink> ReadLink(const GPathName& linkFile, GFileType* type, bool external);
// The same over the file's bytes (the link is not refreshed).
GRef<GfmFileLink> ParseLink(const GBuffer& bytes, const GPathName& linkFile, GFileType* type, bool external);

}  // namespace GfmFileBaseFactory

// Walks a tree of entries for the links whose original equals a path, or
// with inside set lies in or below it.
class GfmLinkIterator {
public:
    using Tree = GObservedTree<GRef<GfmFileBase>>;

    GfmLinkIterator(const Tree& tree, const GPathName& path, bool inside);
    GfmLinkIterator(const Tree& tree, const GfmFileBase& entry, bool inside);

    // Whether another link was found.
    bool Next();
    GfmFileLink* GetLink() const { return link.Get(); }
    const GObservedTreePosition& GetPosition() const { return position; }

private:
    const Tree& tree;
    GRef<GfmFileLink> link;
    GObservedTreePosition position;
    GObservedTreeIterator<GRef<GfmFileBase>> walk;
    GPathName path;
    bool inside;
    bool more;
};
