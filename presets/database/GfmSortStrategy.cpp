#include "presets/database/GfmSortStrategy.h"

#include <algorithm>
#include <unordered_set>

#include "base/core/GException.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GText2BinStream.h"
#include "base/platform/PBoundedFile.h"
#include "presets/database/GfmInfoRecord.h"
#include "presets/database/GfmPaths.h"

namespace {

const GName kSortMode("sortmode");
const GName kOrderList("orderlist");
const char* const kManualText = "manual";
const char* const kAlphabeticText = "alphabetic";
const char* const kSortingInfoType = "SortingInfo";

// A sorting-info file larger than this is not read.
constexpr int32_t kMaxFileSize = 64 << 20;

GString LastComponent(const GfmEntryNode* child) {
    const GfmFileBase* entry = child->GetEntry().Get();
    return entry ? entry->GetPath().GetName() : GString();
}

// How the manual order tells a child by its name: the exact bytes of its
// path, and the composed (NFC) units of its name for a name that came back
// composed from a UTF-16 file while the disk holds another form.
struct NameKey {
    GBuffer path;
    GBuffer composed;
};

NameKey KeyOf(const GPathName& path) {
    return NameKey{path.GetNativeBytes(), path.GetName().ToBuffer(GEncoding::GetUnicode())};
}

// The keys of a node's children in child order; a child without an entry
// gets empty keys, which nothing matches.
std::vector<NameKey> KeysOfChildren(const GfmEntryNode& node) {
    std::vector<NameKey> keys;
    keys.reserve(static_cast<size_t>(node.GetChildCount()));
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        const GfmFileBase* entry = node.GetChild(i)->GetEntry().Get();
        keys.push_back(entry ? KeyOf(entry->GetPath()) : NameKey{});
    }
    return keys;
}

NameKey WantedKey(const GfmEntryNode& node, const GString& name) {
    GPathName wanted(node.GetEntry()->GetPath());
    wanted.AppendString(name);
    NameKey key = KeyOf(wanted);
    // A name that is not a last component ("x/y", "..") matches no child.
    if (key.composed != name.ToBuffer(GEncoding::GetUnicode())) key.composed = GBuffer();
    return key;
}

// The exact match searched circularly from the index after start, else the
// first composed match; -1 when neither.
int32_t FindKey(const std::vector<NameKey>& keys, const NameKey& wanted, int32_t start) {
    const int32_t n = static_cast<int32_t>(keys.size());
    if (n == 0 || wanted.path.GetLength() == 0) return -1;
    auto at = [&](int32_t k) { return static_cast<int32_t>((static_cast<int64_t>(start) + k) % n + n) % n; };
    for (int32_t k = 1; k <= n; ++k)
        if (keys[static_cast<size_t>(at(k))].path == wanted.path) return at(k);
    if (wanted.composed.GetLength() == 0) return -1;
    for (int32_t k = 1; k <= n; ++k)
        if (keys[static_cast<size_t>(at(k))].composed == wanted.composed) return at(k);
    return -1;
}

// The same move as GObservedTreeNode::MoveChild.
template <class T>
void MoveItem(std::vector<T>& items, int32_t from, int32_t to) {
    if (from == to) return;
    T item = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + (from < to ? to - 1 : to), std::move(item));
}

}  // namespace

// --- Records and tables -------------------------------------------------------

void GfmSortingInfo::CaptureOrder(const GfmEntryNode& node) {
    orderList.SetSize(0);
    orderList.Reserve(node.GetChildCount());
    for (int32_t i = 0; i < node.GetChildCount(); ++i) orderList.Append(LastComponent(node.GetChild(i)));
}

void GfmSortingInfo::WriteInfo(GfmInfoDict& dict) const {
    if (sortMode == kManual)
        dict.Set(kSortMode, GString(kManualText));
    else if (sortMode == kAlphabetic)
        dict.Set(kSortMode, GString(kAlphabeticText));
    GBuffer bytes;
    {
        GMemoryOutStream memory(bytes);
        GText2BinStream text(memory, GEncoding::GetUnicode());
        GfmWriteTable(text, orderList);
        text.Flush();
    }
    // The byte-order mark stays in the value as U+FEFF.
    dict.Set(kOrderList, GString(bytes, GEncoding::GetUnicode(), true));
}

bool GfmSortingInfo::ReadInfo(const GfmInfoDict& dict) {
    const GString* mode = dict.Find(kSortMode);
    if (!mode) return false;
    if (*mode == GString(kManualText))
        sortMode = kManual;
    else if (*mode == GString(kAlphabeticText))
        sortMode = kAlphabetic;
    else
        return false;
    orderList.SetSize(0);
    if (const GString* table = dict.Find(kOrderList)) {
        GBuffer units = table->ToBuffer(GEncoding::GetUnicode());
        GMemoryInStream memory(units);
        GBufferedInStreamDecorator buffered(memory, GBufferedInStreamDecorator::kTextChunk);
        GBin2TextStream in(buffered, nullptr);
        GfmReadTable(in, orderList);
    }
    return true;
}

void GfmWriteTable(GText2BinStream& out, const GArray<GString>& table) {
    out.WriteCString("#BEGINTABLE");
    out.WriteNewLine();
    for (const GString& text : table) {
        out.WriteQuoted(text);
        out.WriteNewLine();
    }
    out.WriteCString("#ENDTABLE");
    out.WriteNewLine();
}

void GfmReadTable(GBin2TextStream& in, GArray<GString>& table) {
    table.SetSize(0);
    GString word;
    if (!in.ReadWord(word) || word != GString("#BEGINTABLE")) return;
    in.SkipWhiteSpace(true);
    GString rest;
    while (true) {
        in.SkipWhiteSpace(false);
        GString text;
        if (!in.ReadQuoted(text)) {
            if (in.ReadWord(word) && word == GString("#ENDTABLE")) in.ReadToLineEnd(rest);
            return;
        }
        in.ReadToLineEnd(rest);
        table.Append(text);
    }
}

// --- The map of a root -----------------------------------------------------------

std::string GfmSortingInfoMap::KeyOf(const GPathName& folder) { return GfmPaths::Key(folder); }

void GfmSortingInfoMap::Reindex() {
    index.clear();
    for (size_t i = 0; i < records.size(); ++i) index[KeyOf(records[i].folder)] = i;
}

GfmSortingInfo& GfmSortingInfoMap::GetOrCreate(const GPathName& folder) {
    if (GfmSortingInfo* info = Find(folder)) return *info;
    records.push_back(Record{folder, std::make_unique<GfmSortingInfo>()});
    index[KeyOf(folder)] = records.size() - 1;
    return *records.back().info;
}

GfmSortingInfo* GfmSortingInfoMap::Find(const GPathName& folder) const {
    auto it = index.find(KeyOf(folder));
    return it == index.end() ? nullptr : records[it->second].info.get();
}

void GfmSortingInfoMap::Clear() {
    records.clear();
    index.clear();
}

void GfmSortingInfoMap::MoveFolder(const GPathName& from, const GPathName& to, GfmSortingInfoMap& target) {
    const int32_t prefix = from.GetNativeBytes().GetLength();
    std::vector<Record> moving;
    std::vector<Record> kept;
    for (Record& record : records)
        (GfmPaths::IsInside(record.folder, from) ? moving : kept).push_back(std::move(record));
    if (moving.empty()) return;
    records = std::move(kept);
    Reindex();
    for (Record& record : moving) {
        const GBuffer bytes = record.folder.GetNativeBytes();
        GBuffer rebased = to.GetNativeBytes();
        if (bytes.GetLength() > prefix) rebased.Append(bytes.GetData() + prefix, bytes.GetLength() - prefix);
        GPathName folder;
        folder.SetNativeBytes(rebased);
        target.GetOrCreate(folder) = *record.info;
    }
}

void GfmSortingInfoMap::Purge() {
    std::vector<Record> kept;
    for (Record& record : records) {
        if (GFileSystem::FolderExistsNoThrow(record.folder)) kept.push_back(std::move(record));
    }
    records = std::move(kept);
    Reindex();
}

bool GfmSortingInfoMap::ReadFrom(GBin2TextStream& in) {
    Clear();
    GfmInfoDict header;
    GDictText::ReadDict(in, header);
    const GString* infoType = header.Find(GfmInfoKeys::kInfoType);
    const GString* version = header.Find(GfmInfoKeys::kVersion);
    bool good = infoType && version && *infoType == GString(kSortingInfoType) &&
                GfmInfoRecord::LeadingInteger(*version) < 2;
    while (true) {
        in.SkipWhiteSpace(true);
        in.SetMark();
        GString probe;
        const bool atEnd = in.ReadChars(1, probe) < 0;
        in.GotoMark();
        if (atEnd) break;
        GfmInfoDict block;
        if (!GDictText::ReadDict(in, block)) {
            // Where a broken block ends is unknown: the rest is not read.
            good = false;
            break;
        }
        auto info = std::make_unique<GfmSortingInfo>();
        const GString* folder = block.Find(GfmInfoKeys::kPathName);
        if (!folder || !info->ReadInfo(block)) {
            good = false;
            continue;
        }
        GetOrCreate(GPathName(*folder)) = *info;
    }
    return good;
}

bool GfmSortingInfoMap::ReadBytes(const GBuffer& bytes) {
    GMemoryInStream memory(bytes);
    GBufferedInStreamDecorator buffered(memory, GBufferedInStreamDecorator::kTextChunk);
    GBin2TextStream in(buffered, nullptr);
    return ReadFrom(in);
}

bool GfmSortingInfoMap::Read(const GPathName& file) {
    Clear();
    const GBuffer native = file.GetNativeBytes();
    GBuffer bytes;
    if (PBoundedFile::ReadFile(std::string_view(native.GetData(), static_cast<size_t>(native.GetLength())),
                               kMaxFileSize, bytes) != PBoundedFile::Status::kOk)
        return false;
    return ReadBytes(bytes);
}

void GfmSortingInfoMap::WriteTo(GText2BinStream& out) const {
    GfmInfoDict header;
    header.Set(GfmInfoKeys::kInfoType, GString(kSortingInfoType));
    header.Set(GfmInfoKeys::kVersion, GString("1"));
    GDictText::WriteDict(out, header);
    for (const Record& record : records) {
        GfmInfoDict block;
        block.Set(GfmInfoKeys::kPathName, GfmInfoRecord::PathText(record.folder));
        record.info->WriteInfo(block);
        GDictText::WriteDict(out, block);
    }
    out.Flush();
}

GBuffer GfmSortingInfoMap::WriteBytes() const {
    GBuffer bytes;
    {
        GMemoryOutStream memory(bytes);
        GText2BinStream text(memory, GEncoding::GetUnicode());
        WriteTo(text);
    }
    return bytes;
}

bool GfmSortingInfoMap::Write(const GPathName& file) const {
    try {
        return GfmPaths::ReplaceFileContent(file, WriteBytes());
    } catch (const GException&) {
        return false;
    }
}

// --- Strategies ------------------------------------------------------------------

GfmSortStrategy::~GfmSortStrategy() = default;

int32_t GfmSortStrategy::FindChild(const GfmFileBase* entry, int32_t start) const {
    const int32_t n = node.GetChildCount();
    if (n == 0) return -1;
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t i = static_cast<int32_t>((static_cast<int64_t>(start) + k) % n + n) % n;
        if (node.GetChild(i)->GetEntry().Get() == entry) return i;
    }
    return -1;
}

void GfmSortStrategy::MoveChildInTree(int32_t from, int32_t to) {
    if (!tree) {
        node.MoveChild(from, to);
        return;
    }
    GObservedTreePosition source;
    tree->PathOf(&node, source);
    GObservedTreePosition target(source);
    source.Append(from);
    target.Append(to);
    GfmEntryTree::Change change(GfmEntryTree::Change::kMove, source, target);
    tree->Apply(change);
}

void GfmAlphabeticSortStrategy::OnChildAdded(int32_t) { Sort(); }
void GfmAlphabeticSortStrategy::OnChildRenamed(int32_t) { Sort(); }
void GfmAlphabeticSortStrategy::MoveChild(int32_t, int32_t) { Sort(); }

void GfmAlphabeticSortStrategy::Sort() {
    struct Named {
        GfmFileBase* entry;
        GString name;
    };
    std::vector<Named> sorted;
    sorted.reserve(static_cast<size_t>(node.GetChildCount()));
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        GfmFileBase* entry = node.GetChild(i)->GetEntry().Get();
        GString name;
        if (entry) entry->GetName(name);
        sorted.push_back(Named{entry, name});
    }
    std::sort(sorted.begin(), sorted.end(), [](const Named& a, const Named& b) {
        return GString::CompareLocalized(a.name, b.name, true) < 0;
    });
    int32_t found = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(sorted.size()); ++i) {
        found = FindChild(sorted[static_cast<size_t>(i)].entry, found);
        if (found >= 0 && found != i) {
            MoveChildInTree(found, i);
            found = i;
        }
    }
}

void GfmManualSortStrategy::OnChildAdded(int32_t) { info.CaptureOrder(node); }
void GfmManualSortStrategy::OnChildRenamed(int32_t) { info.CaptureOrder(node); }

void GfmManualSortStrategy::MoveChild(int32_t from, int32_t to) {
    MoveChildInTree(from, to);
    info.CaptureOrder(node);
}

int32_t GfmManualSortStrategy::FindChildByName(const GString& name, int32_t start) const {
    if (node.GetChildCount() == 0 || !node.GetEntry()) return -1;
    return FindKey(KeysOfChildren(node), WantedKey(node, name), start);
}

void GfmManualSortStrategy::Sort() {
    if (!node.GetEntry()) return;
    const GArray<GString> list(info.GetOrderList());
    std::vector<NameKey> keys = KeysOfChildren(node);
    std::unordered_set<const GfmFileBase*> named;
    int32_t shift = 0;
    int32_t found = -1;
    bool missing = false;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        found = FindKey(keys, WantedKey(node, list[i]), found);
        if (found < 0) {
            --shift;
            missing = true;
            continue;
        }
        if (found != i + shift) {
            MoveChildInTree(found, i + shift);
            MoveItem(keys, found, i + shift);
            found = i + shift;
        }
        named.insert(node.GetChild(found)->GetEntry().Get());
    }
    if (!missing) {
        if (list.GetCount() != node.GetChildCount()) info.CaptureOrder(node);
        return;
    }
    // A name that matches no child may name an item that is away for now:
    // the list keeps it, and the children it does not name join at its end.
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        if (!named.count(node.GetChild(i)->GetEntry().Get()))
            info.GetOrderList().Append(LastComponent(node.GetChild(i)));
    }
}
