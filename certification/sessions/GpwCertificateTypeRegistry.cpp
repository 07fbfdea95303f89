#include "certification/sessions/GpwCertificateTypeRegistry.h"

#include <map>
#include <string>

namespace {

std::string KeyOf(const GBuffer& typeId) {
    return std::string(typeId.GetData(), static_cast<size_t>(typeId.GetLength()));
}

struct Tables {
    std::vector<std::unique_ptr<GpwCertificateID>> types;
    std::map<std::string, std::unique_ptr<GpwCertificateTypeHandler>> handlers;
    std::map<std::string, int32_t> applications;
};

Tables& TheTables() {
    static Tables tables;
    return tables;
}

}  // namespace

GpwCertificateTypeHandler::~GpwCertificateTypeHandler() = default;

bool GpwCertificateTypeHandler::AcceptCertificate(const GADoc&, const GBuffer&) { return true; }

int32_t GpwCertificateTypeHandler::CheckCertificate(const GADoc&, const GBuffer&) { return 0; }

int32_t GpwCertificateTypeHandler::RecheckCertificate(const GADoc&, const GBuffer&) { return 0; }

int32_t GpwCertificateTypeRegistry::Register(std::unique_ptr<GpwCertificateTypeHandler>& holder,
                                             int32_t applicationId) {
    if (!holder) return -1;
    GpwCertificateID record;
    holder->GetCertificateID(record);
    Tables& tables = TheTables();
    const std::string key = KeyOf(record.GetTypeId());
    if (tables.handlers.count(key) != 0) {
        const int32_t old = Find(record.GetTypeId());
        if (old >= 0) Unregister(old);
    }
    if (record.GetKind() == GpwCertificateKind::kOther) return -1;
    tables.handlers[key] = std::move(holder);
    tables.types.push_back(std::make_unique<GpwCertificateID>(record));
    tables.applications[key] = applicationId;
    return static_cast<int32_t>(tables.types.size() - 1);
}

int32_t GpwCertificateTypeRegistry::Unregister(int32_t index) {
    Tables& tables = TheTables();
    if (index < 0 || static_cast<size_t>(index) >= tables.types.size() || !tables.types[index]) return index;
    const std::string key = KeyOf(tables.types[index]->GetTypeId());
    tables.handlers.erase(key);
    tables.applications.erase(key);
    tables.types[index].reset();
    return index;
}

int32_t GpwCertificateTypeRegistry::Find(const GBuffer& typeId) {
    const Tables& tables = TheTables();
    for (size_t i = 0; i < tables.types.size(); ++i) {
        if (tables.types[i] && tables.types[i]->GetTypeId() == typeId) return static_cast<int32_t>(i);
    }
    return -1;
}

const GpwCertificateID* GpwCertificateTypeRegistry::GetRecord(int32_t index) {
    const Tables& tables = TheTables();
    if (index < 0 || static_cast<size_t>(index) >= tables.types.size()) return nullptr;
    return tables.types[index].get();
}

const GpwCertificateID* GpwCertificateTypeRegistry::FindRecord(const GBuffer& typeId) {
    return GetRecord(Find(typeId));
}

GpwCertificateTypeHandler* GpwCertificateTypeRegistry::GetHandler(const GBuffer& typeId) {
    const Tables& tables = TheTables();
    auto found = tables.handlers.find(KeyOf(typeId));
    return found == tables.handlers.end() ? nullptr : found->second.get();
}

int32_t GpwCertificateTypeRegistry::GetApplication(const GBuffer& typeId) {
    const Tables& tables = TheTables();
    auto found = tables.applications.find(KeyOf(typeId));
    return found == tables.applications.end() ? -1 : found->second;
}

void GpwCertificateTypeRegistry::List(std::vector<const GpwCertificateID*>& records, bool all) {
    records.clear();
    for (const auto& type : TheTables().types) {
        if (type && (all || GetHandler(type->GetTypeId()))) records.push_back(type.get());
    }
}

void GpwCertificateTypeRegistry::Clear() {
    Tables& tables = TheTables();
    // Records and their handlers go from the last slot down.
    while (!tables.types.empty()) {
        if (tables.types.back()) tables.handlers.erase(KeyOf(tables.types.back()->GetTypeId()));
        tables.types.pop_back();
    }
    tables.handlers.clear();
    tables.applications.clear();
}
