#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GException.h"
#include "base/core/GRef.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmAcquiredFile.h"
#include "presets/database/GfmFileBase.h"

class GFileType;

// What CreateEntry makes.
enum class GfmCreateMode : int32_t {
    Any = 0,
    Collection = 1,
    Single = 2,
};

// The plug-in of one kind of preset file, registered for its file type: it
// loads files of the kind, tells whether a file is one, and acquires working
// copies of them.
class GfmFileBaseFactoryClient {
public:
    GfmFileBaseFactoryClient() = default;
    GfmFileBaseFactoryClient(const GfmFileBaseFactoryClient&) = delete;
    GfmFileBaseFactoryClient& operator=(const GfmFileBaseFactoryClient&) = delete;
    virtual ~GfmFileBaseFactoryClient();

    // Loads path into holder (replacing what it held); type when the file is
    // a valid preset of that type, else null (also on an exception).
    virtual GFileType* Probe(const GPathName& path, GFileType* type, std::unique_ptr<GfmFile>& holder) = 0;
    // A working copy of path with its preset loaded; empty when it is not a
    // valid preset of type.
    virtual std::unique_ptr<GfmAcquiredFile> Acquire(const GPathName& path, GFileType* type) = 0;
    // A working copy without an original, holding a new, empty preset.
    virtual std::unique_ptr<GfmAcquiredFile> AcquireNew(GFileType* type) = 0;
    virtual bool IsFlagged() const;
    // Kinds that need entries of their own override these; null otherwise.
    virtual GRef<GfmFileBase> CreateEntry(const GPathName& path, GFileType* type, GfmCreateMode mode);
    virtual GRef<GfmFileBase> CreateEntryFromInfo(const GString& infoType);
};

// The client of a preset file class F, whose constructor F(path, doNotLoad)
// reads the file unless doNotLoad is set, and its acquired class A.
template <class F, class A = GfmAcquiredFileT<F>>
class GfmFileBaseFactoryClientT : public GfmFileBaseFactoryClient {
public:
    GFileType* Probe(const GPathName& path, GFileType* type, std::unique_ptr<GfmFile>& holder) override {
        try {
            auto file = std::make_unique<F>(path, false);
            F* loaded = file.get();
            holder = std::move(file);
            if (loaded->IsValid() && loaded->GetProperties().GetFileType() == type) return type;
        } catch (const GException&) {
        }
        return nullptr;
    }

    std::unique_ptr<GfmAcquiredFile> Acquire(const GPathName& path, GFileType* type) override {
        auto acquired = std::make_unique<A>(path);
        acquired->SetPresetFile(std::make_unique<F>(acquired->GetWorkingPath(), false));
        return Checked(std::move(acquired), type);
    }

    std::unique_ptr<GfmAcquiredFile> AcquireNew(GFileType* type) override {
        auto acquired = std::make_unique<A>(GPathName());
        acquired->SetPresetFile(std::make_unique<F>(acquired->GetWorkingPath(), true));
        return Checked(std::move(acquired), type);
    }

    bool IsFlagged() const override { return flagged; }

private:
    static std::unique_ptr<GfmAcquiredFile> Checked(std::unique_ptr<A> acquired, GFileType* type) {
        if (!acquired->IsValid() || acquired->GetProperties().GetFileType() != type) return nullptr;
        return acquired;
    }

    bool flagged = false;
};

// The process-wide table of clients by file type (compared by identity). It
// owns its clients and destroys them at process exit. Not guarded: filled at
// start, then only read.
namespace GfmFileBaseFactory {

// Takes the client. With replace, a client registered for the type before
// is destroyed first; without it, the stored client is replaced and
// destroyed all the same, so none is lost.
void RegisterClient(GFileType* type, std::unique_ptr<GfmFileBaseFactoryClient> client, bool replace);
GfmFileBaseFactoryClient* FindClient(const GFileType* type);
// The client's Acquire; empty without a client for the type.
std::unique_ptr<GfmAcquiredFile> Acquire(const GPathName& path, GFileType* type);
int32_t GetClientCount();

}  // namespace GfmFileBaseFactory
