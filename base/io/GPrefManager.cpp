#include "base/io/GPrefManager.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPrefModule.h"
#include "base/io/GPrefSharedFileModule.h"

namespace {

struct Registration {
    int32_t priority;
    GMaybeOwned<GPrefModule> module;
};

struct Registry {
    // Highest priority first, at most one registration a priority.
    GArray<Registration> registrations;
    GEncoding* defaultEncoding = nullptr;
    GArray<std::unique_ptr<GPrefValueTranslator>> translators;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

const GBuffer kSharingGroup("PrefSharing");
// Made when used: a text made at load time would have no encoding yet.
GString TrueText() { return GString("true"); }
GString BoolText(bool value) { return GString(value ? "true" : "false"); }

void SetCounted(GEncoding*& slot, GEncoding* encoding) {
    if (encoding) encoding->AddRef();
    if (slot) slot->Release();
    slot = encoding;
}

// Lookup steps 2 and 3: every module but the shared one, from the top.
const GString& LookupUnshared(const GBuffer& group, const GBuffer& key) {
    const GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        const Registration& r = registrations[i];
        if (r.priority == GPrefManager::kShared) continue;
        if (r.module->Has(group, key)) return r.module->Get(group, key);
    }
    return GString::kEmpty;
}

const GString& Lookup(const GBuffer& group, const GBuffer& key) {
    if (GPrefManager::IsShared(group)) {
        // A shared group is the shared module's alone; without one it is empty.
        GPrefModule* shared = GPrefManager::GetModule(GPrefManager::kShared);
        return shared ? shared->Get(group, key) : GString::kEmpty;
    }
    return LookupUnshared(group, key);
}

// The module a typed write of priority goes to, or null.
GPrefModule* WriteTarget(int32_t priority, const GBuffer& group) {
    if (priority == GPrefManager::kUser && GPrefManager::IsShared(group)) priority = GPrefManager::kShared;
    return GPrefManager::GetModule(priority);
}

bool Store(int32_t priority, const GBuffer& group, const GBuffer& key, const GString& value) {
    GPrefModule* module = WriteTarget(priority, group);
    if (!module) return false;
    module->Set(group, key, value);
    return true;
}

GPathName PathIn(int32_t folderID, const GString& name) {
    GPathName path = GFileSystem::GetSpecialFolder(folderID);
    path.AppendString(name);
    return path;
}

}  // namespace

void GPrefManager::Initialize() { SetCounted(TheRegistry().defaultEncoding, GEncoding::GetUnicode()); }

void GPrefManager::Terminate() {
    Registry& registry = TheRegistry();
    std::exception_ptr failure;
    for (int32_t i = 0; i < registry.registrations.GetCount(); ++i) {
        try {
            registry.registrations[i].module->Flush();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // Unregistered before deletion, so no module is ever reached half gone.
    GArray<Registration> gone(std::move(registry.registrations));
    registry.registrations = GArray<Registration>();
    for (int32_t i = 0; i < gone.GetCount(); ++i) gone[i].module = GMaybeOwned<GPrefModule>();
    SetCounted(registry.defaultEncoding, nullptr);
    while (!registry.translators.IsEmpty()) {
        const std::unique_ptr<GPrefValueTranslator> last =
            std::move(registry.translators[registry.translators.GetCount() - 1]);
        registry.translators.RemoveLast();
    }
    if (failure) std::rethrow_exception(failure);
}

void GPrefManager::SetDefaultEncoding(GEncoding* encoding) {
    Registry& registry = TheRegistry();
    SetCounted(registry.defaultEncoding, encoding);
    for (int32_t i = registry.registrations.GetCount() - 1; i >= 0; --i) {
        registry.registrations[i].module->SetEncoding(encoding);
    }
}

GEncoding* GPrefManager::GetDefaultEncoding() { return TheRegistry().defaultEncoding; }

void GPrefManager::AddStandardModules(const GString& applicationName, int32_t flags) {
    GEncoding* encoding = TheRegistry().defaultEncoding;
    if (flags & kUserFlag) {
        GString name(applicationName);
        name += GString(".uprefs");
        AddModule(kUser, new GPrefFileModule(PathIn(GFileSystem::kUserPrefsFolder, name), encoding), true);
    }
    if (flags & kSharedFlag) {
        AddModule(kShared,
                  new GPrefSharedFileModule(PathIn(GFileSystem::kUserPrefsFolder, GString("Orvanta.uprefs")),
                                            GEncoding::GetUnicode()),
                  true);
    }
    if (flags & kMachineFlag) {
        GString name(applicationName);
        name += GString(".sprefs");
        AddModule(kMachine, new GPrefFileModule(PathIn(GFileSystem::kLocalPrefsFolder, name), encoding),
                  true);
    }
    if (flags & kMemoryFlag) AddModule(kMemory, new GPrefMemoryModule(), true);
}

void GPrefManager::AddModule(int32_t priority, GPrefModule* module, bool owned) {
    if (!module) return;
    GMaybeOwned<GPrefModule> held =
        owned ? GMaybeOwned<GPrefModule>::Adopt(module) : GMaybeOwned<GPrefModule>(*module);
    GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        Registration& r = registrations[i];
        if (r.priority == priority) {
            // The same module again: only the ownership moves.
            if (r.module.Get() == module) r.module.Disown();
            r.module = std::move(held);
            return;
        }
        if (r.priority < priority) {
            registrations.InsertAt(i, Registration{priority, std::move(held)});
            return;
        }
    }
    registrations.Append(Registration{priority, std::move(held)});
}

void GPrefManager::RemoveModule(int32_t priority) {
    GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        if (registrations[i].priority != priority) continue;
        // Unregistered before it goes.
        const Registration gone = std::move(registrations[i]);
        registrations.RemoveAt(i);
        return;
    }
}

GPrefModule* GPrefManager::GetModule(int32_t priority) {
    const GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        if (registrations[i].priority == priority) return registrations[i].module.Get();
    }
    return nullptr;
}

void GPrefManager::FlushAll() {
    GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) registrations[i].module->Flush();
}

void GPrefManager::ReloadAll() {
    GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) registrations[i].module->Reload();
    GArray<GBuffer> sharedGroups;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        if (registrations[i].priority != kShared)
            registrations[i].module->GetKeys(kSharingGroup, sharedGroups);
    }
    for (int32_t i = 0; i < sharedGroups.GetCount(); ++i) ApplySharing(sharedGroups[i]);
}

void GPrefManager::BeginTransaction() {
    GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) registrations[i].module->BeginTransaction();
}

void GPrefManager::EndTransaction(bool keep) {
    GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) registrations[i].module->EndTransaction(keep);
}

bool GPrefManager::IsDirty() {
    const GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        if (registrations[i].module->IsDirty()) return true;
    }
    return false;
}

void GPrefManager::MergeModules(const GArray<ModuleEntry>& modules) {
    for (int32_t i = 0; i < modules.GetCount(); ++i) {
        GPrefModule* target = GetModule(modules[i].priority);
        if (target && modules[i].module) target->CopyFrom(*modules[i].module);
    }
}

bool GPrefManager::HasIn(int32_t priority, const GBuffer& group, const GBuffer& key) {
    GPrefModule* module = GetModule(priority);
    return module && module->Has(group, key);
}

const GString& GPrefManager::GetFrom(int32_t priority, const GBuffer& group, const GBuffer& key) {
    GPrefModule* module = GetModule(priority);
    return module ? module->Get(group, key) : GString::kEmpty;
}

bool GPrefManager::GetGroupsOf(int32_t priority, GArray<GBuffer>& out) {
    GPrefModule* module = GetModule(priority);
    if (!module) return false;
    module->GetGroups(out);
    return true;
}

bool GPrefManager::RemoveFrom(int32_t priority, const GBuffer& group, const GBuffer& key) {
    GPrefModule* module = GetModule(priority);
    if (!module) return false;
    module->Remove(group, key);
    return true;
}

bool GPrefManager::RemoveGroupFrom(int32_t priority, const GBuffer& group) {
    GPrefModule* module = GetModule(priority);
    if (!module) return false;
    module->RemoveGroup(group);
    return true;
}

bool GPrefManager::Find(const GBuffer& group, const GBuffer& key) {
    const GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        if (registrations[i].module->Has(group, key)) return true;
    }
    return false;
}

bool GPrefManager::IsShared(const GBuffer& group) {
    if (group == kSharingGroup) return false;
    return LookupUnshared(kSharingGroup, group) == TrueText();
}

void GPrefManager::AddTranslator(std::unique_ptr<GPrefValueTranslator> translator) {
    if (translator) TheRegistry().translators.Append(std::move(translator));
}

bool GPrefManager::HasTranslator(int32_t kind) {
    const GArray<std::unique_ptr<GPrefValueTranslator>>& translators = TheRegistry().translators;
    for (int32_t i = 0; i < translators.GetCount(); ++i) {
        if (translators[i]->Handles(kind)) return true;
    }
    return false;
}

void GPrefManager::DecodeValue(int32_t kind, GString& text) {
    const GArray<std::unique_ptr<GPrefValueTranslator>>& translators = TheRegistry().translators;
    for (int32_t i = 0; i < translators.GetCount(); ++i) {
        if (translators[i]->Handles(kind)) translators[i]->Decode(text);
    }
}

void GPrefManager::EncodeValue(int32_t kind, GString& text) {
    const GArray<std::unique_ptr<GPrefValueTranslator>>& translators = TheRegistry().translators;
    for (int32_t i = 0; i < translators.GetCount(); ++i) {
        if (translators[i]->Handles(kind)) translators[i]->Encode(text);
    }
}

const GString& GPrefManager::GetString(const GBuffer& group, const GBuffer& key) {
    return Lookup(group, key);
}

void GPrefManager::GetString(const GBuffer& group, const GBuffer& key, GString& out) {
    out = Lookup(group, key);
}

const GString& GPrefManager::GetUnsharedString(const GBuffer& group, const GBuffer& key) {
    return LookupUnshared(group, key);
}

long GPrefManager::GetLong(const GBuffer& group, const GBuffer& key) { return Lookup(group, key).ToLong(); }

long GPrefManager::GetLong(const GBuffer& group, const GBuffer& key, int32_t& out) {
    long value = GetLong(group, key);
    out = static_cast<int32_t>(value);
    return value;
}

bool GPrefManager::GetBool(const GBuffer& group, const GBuffer& key) {
    return Lookup(group, key) == TrueText();
}

bool GPrefManager::GetBool(const GBuffer& group, const GBuffer& key, bool& out) {
    out = GetBool(group, key);
    return out;
}

double GPrefManager::GetDouble(const GBuffer& group, const GBuffer& key) {
    return Lookup(group, key).ToDouble();
}

double GPrefManager::GetDouble(const GBuffer& group, const GBuffer& key, double& out) {
    out = GetDouble(group, key);
    return out;
}

GPathName GPrefManager::GetPath(const GBuffer& group, const GBuffer& key) {
    GPathName path;
    GetPath(group, key, path);
    return path;
}

void GPrefManager::GetPath(const GBuffer& group, const GBuffer& key, GPathName& out) {
    GString text = Lookup(group, key);
    if (HasTranslator(kPathValues)) DecodeValue(kPathValues, text);
    out.SetPath(text);
}

GDateValue GPrefManager::GetDate(const GBuffer& group, const GBuffer& key) {
    GDateValue date(true);
    GetDate(group, key, date);
    return date;
}

bool GPrefManager::GetDate(const GBuffer& group, const GBuffer& key, GDateValue& out) {
    const GString& text = Lookup(group, key);
    if (text.IsEmpty()) return false;
    GBuffer bytes;
    GEncoding* platform = GPlatformEncoding::GetDefault();
    text.ConvertTo(bytes, platform ? platform : GEncoding::GetASCII());
    GDateValue parsed;
    if (parsed.FromPDFString(bytes) == 0) return false;
    out = parsed;
    return true;
}

GString GPrefManager::GetEncryptedString(const GBuffer& group, const GBuffer& key) {
    const GString& hex = Lookup(group, key);
    if (hex.IsEmpty()) return GString();
    return GString::DecipherFromHex(hex);
}

long GPrefManager::GetEncryptedLong(const GBuffer& group, const GBuffer& key) {
    return GetEncryptedString(group, key).ToLong();
}

bool GPrefManager::SetString(int32_t priority, const GBuffer& group, const GBuffer& key,
                             const GString& value) {
    return Store(priority, group, key, value);
}

bool GPrefManager::SetString(int32_t priority, const GBuffer& group, const GBuffer& key, const char* value) {
    return Store(priority, group, key, GString(value));
}

bool GPrefManager::SetStringPermanent(int32_t priority, const GBuffer& group, const GBuffer& key,
                                      const GString& value) {
    GPrefModule* module = WriteTarget(priority, group);
    if (!module) return false;
    module->SetPermanent(group, key, value);
    return true;
}

bool GPrefManager::SetInt(int32_t priority, const GBuffer& group, const GBuffer& key, int32_t value) {
    return Store(priority, group, key, GString(static_cast<int>(value)));
}

bool GPrefManager::SetBool(int32_t priority, const GBuffer& group, const GBuffer& key, bool value) {
    return Store(priority, group, key, BoolText(value));
}

bool GPrefManager::SetDouble(int32_t priority, const GBuffer& group, const GBuffer& key, double value) {
    GString text;
    text.SetNumber(value);
    return Store(priority, group, key, text);
}

bool GPrefManager::SetPath(int32_t priority, const GBuffer& group, const GBuffer& key,
                           const GPathName& value) {
    GString text = value.GetPathString();
    if (HasTranslator(kPathValues)) EncodeValue(kPathValues, text);
    return Store(priority, group, key, text);
}

bool GPrefManager::SetDate(int32_t priority, const GBuffer& group, const GBuffer& key,
                           const GDateValue& value) {
    GBuffer bytes;
    value.ToPDFString(bytes);
    GEncoding* platform = GPlatformEncoding::GetDefault();
    return Store(priority, group, key, GString(bytes, platform ? platform : GEncoding::GetASCII(), false));
}

bool GPrefManager::SetEncryptedString(int32_t priority, const GBuffer& group, const GBuffer& key,
                                      const GString& value) {
    return Store(priority, group, key, GString::EncipherToHex(value));
}

bool GPrefManager::SetEncryptedInt(int32_t priority, const GBuffer& group, const GBuffer& key,
                                   int32_t value) {
    return Store(priority, group, key, GString::EncipherToHex(GString(static_cast<int>(value))));
}

bool GPrefManager::SetDefault(int32_t priority, const GBuffer& group, const GBuffer& key,
                              const GString& value) {
    GPrefModule* own = GetModule(priority);
    if (!own || own->Has(group, key)) return false;
    return Store(priority, group, key, value);
}

bool GPrefManager::SetShared(int32_t priority, const GBuffer& group, bool shared) {
    GPrefModule* module = GetModule(priority);
    if (!module) return false;
    module->Set(kSharingGroup, group, BoolText(shared));
    ApplySharing(group);
    return true;
}

void GPrefManager::ApplySharing(const GBuffer& group) {
    if (!IsShared(group)) return;
    GPrefModule* shared = GetModule(kShared);
    if (!shared) return;
    const GArray<Registration>& registrations = TheRegistry().registrations;
    for (int32_t i = 0; i < registrations.GetCount(); ++i) {
        GPrefModule* module = registrations[i].module.Get();
        if (module == shared) continue;
        GArray<GBuffer> keys;
        module->GetKeys(group, keys);
        for (int32_t k = 0; k < keys.GetCount(); ++k) {
            if (!shared->Has(group, keys[k])) shared->Set(group, keys[k], module->Get(group, keys[k]));
        }
    }
}
