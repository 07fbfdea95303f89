#include "presets/database/GfmFileBaseFactory.h"

#include <memory>
#include <unordered_map>
#include <utility>

namespace {

class ClientTable {
public:
    ClientTable() = default;
    ClientTable(const ClientTable&) = delete;
    ClientTable& operator=(const ClientTable&) = delete;

    // The client registered before for the type goes.
    void Set(const GFileType* type, std::unique_ptr<GfmFileBaseFactoryClient> client) {
        std::unique_ptr<GfmFileBaseFactoryClient>& slot = clients[type];
        if (slot == client) {
            (void)client.release();  // the same client again
            return;
        }
        slot = std::move(client);
    }
    GfmFileBaseFactoryClient* Find(const GFileType* type) const {
        auto found = clients.find(type);
        return found == clients.end() ? nullptr : found->second.get();
    }
    int32_t GetCount() const { return static_cast<int32_t>(clients.size()); }

private:
    std::unordered_map<const GFileType*, std::unique_ptr<GfmFileBaseFactoryClient>> clients;
};

ClientTable& Table() {
    static ClientTable table;
    return table;
}

}  // namespace

GfmFileBaseFactoryClient::~GfmFileBaseFactoryClient() = default;

bool GfmFileBaseFactoryClient::IsFlagged() const { return false; }

GRef<GfmFileBase> GfmFileBaseFactoryClient::CreateEntry(const GPathName&, GFileType*, GfmCreateMode) {
    return nullptr;
}

GRef<GfmFileBase> GfmFileBaseFactoryClient::CreateEntryFromInfo(const GString&) { return nullptr; }

void GfmFileBaseFactory::RegisterClient(GFileType* type, std::unique_ptr<GfmFileBaseFactoryClient> client,
                                        bool replace) {
    // Both ways the earlier client is destroyed: a client dropped from the
    // table would be lost.
    (void)replace;
    Table().Set(type, std::move(client));
}

GfmFileBaseFactoryClient* GfmFileBaseFactory::FindClient(const GFileType* type) { return Table().Find(type); }

std::unique_ptr<GfmAcquiredFile> GfmFileBaseFactory::Acquire(const GPathName& path, GFileType* type) {
    GfmFileBaseFactoryClient* client = FindClient(type);
    if (!client) return nullptr;
    return client->Acquire(path, type);
}

int32_t GfmFileBaseFactory::GetClientCount() { return Table().GetCount(); }
