#include "base/io/GPrefModule.h"

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GSafeSave.h"
#include "base/io/GText2BinStream.h"

namespace {

const char kBeginPrefs[] = "#BEGINPREFS";
const char kEndPrefs[] = "#ENDPREFS";

}  // namespace

GPrefModule::GPrefModule(GEncoding* e)
    : depth(0), keepFlag(false), dirty(false), dirtyAtStart(false), encoding(nullptr) {
    SetEncoding(e);
}

GPrefModule::~GPrefModule() {
    if (encoding) encoding->Release();
}

const GString& GPrefModule::Get(const GBuffer& group, const GBuffer& key) const {
    const GPrefGroup* keys = groups.Find(group);
    const GString* value = keys ? keys->Find(key) : nullptr;
    return value ? *value : GString::kEmpty;
}

void GPrefModule::Set(const GBuffer& group, const GBuffer& key, const GString& value) {
    dirty = true;
    GPrefGroup* keys = groups.Find(group);
    if (!keys) keys = &groups.Set(group, GPrefGroup());
    keys->Set(key, value);
}

bool GPrefModule::Has(const GBuffer& group, const GBuffer& key) const {
    const GPrefGroup* keys = groups.Find(group);
    return keys && keys->Contains(key);
}

void GPrefModule::Flush() { Save(); }

void GPrefModule::Reload() { Load(); }

void GPrefModule::BeginTransaction() {
    if (depth++ == 0) {
        snapshot = std::make_unique<GPrefGroups>(groups);
        dirtyAtStart = dirty;
        keepFlag = false;
    }
}

bool GPrefModule::IsDirty() const { return dirty; }

void GPrefModule::SetDirty(bool d) { dirty = d; }

void GPrefModule::EndTransaction(bool keep) {
    // An end without a begin has nothing to close.
    if (depth == 0) return;
    keepFlag = keepFlag || keep;
    if (--depth == 0) {
        if (!keepFlag && snapshot) {
            groups = *snapshot;
            dirty = dirtyAtStart;
        }
        snapshot.reset();
    }
}

void GPrefModule::SetPermanent(const GBuffer& group, const GBuffer& key, const GString& value) {
    Set(group, key, value);
    if (snapshot) {
        dirtyAtStart = true;
        GPrefGroup* keys = snapshot->Find(group);
        if (!keys) keys = &snapshot->Set(group, GPrefGroup());
        keys->Set(key, value);
    }
}

void GPrefModule::RemoveGroup(const GBuffer& group) {
    dirty = true;
    groups.Remove(group);
}

void GPrefModule::SetEncoding(GEncoding* e) {
    if (e) e->AddRef();
    if (encoding) encoding->Release();
    encoding = e;
}

void GPrefModule::GetGroups(GArray<GBuffer>& out) const {
    groups.ForEach([&out](const GBuffer& name, const GPrefGroup&) { out.Append(name); });
}

void GPrefModule::GetKeys(const GBuffer& group, GArray<GBuffer>& out) const {
    if (const GPrefGroup* keys = groups.Find(group)) {
        keys->ForEach([&out](const GBuffer& key, const GString&) { out.Append(key); });
    }
}

void GPrefModule::GetGroup(const GBuffer& group, GPrefGroup& out) const {
    out.RemoveAll();
    if (const GPrefGroup* keys = groups.Find(group)) {
        keys->ForEach([&out](const GBuffer& key, const GString& value) { out.Set(key, value); });
    }
}

void GPrefModule::Remove(const GBuffer& group, const GBuffer& key) {
    dirty = true;
    if (GPrefGroup* keys = groups.Find(group)) keys->Remove(key);
}

void GPrefModule::CopyFrom(const GPrefModule& other) {
    if (&other == this) return;
    other.groups.ForEach([this](const GBuffer& group, const GPrefGroup& keys) {
        keys.ForEach([&](const GBuffer& key, const GString& value) { Set(group, key, value); });
    });
}

void GPrefModule::Write(GOutStream& stream, GEncoding* textEncoding) const {
    GText2BinStream out(stream, textEncoding);
    GDictText::WriteList(out, groups, kBeginPrefs, kEndPrefs);
}

GBuffer GPrefModule::WriteToBuffer(GEncoding* textEncoding) const {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    Write(sink, textEncoding);
    return bytes;
}

void GPrefModule::ReadGroups(const GPathName& path, GEncoding* textEncoding) {
    GDictBufferReader<GBuffer, GString> reader(groups, GString(kBeginPrefs), GString(kEndPrefs));
    reader.ReadFile(path, textEncoding);
}

// ---------------------------------------------------------------------------

GPrefFileModule::GPrefFileModule(const GPathName& p, GEncoding* e) : GPrefModule(e), path(p) {
    try {
        Load();
    } catch (const GException&) {
        // An unreadable file gives an empty module; the next save rewrites it.
        groups.RemoveAll();
    }
}

void GPrefFileModule::SetPath(const GPathName& p) {
    path = p;
    dirty = true;
    Save();
}

void GPrefFileModule::Load() {
    dirty = false;
    groups.RemoveAll();
    ReadGroups(path, GetEncoding());
}

void GPrefFileModule::Save() {
    if (!dirty) return;
    // The first save of a preference file makes its folder.
    GSafeSave::WriteFile(path, WriteToBuffer(GetEncoding()), GSafeSave::kMakeFolders);
    dirty = false;
}

// ---------------------------------------------------------------------------

GPrefMemoryModule::GPrefMemoryModule() : GPrefModule(nullptr) {}

GPrefMemoryModule::GPrefMemoryModule(const GString& text) : GPrefModule(nullptr) {
    GMemoryInStream source(text.GetBuffer());
    GDictBufferReader<GBuffer, GString> reader(saved, GString(kBeginPrefs), GString(kEndPrefs));
    reader.Read(source, text.GetEncodingRef());
    Load();
}

void GPrefMemoryModule::GetText(GString& out) const {
    GEncoding* unicode = GEncoding::GetUnicode();
    out.Assign(WriteToBuffer(unicode), unicode, true);
}

void GPrefMemoryModule::Load() {
    dirty = false;
    groups = saved;
}

void GPrefMemoryModule::Save() {
    if (!dirty) return;
    saved = groups;
    dirty = false;
}
