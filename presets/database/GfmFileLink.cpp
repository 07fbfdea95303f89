/*
 * Turns entries of the database into link files and back, and finds links again by the original
 * they name. WriteLink copies an entry's description into a new link, saves it as a short record
 * and refreshes the link; ReadLink checks the size and first bytes, passes the content to
 * ParseLink and refreshes the result. The short record holds neither date nor broken state, so
 * Refresh has to settle both from the file system. GfmLinkIterator walks a tree and stops at links
 * whose original matches a path.
 */
#include "presets/database/GfmFileLink.h"

#include <memory>

#include "base/core/GException.h"
#include "base/crypto/GMd5.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStdConvert.h"
#include "base/io/GText2BinStream.h"
#include "base/platform/PBoundedFile.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileInfo.h"
#include "presets/database/GfmInfoRecord.h"
#include "presets/database/GfmPaths.h"

namespace {

// Whether the bytes begin, after white space, with the word "#BEGINDICT".
bool StartsWithDictBlock(const GBuffer& bytes) {
    static const char kWord[] = "#BEGINDICT";
    const char* data = bytes.GetData();
    const int32_t n = bytes.GetLength();
    int32_t at = 0;
    while (at < n && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n')) ++at;
    const int32_t length = static_cast<int32_t>(sizeof kWord - 1);
    // Keeps the comparison below inside the buffer: two blanks in an 11-byte buffer leave 9 bytes,
    // fewer than the word's 10.
    if (n - at < length) return false;
    for (int32_t i = 0; i < length; ++i)
        if (data[at + i] != kWord[i]) return false;
    const int32_t end = at + length;
    // The word must end here: "#BEGINDICTX" is refused, while the bare word at the very end of the
    // buffer passes.
    return end == n || data[end] == ' ' || data[end] == '\t' || data[end] == '\r' || data[end] == '\n';
}

// False when the first bytes already show that they begin no link file, so
// that other files cost one small read.
bool MayBeLinkFile(const char* peek, int64_t n) {
    static const char kWord[] = "#BEGINDICT";
    int64_t at = 0;
    while (at < n && (peek[at] == ' ' || peek[at] == '\t' || peek[at] == '\r' || peek[at] == '\n')) ++at;
    // Running out of bytes counts as a match. A peek of nothing but blanks, or one that ends in
    // "#BEG", settles nothing yet; StartsWithDictBlock decides on the full content.
    for (int64_t i = 0; at + i < n && i < static_cast<int64_t>(sizeof kWord - 1); ++i)
        if (peek[at + i] != kWord[i]) return false;
    return true;
}

// The native form of a path for the bounded open.
std::string_view NativeView(const GBuffer& native) {
    return std::string_view(native.GetData(), static_cast<size_t>(native.GetLength()));
}

}  // namespace

void GfmComputeFileDigest(const GPathName& path, GBuffer& out) {
    out = GBuffer();
    try {
        if (path.IsEmpty()) return;
        PBoundedFile file;
        if (file.Open(NativeView(path.GetNativeBytes()), kGfmMaxEntryBytes) != PBoundedFile::Status::kOk)
            return;
        Md5Context context;
        Md5Init(context);
        char chunk[64 * 1024];
        int64_t got;
        while ((got = file.Read(chunk, sizeof chunk)) > 0)
            Md5Update(context, chunk, static_cast<uint32_t>(got));
        GBuffer hex;
        Md5FinalHex(context, hex);
        // The loop ends on zero and on a negative count alike, but only zero is the end of the
        // file. A read that fails half-way therefore leaves out empty instead of giving the digest
        // of a part.
        if (got >= 0) out = hex;
    } catch (const GException&) {
        out = GBuffer();
    }
}

GfmFileLink::GfmFileLink() { date = GfmFallbackDate(); }

GfmFileLink::GfmFileLink(const GPathName& linkFile, bool isExternal)
    : GfmFileDescribed(linkFile), external(isExternal) {
    // Stands in until Refresh takes the link file's own date; ParseLink alone does not do that.
    date = GDateValue(true);
}

GfmFileLink::GfmFileLink(const GPathName& linkFile, const GPathName& originalPath, GFileType* fileType,
                         const GString& presetName, const GString& presetAuthor, const GString& presetCompany,
                         const GString& presetDescription, const GfmInfoDict& extra)
    : GfmFileDescribed(linkFile), broken(false), original(originalPath) {
    type = fileType;
    name = presetName;
    author = presetAuthor;
    company = presetCompany;
    description = presetDescription;
    date = GDateValue(true);
    extraInfo = extra;
    // Reads the whole original, so the cost of making a link grows with the size of that file. An
    // original that cannot be read leaves the digest empty.
    GfmComputeFileDigest(original, digest);
}

GfmFileLink::~GfmFileLink() = default;

GfmEntryKind GfmFileLink::GetKind() const { return GfmEntryKind::Link; }

bool GfmFileLink::IsOutdated() const {
    if (external) return false;
    GDateValue now;
    GfmGetFileDate(path, now);
    // Only a later date counts, whereas GfmFileSingle reacts to any difference. When the date
    // cannot be read, now holds the fallback date of 1901, which is not later than a stored date
    // of recent years.
    return now.Compare(date) > 0;
}

// An external link reports broken whatever its flag says; IsMarkedBroken gives the flag alone.
bool GfmFileLink::IsBroken() const { return broken || external; }

void GfmFileLink::WriteInfo(GfmInfoDict& dict) const { WriteInfo(dict, true); }

bool GfmFileLink::ReadInfo(const GfmInfoDict& dict) { return ReadInfo(dict, true); }

void GfmFileLink::WriteInfo(GfmInfoDict& dict, bool full) const {
    GfmFileBase::WriteInfo(dict);
    GfmInfoRecord::Link record;
    ToRecord(record);
    record.broken = broken;
    record.original = original;
    record.originalCheckSum = digest;
    record.Write(dict, full);
}

bool GfmFileLink::ReadInfo(const GfmInfoDict& dict, bool full) {
    GfmFileBase::ReadInfo(dict);
    GfmInfoRecord::Link record;
    // The short form reads none of these three, so the record starts with the link's own values.
    // Without this, broken, which is copied back below, would drop to the record's default of
    // false.
    record.path = path;
    record.date = date;
    record.broken = broken;
    // On failure the original, the digest and the broken flag stay as they were, though the base
    // step has already run.
    if (!record.Read(dict, full)) return false;
    FromRecord(record);
    broken = record.broken;
    original = record.original;
    digest = record.originalCheckSum;
    return true;
}

void GfmFileLink::Refresh() {
    GfmGetFileDate(path, date);
    broken = !GfmFileDatabase::IsReadable(original);
}

bool GfmFileLink::MatchesOriginal(const GfmFileBase& entry) const {
    GString entryName;
    entry.GetName(entryName);
    // The name goes first because it is cheap to compare; the digest needs the entry's whole file
    // read.
    if (entryName != name) return false;
    GBuffer entryDigest;
    GfmComputeFileDigest(entry.GetPath(), entryDigest);
    return entryDigest == digest;
}

GRef<GfmFileLink> GfmFileBaseFactory::WriteLink(const GPathName& linkFile, const GfmFileBase& entry) {
    GString name;
    GString author;
    GString company;
    GString description;
    entry.GetName(name);
    entry.GetAuthor(author);
    entry.GetCompany(company);
    entry.GetDescription(description);
    GRef<GfmFileLink> link(new GfmFileLink(linkFile, entry.GetPath(), entry.GetFileType(), name, author,
                                           company, description, entry.GetExtraInfo()));
    GfmInfoDict dict;
    link->WriteInfo(dict, false);
    {
        // The block ends the life of both streams before Refresh asks for the file's date.
        GFileOutStream file(linkFile, true);
        GText2BinStream text(file, GEncoding::GetUTF8());
        GDictText::WriteDict(text, dict);
        text.Flush();
    }
    link->Refresh();
    return link;
}

GRef<GfmFileLink> GfmFileBaseFactory::ParseLink(const GBuffer& bytes, const GPathName& linkFile,
                                                GFileType* type, bool external) {
    try {
        if (!StartsWithDictBlock(bytes)) return nullptr;
        GMemoryInStream source(bytes);
        GBufferedInStreamDecorator buffered(source, GBufferedInStreamDecorator::kTextChunk);
        GBin2TextStream in(buffered, GEncoding::GetUTF8());
        GfmInfoDict dict;
        // A block that fails part-way keeps the keys read before the fault.
        GDictText::ReadDict(in, dict);
        GRef<GfmFileLink> link(new GfmFileLink(linkFile, external));
        // Types are compared as pointers, so the caller must pass the registry's own object, which
        // is what FileTypeFromText gives for the record's text.
        if (!link->ReadInfo(dict, false) || link->GetFileType() != type) return nullptr;
        return link;
    } catch (const GException&) {
        return nullptr;
    }
}

GRef<GfmFileLink> GfmFileBaseFactory::ReadLink(const GPathName& linkFile, GFileType* type, bool external) {
    try {
        if (linkFile.IsEmpty()) return nullptr;
        PBoundedFile file;
        if (file.Open(NativeView(linkFile.GetNativeBytes()), kGfmMaxLinkFileSize) !=
            PBoundedFile::Status::kOk)
            return nullptr;
        char peek[64];
        const int64_t peeked = file.Read(peek, sizeof peek);
        if (peeked < 0 || !MayBeLinkFile(peek, peeked)) return nullptr;
        // Asked only of files that passed the peek, so the many others in a folder are spared this
        // second check.
        if (!GfmFileDatabase::IsReadable(linkFile)) return nullptr;
        GBuffer rest;
        if (file.ReadAll(rest) != PBoundedFile::Status::kOk) return nullptr;
        GBuffer bytes(peek, static_cast<int32_t>(peeked));
        // The peek has already moved the read position, so ReadAll gives only what follows it. A
        // 200-byte file arrives as 64 and 136 bytes and is joined here.
        bytes.Append(rest.GetData(), rest.GetLength());
        GRef<GfmFileLink> link = ParseLink(bytes, linkFile, type, external);
        if (link) link->Refresh();
        return link;
    } catch (const GException&) {
        return nullptr;
    }
}

GfmLinkIterator::GfmLinkIterator(const Tree& t, const GPathName& p, bool in)
    : tree(t), walk(t.GetRoot()), path(p), inside(in), more(true) {
    // The walk is put on its first node here, and more tells from then on whether it stands on
    // one. The tree is held by reference and must outlive the iterator.
    more = walk.Next();
}

GfmLinkIterator::GfmLinkIterator(const Tree& t, const GfmFileBase& entry, bool in)
    : GfmLinkIterator(t, entry.GetPath(), in) {}

bool GfmLinkIterator::Next() {
    // Cleared first, so that after a false answer GetLink gives null and the position is empty.
    link = nullptr;
    position.SetSize(0);
    while (more) {
        GObservedTreeNode<GRef<GfmFileBase>>* node = walk.GetCurrent();
        bool found = false;
        if (node && node->GetEntry() && node->GetEntry()->GetKind() == GfmEntryKind::Link) {
            // The cast rests on the GetKind test just above.
            auto* candidate = static_cast<GfmFileLink*>(node->GetEntry().Get());
            const GPathName& target = candidate->GetOriginalPath();
            if (inside ? GfmPaths::IsInside(target, path) : GfmPaths::IsEqual(target, path)) {
                link = GRef<GfmFileLink>(candidate);
                tree.PathOf(node, position);
                found = true;
            }
        }
        // Advances before returning, so the next call resumes behind the found node instead of
        // finding it again.
        more = walk.Next();
        if (found) return true;
    }
    return false;
}
