#include "presets/database/GfmFileBaseFactory.h"

#include "base/core/GHashMap.h"

namespace {

class ClientTable {
public:
    ClientTable() : clients(1) {}
    ~ClientTable() { RemoveAll(); }
    ClientTable(const ClientTable&) = delete;
    ClientTable& operator=(const ClientTable&) = delete;

    void Set(const GFileType* type, GfmFileBaseFactoryClient* client) {
        if (GfmFileBaseFactoryClient** old = clients.Find(type)) {
            if (*old == client) return;
            delete *old;
        }
        clients.Set(type, client);
    }
    GfmFileBaseFactoryClient* Find(const GFileType* type) const {
        GfmFileBaseFactoryClient* const* client = clients.Find(type);
        return client ? *client : nullptr;
    }
    int32_t GetCount() const { return clients.GetCount(); }

private:
    void RemoveAll() {
        clients.ForEach([](const GFileType*, GfmFileBaseFactoryClient* client) { delete client; });
        clients.RemoveAll();
    }

    GHashMap<const GFileType*, GfmFileBaseFactoryClient*> clients;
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
    // Both ways the earlier client is destroyed: the table owns it, and a
    // client dropped from the table would be lost.
    (void)replace;
    Table().Set(type, client.release());
}

GfmFileBaseFactoryClient* GfmFileBaseFactory::FindClient(const GFileType* type) { return Table().Find(type); }

std::unique_ptr<GfmAcquiredFile> GfmFileBaseFactory::Acquire(const GPathName& path, GFileType* type) {
    GfmFileBaseFactoryClient* client = FindClient(type);
    if (!client) return nullptr;
    return client->Acquire(path, type);
}

int32_t GfmFileBaseFactory::GetClientCount() { return Table().GetCount(); }
