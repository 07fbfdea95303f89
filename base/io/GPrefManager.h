#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GString.h"
#include "base/io/GPathName.h"

class GDateValue;
class GEncoding;
class GPrefModule;
template <class T>
class GArray;

// Rewrites values between their stored and their live form. Kind 1 is path
// values.
class GPrefValueTranslator {
public:
    virtual ~GPrefValueTranslator() = default;
    // Before storing.
    virtual void Encode(GString& text) = 0;
    // After reading.
    virtual void Decode(GString& text) = 0;
    virtual bool Handles(int32_t kind) const = 0;
};

// The process-wide stack of preference modules, highest priority first. A
// read asks the modules from the top down and takes the first that has the
// key; a write names its module by priority. A group named with the value
// "true" in the group "PrefSharing" is shared: it is read from, and written at
// the user level (-3) to, the shared module (-2) alone. A priority without a
// module reads as absent keys and refuses writes (they answer false).
//
// No lock: filled at start-up and then used from one thread at a time.
class GPrefManager {
public:
    // Priorities of the standard modules and their flag bits.
    enum : int32_t {
        kShared = -2,   // flag 8: the file shared by the product family
        kUser = -3,     // flag 4: <application>.uprefs in the user's folder
        kMachine = -4,  // flag 2: <application>.sprefs in the machine's folder
        kMemory = -5,   // flag 1
    };
    enum : int32_t { kMemoryFlag = 1, kMachineFlag = 2, kUserFlag = 4, kSharedFlag = 8 };
    // Translator kind of path values.
    static constexpr int32_t kPathValues = 1;

    struct ModuleEntry {
        int32_t priority;
        GPrefModule* module;
    };

    // The default encoding becomes UTF-16.
    static void Initialize();
    // Flushes every module, deletes the owned ones and the translators, and
    // empties the registry; the first exception of a flush is passed on once
    // everything is gone.
    static void Terminate();

    static void SetDefaultEncoding(GEncoding* encoding);
    static GEncoding* GetDefaultEncoding();
    // Makes and registers the standard modules named by the flag bits.
    static void AddStandardModules(const GString& applicationName, int32_t flags);
    // Registers the module, owned when owned is set, else borrowed. A module
    // already at that priority is replaced (and goes when it was owned).
    static void AddModule(int32_t priority, GPrefModule* module, bool owned);
    static void RemoveModule(int32_t priority);
    static GPrefModule* GetModule(int32_t priority);

    static void FlushAll();
    static void ReloadAll();
    static void BeginTransaction();
    static void EndTransaction(bool keep);
    static bool IsDirty();
    // CopyFrom of each entry's module into the module registered at its
    // priority, when there is one.
    static void MergeModules(const GArray<ModuleEntry>& modules);

    // On the module of one priority; false or empty without one.
    static bool HasIn(int32_t priority, const GBuffer& group, const GBuffer& key);
    static const GString& GetFrom(int32_t priority, const GBuffer& group, const GBuffer& key);
    static bool GetGroupsOf(int32_t priority, GArray<GBuffer>& out);
    static bool RemoveFrom(int32_t priority, const GBuffer& group, const GBuffer& key);
    static bool RemoveGroupFrom(int32_t priority, const GBuffer& group);

    // Some module, the shared one included, has the key.
    static bool Find(const GBuffer& group, const GBuffer& key);
    static bool IsShared(const GBuffer& group);

    static void AddTranslator(std::unique_ptr<GPrefValueTranslator> translator);
    static bool HasTranslator(int32_t kind);
    static void DecodeValue(int32_t kind, GString& text);
    static void EncodeValue(int32_t kind, GString& text);

    // Typed reads; an absent key gives the empty text, 0, false or an empty
    // path.
    static const GString& GetString(const GBuffer& group, const GBuffer& key);
    static void GetString(const GBuffer& group, const GBuffer& key, GString& out);
    // Skips the sharing test.
    static const GString& GetUnsharedString(const GBuffer& group, const GBuffer& key);
    static long GetLong(const GBuffer& group, const GBuffer& key);
    static long GetLong(const GBuffer& group, const GBuffer& key, int32_t& out);
    // Only "true" (case-sensitive) is true.
    static bool GetBool(const GBuffer& group, const GBuffer& key);
    static bool GetBool(const GBuffer& group, const GBuffer& key, bool& out);
    static double GetDouble(const GBuffer& group, const GBuffer& key);
    static double GetDouble(const GBuffer& group, const GBuffer& key, double& out);
    static GPathName GetPath(const GBuffer& group, const GBuffer& key);
    static void GetPath(const GBuffer& group, const GBuffer& key, GPathName& out);
    // The stored PDF date; the current time when absent or unreadable.
    static GDateValue GetDate(const GBuffer& group, const GBuffer& key);
    // False (date untouched) when absent or unreadable.
    static bool GetDate(const GBuffer& group, const GBuffer& key, GDateValue& out);
    static GString GetEncryptedString(const GBuffer& group, const GBuffer& key);
    static long GetEncryptedLong(const GBuffer& group, const GBuffer& key);

    // Typed writes into the module of the priority (-3 goes to the shared
    // module for a shared group); false when that priority has no module.
    static bool SetString(int32_t priority, const GBuffer& group, const GBuffer& key, const GString& value);
    static bool SetString(int32_t priority, const GBuffer& group, const GBuffer& key, const char* value);
    static bool SetStringPermanent(int32_t priority, const GBuffer& group, const GBuffer& key,
                                   const GString& value);
    static bool SetInt(int32_t priority, const GBuffer& group, const GBuffer& key, int32_t value);
    static bool SetBool(int32_t priority, const GBuffer& group, const GBuffer& key, bool value);
    static bool SetDouble(int32_t priority, const GBuffer& group, const GBuffer& key, double value);
    static bool SetPath(int32_t priority, const GBuffer& group, const GBuffer& key, const GPathName& value);
    static bool SetDate(int32_t priority, const GBuffer& group, const GBuffer& key, const GDateValue& value);
    static bool SetEncryptedString(int32_t priority, const GBuffer& group, const GBuffer& key,
                                   const GString& value);
    static bool SetEncryptedInt(int32_t priority, const GBuffer& group, const GBuffer& key, int32_t value);
    // Stores only when the module of the priority (before the shared
    // redirection) lacks the key; false when nothing was stored.
    static bool SetDefault(int32_t priority, const GBuffer& group, const GBuffer& key, const GString& value);
    // Marks the group shared or not in "PrefSharing" of the module of the
    // priority, then copies the group's keys the shared module lacks into it.
    static bool SetShared(int32_t priority, const GBuffer& group, bool shared);

private:
    static void ApplySharing(const GBuffer& group);
};
